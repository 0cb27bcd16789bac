#include "runtime/d3d9/screen_quads.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "runtime/d3d9/gl_backend.h"
#include "runtime/win32/win32_internal.h"

namespace ember::d3d9 {

namespace {

void ReportFailure(const char* what, const char* log) {
  char line[1100];
  std::snprintf(line, sizeof line, "Direct3D9: %s: %s\n", what, log);
  OutputDebugStringA(line);
}

// Corners are render-target pixel positions on pixel edges; Direct3D's top row is GL row 0
// (gl_conventions.h), so y maps to clip space the way x does. An untransformed texel then
// covers exactly one pixel, as Direct3D 9 shows sprites.
const char* const kVertexShader = EMBER_GLSL_VERSION R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 color;
uniform vec4 viewport;  // x, y, 2 / width, 2 / height
out vec2 uv;
out vec4 tint;
void main() {
  gl_Position = vec4((position.xy - viewport.xy) * viewport.zw - 1.0, 0.0, 1.0);
  uv = texCoord;
  tint = color.zyxw;  // a D3DCOLOR's bytes B, G, R, A
}
)";

const char* const kFragmentShader = EMBER_GLSL_VERSION R"(
uniform sampler2D image;
in vec2 uv;
in vec4 tint;
out vec4 fragColor;
void main() { fragColor = texture(image, uv) * tint; }
)";

}  // namespace

bool ScreenQuads::Create(GLBackend& gl) {
  if (program_) return true;
  const GLAttributeBinding inputs[] = {{0, "position"}, {1, "texCoord"}, {2, "color"}};
  std::string error;
  program_ = gl.LinkProgram(kVertexShader, kFragmentShader, inputs, 3, error);
  if (!program_) {
    ReportFailure("screen quad program", error.c_str());
    return false;
  }
  viewportLocation_ = gl.UniformLocation(program_, "viewport");
  // GL 3.3 has no binding qualifier: the sampler reads unit 0, Direct3D's stage 0.
  gl.SetSamplerUnit(program_, "image", 0);

  // Two triangles a quad over its corners 0 1 2 3 (top-left, top-right, bottom-left,
  // bottom-right); culling is off, so their winding does not matter.
  static_assert(kMaxQuads * 4 <= 65536, "indices are 16-bit");
  uint16_t indices[kMaxQuads * 6];
  for (int q = 0; q < kMaxQuads; ++q) {
    const uint16_t base = uint16_t(q * 4);
    const uint16_t quad[6] = {base,
                              uint16_t(base + 1),
                              uint16_t(base + 2),
                              uint16_t(base + 2),
                              uint16_t(base + 1),
                              uint16_t(base + 3)};
    for (int i = 0; i < 6; ++i) indices[q * 6 + i] = quad[i];
  }
  indexBuffer_ = gl.CreateBuffer(sizeof indices, indices, false, true);
  vertexBuffer_ = gl.CreateBuffer(sizeof(ScreenVertex) * kMaxQuads * 4, nullptr, true);
  const GLsizei stride = sizeof(ScreenVertex);
  // A D3DCOLOR's bytes are B, G, R, A, read as they lie (ES has no GL_BGRA size) and put in
  // order by the shader.
  const GLVertexAttribute attributes[] = {
      {0, vertexBuffer_, 3, GL_FLOAT, false, stride, offsetof(ScreenVertex, x), false},
      {1, vertexBuffer_, 2, GL_FLOAT, false, stride, offsetof(ScreenVertex, u), false},
      {2, vertexBuffer_, 4, GL_UNSIGNED_BYTE, true, stride, offsetof(ScreenVertex, color), false},
  };
  vao_ = gl.CreateVertexArray(attributes, 3, indexBuffer_);

  gl.CreateSamplers(2, windowSamplers_);
  for (int i = 0; i < 2; ++i) {
    const GLint filter = i ? GL_LINEAR : GL_NEAREST;
    const GLSamplerParameters clamped = {{GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                                         filter,
                                         filter,
                                         {0, 0, 0, 0},
                                         0.0f,
                                         0.0f};
    gl.SetSamplerParameters(windowSamplers_[i], clamped);
  }
  return true;
}

void ScreenQuads::Destroy(GLBackend& gl) {
  gl.DeleteBuffer(vertexBuffer_);
  gl.DeleteBuffer(indexBuffer_);
  gl.DeleteVertexArray(vao_);
  gl.DeleteProgram(program_);
  gl.DeleteSamplers(2, windowSamplers_);
}

void ScreenQuads::Draw(GLBackend& gl, const D3DVIEWPORT9& viewport, const ScreenVertex* vertices,
                       int quads, bool alphaBlend) {
  gl.UseProgram(program_);
  gl.BindVertexArray(vao_);
  gl.Uniform4f(program_, viewportLocation_, float(viewport.X), float(viewport.Y),
               2.0f / float(viewport.Width), 2.0f / float(viewport.Height));
  gl.BufferSubData(vertexBuffer_, 0, sizeof(ScreenVertex) * 4 * size_t(quads), vertices);
  gl.Blend(alphaBlend);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BlendEquation(GL_FUNC_ADD, GL_FUNC_ADD);
  gl.ColorMask(0xF);
  gl.DepthTest(false);
  gl.Cull(0);
  gl.Scissor(false);
  gl.StencilTest(false);
  gl.PolygonMode(GL_FILL);
  gl.PolygonOffset(0.0f, 0.0f);
  gl.DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, 0, 0);
}

void ScreenQuads::DrawToWindow(GLBackend& gl, GLuint texture, int windowWidth, int windowHeight,
                               int x, int y, int width, int height, bool filtered) {
  // The window's GL rows count up from its bottom, so the picture's top row, the texture's
  // first, goes to the quad's highest row.
  const float left = float(x), right = float(x + width);
  const float top = float(windowHeight - y), bottom = float(windowHeight - y - height);
  const uint32_t white = 0xFFFFFFFFu;
  const ScreenVertex corners[4] = {{left, top, 0.0f, 0.0f, 0.0f, white},
                                   {right, top, 0.0f, 1.0f, 0.0f, white},
                                   {left, bottom, 0.0f, 0.0f, 1.0f, white},
                                   {right, bottom, 0.0f, 1.0f, 1.0f, white}};
  gl.Viewport(0, 0, windowWidth, windowHeight);
  gl.BindTexture(0, GL_TEXTURE_2D, texture);
  gl.BindSampler(0, windowSamplers_[filtered ? 1 : 0]);
  D3DVIEWPORT9 window = {};
  window.Width = DWORD(windowWidth);
  window.Height = DWORD(windowHeight);
  Draw(gl, window, corners, 1, false);
}

}  // namespace ember::d3d9
