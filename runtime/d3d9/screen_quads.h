// The device's drawing of screen-space quads for D3DX's sprite and font, as D3DX draws them
// through the device on Windows: a small program, and vertex and index buffers sized once for a
// whole batch, so drawing a batch allocates nothing. Present shows the frame in the window with
// the same program, so a software driver compiles no second one before the first frame.
#pragma once

#include <cstdint>

#include "runtime/d3d9/ember_device9.h"
#include "runtime/d3d9/gl.h"

namespace ember::d3d9 {

class GLBackend;

class ScreenQuads {
 public:
  static constexpr int kMaxQuads = IEmberDevice9::kMaxScreenQuads;

  // Once; needs the device's context current. False, with a debug message, when GL refused.
  bool Create(GLBackend& gl);
  void Destroy(GLBackend& gl);

  // Draws the quads (four corners each: top-left, top-right, bottom-left, bottom-right) in the
  // viewport's pixels into the bound framebuffer, with the texture bound to unit 0.
  void Draw(GLBackend& gl, const D3DVIEWPORT9& viewport, const ScreenVertex* vertices, int quads,
            bool alphaBlend);

  // Draws a whole texture, opaque, into the rectangle (x, y, width, height) of a window's
  // framebuffer of windowWidth by windowHeight; y counts down from the window's top, as
  // Direct3D's rows do. Filtered only when the size changes, so an unscaled frame is exact.
  void DrawToWindow(GLBackend& gl, GLuint texture, int windowWidth, int windowHeight, int x, int y,
                    int width, int height, bool filtered);

 private:
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  GLint viewportLocation_ = -1;
  GLuint windowSamplers_[2] = {};  // nearest, linear
};

}  // namespace ember::d3d9
