// The GL backend's bindings and settings: each compared with what was last set, and the
// context's extensions and limits.
#include "runtime/d3d9/gl_backend.h"

#include <cstring>
#include <utility>

namespace ember::d3d9 {

// Texture bindings on each unit up to and including kWorkUnit, and every sampler slot, start as
// kUnknown, so the first bind of each reaches GL.
GLBackend::GLBackend(Unset) {
  for (int i = 0; i <= kWorkUnit; ++i) texture2D_[i] = texture3D_[i] = textureCube_[i] = kUnknown;
  for (GLuint& sampler : sampler_) sampler = kUnknown;
}

// Replaces the whole cache with a freshly unset one, so every following setter reaches GL. Only
// the call counter and colourOrder_ are carried across; colourOrder_ is moved rather than copied.
void GLBackend::Reset() {
  const unsigned long calls = calls_;
  auto colourOrder = std::move(colourOrder_);
  *this = GLBackend(Unset{});
  calls_ = calls;
  colourOrder_ = std::move(colourOrder);
}

// Binding GL_FRAMEBUFFER sets both the read and draw targets, so both caches change, and the call
// is skipped only when both already match.
void GLBackend::BindFramebuffer(GLuint framebuffer) {
  if (readFramebuffer_ == framebuffer && drawFramebuffer_ == framebuffer) return;
  readFramebuffer_ = drawFramebuffer_ = framebuffer;
  ++calls_;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GLBackend::BindReadFramebuffer(GLuint framebuffer) {
  if (readFramebuffer_ == framebuffer) return;
  readFramebuffer_ = framebuffer;
  ++calls_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
}

void GLBackend::BindDrawFramebuffer(GLuint framebuffer) {
  if (drawFramebuffer_ == framebuffer) return;
  drawFramebuffer_ = framebuffer;
  ++calls_;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

// Like every setter here, it compares with the cached value and returns without a GL call when
// they are equal. Otherwise it stores the value, counts the call in calls_, then calls GL.
void GLBackend::Viewport(int x, int y, int w, int h) {
  if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == w && viewport_[3] == h) return;
  viewport_[0] = x;
  viewport_[1] = y;
  viewport_[2] = w;
  viewport_[3] = h;
  ++calls_;
  glViewport(x, y, w, h);
}

void GLBackend::DepthRange(float nearZ, float farZ) {
  // The comparison is exact, so a value that differs in any bit makes a call.
  if (depthRange_[0] == nearZ && depthRange_[1] == farZ) return;
  depthRange_[0] = nearZ;
  depthRange_[1] = farZ;
  ++calls_;
#if EMBER_GL_ES
  glDepthRangef(nearZ, farZ);
#else
  glDepthRange(nearZ, farZ);
#endif
}

void GLBackend::Scissor(bool enabled, int x, int y, int w, int h) {
  // The enable and the rectangle are cached separately. While the test is disabled the rectangle
  // is not sent, so a changed rectangle reaches GL on the next enabled call.
  if (scissorEnabled_ != int(enabled)) {
    scissorEnabled_ = enabled;
    ++calls_;
    if (enabled)
      glEnable(GL_SCISSOR_TEST);
    else
      glDisable(GL_SCISSOR_TEST);
  }
  if (!enabled) return;
  if (scissor_[0] == x && scissor_[1] == y && scissor_[2] == w && scissor_[3] == h) return;
  scissor_[0] = x;
  scissor_[1] = y;
  scissor_[2] = w;
  scissor_[3] = h;
  ++calls_;
  glScissor(x, y, w, h);
}

// Bit 0 is red, 1 green, 2 blue and 3 alpha; 0x7 writes RGB and leaves alpha unchanged.
void GLBackend::ColorMask(unsigned rgbaBits) {
  if (colorMask_ == rgbaBits) return;
  colorMask_ = rgbaBits;
  ++calls_;
  glColorMask(rgbaBits & 1 ? GL_TRUE : GL_FALSE, rgbaBits & 2 ? GL_TRUE : GL_FALSE,
              rgbaBits & 4 ? GL_TRUE : GL_FALSE, rgbaBits & 8 ? GL_TRUE : GL_FALSE);
}

void GLBackend::DepthMask(bool write) {
  if (depthMask_ == int(write)) return;
  depthMask_ = write;
  ++calls_;
  glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GLBackend::StencilMask(unsigned mask) {
  if (stencilMask_ == mask) return;
  stencilMask_ = mask;
  ++calls_;
  glStencilMask(mask);
}

void GLBackend::ClearColor(float r, float g, float b, float a) {
  if (clearColor_[0] == r && clearColor_[1] == g && clearColor_[2] == b && clearColor_[3] == a)
    return;
  clearColor_[0] = r;
  clearColor_[1] = g;
  clearColor_[2] = b;
  clearColor_[3] = a;
  ++calls_;
  glClearColor(r, g, b, a);
}

void GLBackend::ClearDepth(float z) {
  if (clearDepth_ == z) return;
  clearDepth_ = z;
  ++calls_;
#if EMBER_GL_ES
  glClearDepthf(z);
#else
  glClearDepth(z);
#endif
}

void GLBackend::ClearStencil(int s) {
  if (clearStencil_ == s) return;
  clearStencil_ = s;
  ++calls_;
  glClearStencil(s);
}

void GLBackend::Blend(bool enabled) {
  if (blend_ == int(enabled)) return;
  blend_ = enabled;
  ++calls_;
  if (enabled)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
}

void GLBackend::BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha) {
  if (blendFunc_[0] == srcRgb && blendFunc_[1] == dstRgb && blendFunc_[2] == srcAlpha &&
      blendFunc_[3] == dstAlpha)
    return;
  blendFunc_[0] = srcRgb;
  blendFunc_[1] = dstRgb;
  blendFunc_[2] = srcAlpha;
  blendFunc_[3] = dstAlpha;
  ++calls_;
  glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
}

void GLBackend::BlendEquation(GLenum rgb, GLenum alpha) {
  if (blendEquation_[0] == rgb && blendEquation_[1] == alpha) return;
  blendEquation_[0] = rgb;
  blendEquation_[1] = alpha;
  ++calls_;
  glBlendEquationSeparate(rgb, alpha);
}

void GLBackend::BlendColor(float r, float g, float b, float a) {
  if (blendColor_[0] == r && blendColor_[1] == g && blendColor_[2] == b && blendColor_[3] == a)
    return;
  blendColor_[0] = r;
  blendColor_[1] = g;
  blendColor_[2] = b;
  blendColor_[3] = a;
  ++calls_;
  glBlendColor(r, g, b, a);
}

void GLBackend::DepthTest(bool enabled) {
  if (depthTest_ == int(enabled)) return;
  depthTest_ = enabled;
  ++calls_;
  if (enabled)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void GLBackend::DepthFunc(GLenum func) {
  if (depthFunc_ == func) return;
  depthFunc_ = func;
  ++calls_;
  glDepthFunc(func);
}

void GLBackend::Cull(GLenum face) {
  if (cull_ == face) return;
  // Face 0 means culling off. kUnknown counts as not enabled, so the first face set after an unset
  // start also enables GL_CULL_FACE.
  bool wasEnabled = cull_ != 0 && cull_ != kUnknown;
  cull_ = face;
  ++calls_;
  if (face == 0) {
    glDisable(GL_CULL_FACE);
    return;
  }
  // GL_CULL_FACE is enabled only when culling was off or unknown; switching between faces calls
  // only glCullFace.
  if (!wasEnabled) glEnable(GL_CULL_FACE);
  glCullFace(face);
}

void GLBackend::StencilTest(bool enabled) {
  if (stencilTest_ == int(enabled)) return;
  stencilTest_ = enabled;
  ++calls_;
  if (enabled)
    glEnable(GL_STENCIL_TEST);
  else
    glDisable(GL_STENCIL_TEST);
}

void GLBackend::StencilFunc(GLenum face, GLenum func, int ref, unsigned mask) {
  // GL_BACK uses cache slot 1, and every other face uses slot 0.
  unsigned* set = stencilFunc_[face == GL_BACK ? 1 : 0];
  if (set[0] == func && set[1] == unsigned(ref) && set[2] == mask) return;
  set[0] = func;
  set[1] = unsigned(ref);
  set[2] = mask;
  ++calls_;
  glStencilFuncSeparate(face, func, ref, mask);
}

void GLBackend::StencilOp(GLenum face, GLenum stencilFail, GLenum depthFail, GLenum pass) {
  GLenum* set = stencilOp_[face == GL_BACK ? 1 : 0];
  if (set[0] == stencilFail && set[1] == depthFail && set[2] == pass) return;
  set[0] = stencilFail;
  set[1] = depthFail;
  set[2] = pass;
  ++calls_;
  glStencilOpSeparate(face, stencilFail, depthFail, pass);
}

void GLBackend::PolygonMode(GLenum mode) {
  // When the profile lacks polygon mode, every mode becomes GL_FILL. Under ES the cache still
  // updates, but no GL call is made and calls_ does not grow.
  if (!kGLProfile.polygonMode) mode = GL_FILL;
  if (polygonMode_ == mode) return;
  polygonMode_ = mode;
#if !EMBER_GL_ES
  ++calls_;
  glPolygonMode(GL_FRONT_AND_BACK, mode);
#endif
}

void GLBackend::PolygonOffset(float factor, float units) {
  // Zero factor and zero units disable offset fill. The values are sent only while it is enabled,
  // so changes made while disabled arrive on the next enabled call.
  const bool enabled = factor != 0.0f || units != 0.0f;
  if (polygonOffsetFill_ != int(enabled)) {
    polygonOffsetFill_ = enabled;
    ++calls_;
    if (enabled)
      glEnable(GL_POLYGON_OFFSET_FILL);
    else
      glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (!enabled || (polygonOffset_[0] == factor && polygonOffset_[1] == units)) return;
  polygonOffset_[0] = factor;
  polygonOffset_[1] = units;
  ++calls_;
  glPolygonOffset(factor, units);
}

void GLBackend::Dither(bool enabled) {
  if (dither_ == int(enabled)) return;
  dither_ = enabled;
  ++calls_;
  if (enabled)
    glEnable(GL_DITHER);
  else
    glDisable(GL_DITHER);
}

void GLBackend::PackAlignment(int bytes) {
  if (packAlignment_ == bytes) return;
  packAlignment_ = bytes;
  ++calls_;
  glPixelStorei(GL_PACK_ALIGNMENT, bytes);
}

void GLBackend::UnpackAlignment(int bytes) {
  if (unpackAlignment_ == bytes) return;
  unpackAlignment_ = bytes;
  ++calls_;
  glPixelStorei(GL_UNPACK_ALIGNMENT, bytes);
}

void GLBackend::PackRowLength(int length) {
  if (packRowLength_ == length) return;
  packRowLength_ = length;
  ++calls_;
  glPixelStorei(GL_PACK_ROW_LENGTH, length);
}

void GLBackend::UnpackRowLength(int length) {
  if (unpackRowLength_ == length) return;
  unpackRowLength_ = length;
  ++calls_;
  glPixelStorei(GL_UNPACK_ROW_LENGTH, length);
}

void GLBackend::UnpackImageHeight(int height) {
  if (unpackImageHeight_ == height) return;
  unpackImageHeight_ = height;
  ++calls_;
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, height);
}

void GLBackend::UseProgram(GLuint program) {
  if (program_ == program) return;
  program_ = program;
  ++calls_;
  glUseProgram(program);
}

void GLBackend::BindVertexArray(GLuint vao) {
  if (vao_ == vao) return;
  vao_ = vao;
  ++calls_;
  glBindVertexArray(vao);
}

void GLBackend::BindBuffer(GLenum target, GLuint buffer) {
  // Only the array, copy-write and uniform targets are cached; any other target always calls GL.
  GLuint* bound = target == GL_ARRAY_BUFFER        ? &arrayBuffer_
                  : target == GL_COPY_WRITE_BUFFER ? &copyWriteBuffer_
                  : target == GL_UNIFORM_BUFFER    ? &uniformBuffer_
                                                   : nullptr;
  // The element array binding belongs to the bound vertex array: never cached.
  if (bound && *bound == buffer) return;
  if (bound) *bound = buffer;
  ++calls_;
  glBindBuffer(target, buffer);
}

void GLBackend::BindUniformBuffer(GLuint binding, GLuint buffer) {
  // Binding points at or past kUniformBindings are not cached and always call GL.
  if (binding < GLuint(kUniformBindings) && uniformBindings_[binding] == buffer) return;
  if (binding < GLuint(kUniformBindings)) uniformBindings_[binding] = buffer;
  // glBindBufferBase binds the generic point too.
  uniformBuffer_ = buffer;
  ++calls_;
  glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
}

void GLBackend::ActiveUnit(int unit) {
  if (activeUnit_ == unit) return;
  activeUnit_ = unit;
  ++calls_;
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void GLBackend::BindTexture(int unit, GLenum target, GLuint texture) {
  // A cube's faces are filled through the cube's binding.
  if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
    target = GL_TEXTURE_CUBE_MAP;
  // 2D and any other target share texture2D_. unit must lie in 0 to kWorkUnit, the range the
  // arrays cover.
  GLuint& bound = target == GL_TEXTURE_3D         ? texture3D_[unit]
                  : target == GL_TEXTURE_CUBE_MAP ? textureCube_[unit]
                                                  : texture2D_[unit];
  if (bound == texture) return;
  bound = texture;
  // glBindTexture acts on the active unit, so the unit is selected first, and that selection is
  // cached too.
  ActiveUnit(unit);
  ++calls_;
  glBindTexture(target, texture);
}

void GLBackend::BindForWork(GLenum target, GLuint texture) {
  // Binds on kWorkUnit, the highest unit the caches cover.
  BindTexture(kWorkUnit, target, texture);
}

void GLBackend::BindSampler(int unit, GLuint sampler) {
  if (sampler_[unit] == sampler) return;
  sampler_[unit] = sampler;
  ++calls_;
  glBindSampler(GLuint(unit), sampler);
}

void GLBackend::ForgetTexture(GLuint texture) {
  // Resets a deleted texture to 0 on every unit. A later object given the same name is then bound
  // again instead of being skipped as already bound.
  for (int i = 0; i <= kWorkUnit; ++i) {
    if (texture2D_[i] == texture) texture2D_[i] = 0;
    if (texture3D_[i] == texture) texture3D_[i] = 0;
    if (textureCube_[i] == texture) textureCube_[i] = 0;
  }
}

void GLBackend::ForgetBuffer(GLuint buffer) {
  // Does the same for a deleted buffer across every cached buffer binding, including uniform
  // binding points 0 and 1.
  for (GLuint* bound : {&arrayBuffer_, &copyWriteBuffer_, &uniformBuffer_, &uniformBindings_[0],
                        &uniformBindings_[1]})
    if (*bound == buffer) *bound = 0;
}

// Queries GL on every call and walks the indexed extension list, matching the exact name.
bool GLBackend::HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* offered = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (offered && std::strcmp(offered, name) == 0) return true;
  }
  return false;
}

GLLimits GLBackend::Limits() {
  // Reads the largest 2D and 3D texture sizes and the number of texture image units the fragment
  // stage can use.
  GLint texture = 0, volume = 0, units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &volume);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  return GLLimits{texture, volume, units};
}

}  // namespace ember::d3d9
