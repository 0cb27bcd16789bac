// The device's drawing of screen-space quads for D3DX's sprite and font, as D3DX draws them
// through the device on Windows: a small program, and vertex and index buffers sized once for a
// whole batch, so drawing a batch allocates nothing.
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

 private:
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  GLint viewportLocation_ = -1;
};

}  // namespace ember::d3d9
