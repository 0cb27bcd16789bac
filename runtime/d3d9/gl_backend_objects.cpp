// The GL backend's objects: textures, samplers, buffers, vertex arrays, framebuffers and
// renderbuffers, made and filled through the bindings the backend keeps.
#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/gl_es_pixels.h"

#include <cstring>
#include <vector>

namespace ember::d3d9 {

// The new name is bound on the work unit at once because GL gives a texture its target at its
// first binding. The texture stays bound there when this returns.
GLuint GLBackend::CreateTexture(GLenum target) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  BindForWork(target, texture);
  return texture;
}

// A zero name is ignored. ForgetTexture runs before the delete, so that a later BindTexture of a
// reused name is not skipped as already bound. The caller's name is then set to 0.
void GLBackend::DeleteTexture(GLuint& texture) {
  if (!texture) return;
  ForgetTexture(texture);
  glDeleteTextures(1, &texture);
  texture = 0;
}

bool GLBackend::TextureStorage(GLenum target, GLuint texture, int levels, GLenum internalFormat,
                               int w, int h, int d) {
  if (textureStorage_ < 0) {
#if EMBER_GL_ES
    textureStorage_ = 1;  // core in OpenGL ES 3.0
#else
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    textureStorage_ =
        major > 4 || (major == 4 && minor >= 2) || HasExtension("GL_ARB_texture_storage");
#endif
  }
  // On a driver without storage this returns before any binding, so the caller specifies each
  // level with TextureImage instead.
  if (!textureStorage_) return false;
  BindForWork(target, texture);
  // Only a 3D texture takes the depth; every other target gets 2D storage, which for a cube map
  // allocates all six faces.
  if (target == GL_TEXTURE_3D)
    glTexStorage3D(target, levels, internalFormat, w, h, d);
  else
    glTexStorage2D(target, levels, internalFormat, w, h);
  return true;
}

void GLBackend::TextureImage(GLenum target, GLuint texture, int level, GLint internalFormat, int w,
                             int h, int d, GLenum format, GLenum type, const void* pixels) {
  BindForWork(target, texture);
  // Unpack state is put back to tight rows, so a row length or image height left by an earlier
  // TextureSubImage cannot skew this upload. Alignment 1 also covers odd widths: a 3-texel row of
  // 2-byte texels is 6 bytes, but alignment 4 would expect 8.
  UnpackAlignment(1);
  UnpackRowLength(0);
  UnpackImageHeight(0);
  if (target == GL_TEXTURE_3D)
    glTexImage3D(target, level, internalFormat, w, h, d, 0, format, type, pixels);
  else
    glTexImage2D(target, level, internalFormat, w, h, 0, format, type, pixels);
}

void GLBackend::CompressedTextureImage(GLenum target, GLuint texture, int level,
                                       GLenum internalFormat, int w, int h, size_t bytes,
                                       const void* blocks) {
  BindForWork(target, texture);
  // Only the 2D call is made here. The byte count is narrowed to GLsizei.
  glCompressedTexImage2D(target, level, internalFormat, w, h, 0, GLsizei(bytes), blocks);
}

void GLBackend::TextureSubImage(GLenum target, GLuint texture, int level, int x, int y, int z,
                                int w, int h, int d, GLenum format, GLenum type, int rowLength,
                                int imageHeight, const void* pixels) {
  BindForWork(target, texture);
  UnpackAlignment(1);
#if EMBER_GL_ES
  // Direct3D's layouts go up as RGBA bytes there (gl_es_pixels.h), region by region.
  if (const int bytes = DirectXPixelBytes(format)) {
    const size_t across = size_t(rowLength ? rowLength : w),
                 down = size_t(imageHeight ? imageHeight : h);
    bgraScratch_.resize(size_t(w) * size_t(h) * size_t(d) * 4);
    uint8_t* out = bgraScratch_.data();
    for (int slice = 0; slice < d; ++slice)
      for (int row = 0; row < h; ++row, out += size_t(w) * 4)
        ToRgba(format,
               static_cast<const uint8_t*>(pixels) +
                   (size_t(slice) * down + size_t(row)) * across * size_t(bytes),
               size_t(w), out);
    // The converted rows are tightly packed RGBA bytes, so the caller's row length and image
    // height no longer apply and are reset to 0.
    pixels = bgraScratch_.data();
    format = GL_RGBA;
    type = GL_UNSIGNED_BYTE;
    rowLength = 0;
    imageHeight = 0;
  }
#endif
  UnpackRowLength(rowLength);
  UnpackImageHeight(imageHeight);
  // The 2D path ignores z and d.
  if (target == GL_TEXTURE_3D)
    glTexSubImage3D(target, level, x, y, z, w, h, d, format, type, pixels);
  else
    glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}

void GLBackend::CompressedTextureSubImage(GLenum target, GLuint texture, int level, int w, int h,
                                          GLenum internalFormat, size_t bytes, const void* blocks) {
  BindForWork(target, texture);
  // This always writes the region starting at texel 0,0 of the level.
  glCompressedTexSubImage2D(target, level, 0, 0, w, h, internalFormat, GLsizei(bytes), blocks);
}

void GLBackend::TextureLevels(GLenum target, GLuint texture, int maxLevel, const GLint* swizzle) {
  BindForWork(target, texture);
  // Levels from 0 to maxLevel are the only ones sampled. A texture whose levels above maxLevel
  // were never specified therefore still counts as complete.
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, maxLevel);
  // With no swizzle array, or on a profile without texture swizzle, the texture is sampled with
  // its channels as stored.
  if (!swizzle || !kGLProfile.textureSwizzle) return;
  const GLenum channels[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                              GL_TEXTURE_SWIZZLE_A};
  for (int i = 0; i < 4; ++i) glTexParameteri(target, channels[i], swizzle[i]);
}

void GLBackend::TextureFilter(GLenum target, GLuint texture, GLint filter) {
  BindForWork(target, texture);
  // Minification and magnification take the same filter.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void GLBackend::ReadTexture(GLenum target, GLuint texture, int level, int w, int h, int d,
                            GLenum format, GLenum type, void* pixels) {
  // Pack state is set for tightly packed output rows.
  PackAlignment(1);
  PackRowLength(0);
#if EMBER_GL_ES
  // Through a framebuffer of its own, layer by layer, in the RGBA bytes ES always reads, turned
  // back into the texture's layout (gl_es_pixels.h). Reads are rare: a level's first lock.
  const int bytes = DirectXPixelBytes(format) ? DirectXPixelBytes(format) : 4;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  GLuint framebuffer = 0;
  // The read framebuffer goes through BindReadFramebuffer, so the record names it.
  // DeleteFramebuffer at the end then clears that record again.
  glGenFramebuffers(1, &framebuffer);
  BindReadFramebuffer(framebuffer);
  uint8_t* out = static_cast<uint8_t*>(pixels);
  for (int z = 0; z < d; ++z) {
    // A 3D texture is read layer z. Any other target attaches the same 2D image on each pass, so d
    // is expected to be 1 there.
    if (target == GL_TEXTURE_3D)
      glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, level, z);
    else
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (DirectXPixelBytes(format))
      FromRgba(format, rgba.data(), size_t(w) * size_t(h), out);
    else
      std::memcpy(out, rgba.data(), rgba.size());
    out += size_t(w) * size_t(h) * size_t(bytes);
  }
  DeleteFramebuffer(framebuffer);
#else
  BindForWork(target, texture);
  glGetTexImage(target, level, format, type, pixels);
#endif
}

void GLBackend::ReadCompressedTexture(GLenum target, GLuint texture, int level, size_t bytes,
                                      void* blocks) {
#if EMBER_GL_ES
  // Nothing reads compressed blocks back there: the texture core keeps its own copies.
  std::memset(blocks, 0, bytes);
#else
  BindForWork(target, texture);
  glGetCompressedTexImage(target, level, blocks);
#endif
}

void GLBackend::CreateSamplers(int count, GLuint* samplers) { glGenSamplers(count, samplers); }

void GLBackend::DeleteSamplers(int count, GLuint* samplers) {
  // Each deleted name is cleared from the record of bound samplers. GL unbinds it from the units
  // of the current context, and a reused name would otherwise look already bound to BindSampler.
  for (int i = 0; i < count; ++i)
    for (GLuint& bound : sampler_)
      if (bound == samplers[i]) bound = 0;
  glDeleteSamplers(count, samplers);
  for (int i = 0; i < count; ++i) samplers[i] = 0;
}

void GLBackend::SetSamplerParameters(GLuint sampler, const GLSamplerParameters& p) {
  const GLenum wraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
  for (int i = 0; i < 3; ++i) {
    // Example: GL_CLAMP_TO_BORDER on a profile without border clamp becomes GL_CLAMP_TO_EDGE, and
    // the border colour is then not set at all.
    const GLint wrap =
        p.wrap[i] == GL_CLAMP_TO_BORDER && !kGLProfile.borderClamp ? GL_CLAMP_TO_EDGE : p.wrap[i];
    glSamplerParameteri(sampler, wraps[i], wrap);
  }
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, p.magFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, p.minFilter);
  if (kGLProfile.borderClamp) glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, p.borderColor);
  if (kGLProfile.samplerLodBias) glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, p.lodBias);
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, p.minLod);
}

GLenum GLBackend::BindForUpload(GLuint buffer, bool indices) {
  if (indices && !kGLProfile.untypedBuffers) {
    // Where a buffer's first binding fixes its kind, an index buffer is one from the start:
    // filled through the element target of no vertex array.
    BindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    return GL_ELEMENT_ARRAY_BUFFER;
  }
  // The copy-write target belongs to no vertex array, so uploads never disturb one.
  BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
  return GL_COPY_WRITE_BUFFER;
}

GLuint GLBackend::CreateBuffer(size_t bytes, const void* data, bool dynamic, bool indices) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  const GLenum target = BindForUpload(buffer, indices);
  // The buffer's size is fixed here; later BufferSubData ranges must lie within `bytes`.
  glBufferData(target, GLsizeiptr(bytes), data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  return buffer;
}

void GLBackend::BufferSubData(GLuint buffer, size_t offset, size_t bytes, const void* data,
                              bool indices) {
  const GLenum target = BindForUpload(buffer, indices);
  glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
}

void GLBackend::DeleteBuffer(GLuint& buffer) {
  if (!buffer) return;
  ForgetBuffer(buffer);
  glDeleteBuffers(1, &buffer);
  buffer = 0;
}

GLuint GLBackend::CreateVertexArray(const GLVertexAttribute* attributes, int count,
                                    GLuint indexBuffer) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  // The new vertex array is left bound, and the record names it.
  BindVertexArray(vao);
  for (int i = 0; i < count; ++i) {
    const GLVertexAttribute& a = attributes[i];
    // Each attribute takes the array buffer bound at its glVertexAttribPointer call, so attributes
    // may read different buffers. The offset travels as a pointer value: 12 means byte 12 of that
    // buffer.
    BindBuffer(GL_ARRAY_BUFFER, a.buffer);
    glVertexAttribPointer(a.location, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                          reinterpret_cast<const void*>(a.offset));
    // Divisor 1 advances the attribute once per instance; 0 advances it once per vertex.
    glVertexAttribDivisor(a.location, a.perInstance ? 1 : 0);
    glEnableVertexAttribArray(a.location);
  }
  // With this vertex array bound, the element binding is stored in it, and 0 leaves it without an
  // index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  return vao;
}

void GLBackend::DeleteVertexArray(GLuint& vao) {
  if (!vao) return;
  // GL falls back to no vertex array when the bound one goes; the record follows.
  if (vao_ == vao) vao_ = 0;
  glDeleteVertexArrays(1, &vao);
  vao = 0;
}

GLuint GLBackend::CreateFramebuffer(GLuint colorTexture, GLuint depthStencil) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  // BindFramebuffer binds both targets, and the attachments below go through GL_FRAMEBUFFER.
  BindFramebuffer(framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
  if (depthStencil)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil);
  // DeleteFramebuffer clears the record and sets `framebuffer` to 0, so an incomplete framebuffer
  // returns 0.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    DeleteFramebuffer(framebuffer);
  return framebuffer;
}

void GLBackend::DeleteFramebuffer(GLuint& framebuffer) {
  if (!framebuffer) return;
  // GL falls back to framebuffer 0 on each target the deleted one was bound to; the record
  // follows.
  if (readFramebuffer_ == framebuffer) readFramebuffer_ = 0;
  if (drawFramebuffer_ == framebuffer) drawFramebuffer_ = 0;
  glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
}

GLuint GLBackend::CreateDepthStencil(int w, int h) {
  GLuint renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  // The renderbuffer binding is not recorded, so it is set and put back to 0 directly.
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return renderbuffer;
}

void GLBackend::DeleteRenderbuffer(GLuint& renderbuffer) {
  // A zero name makes no GL call; the name is set to 0 either way.
  if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
  renderbuffer = 0;
}

}  // namespace ember::d3d9
