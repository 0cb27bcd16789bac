// The GL backend: the one owner of OpenGL in the runtime, the host aside (which makes the
// context and swaps). Every binding and setting the device, its resources, the screen quads and
// the shader programs need goes through here: read and draw framebuffers, program, vertex array,
// buffers, texture units and samplers, blend, depth, stencil, raster, scissor, viewport and
// pixel store. A setter compares with what it last set and calls GL only on a change; Reset
// forgets all of it, so the next setter of each calls GL again. Objects are made, filled and
// deleted here too, so that no other file of the runtime calls GL (the layout test checks it).
// What OpenGL ES 3.0 and WebGL 2 lack against GL 3.3 core is listed in gl_profile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/d3d9/gl.h"
#include "runtime/d3d9/gl_profile.h"

namespace ember::d3d9 {

// The current context's limits that the device's caps report.
struct GLLimits {
  int textureSide;
  int volumeSide;
  int textureUnits;
};

// A vertex input of a program, bound to its location before linking.
struct GLAttributeBinding {
  GLuint location;
  const char* name;
};

// One vertex attribute of a vertex array, read from `buffer`.
struct GLVertexAttribute {
  GLuint location;
  GLuint buffer;
  GLint size;  // or GL_BGRA for a D3DCOLOR's bytes
  GLenum type;
  bool normalized;
  GLsizei stride;
  size_t offset;
  bool perInstance;
};

// A sampler object's parameters, from Direct3D's sampler states.
struct GLSamplerParameters {
  GLint wrap[3];  // S, T, R
  GLint magFilter;
  GLint minFilter;
  GLfloat borderColor[4];
  GLfloat lodBias;
  GLfloat minLod;
};

class GLBackend {
 public:
  // Texture units 0 to 15 are Direct3D's sampler stages; one more unit takes uploads and any
  // work on a texture, so that work never disturbs what a stage has bound.
  static constexpr int kStageUnits = 16;
  static constexpr int kWorkUnit = kStageUnits;
  static constexpr int kUniformBindings = 2;

  GLBackend() : GLBackend(Unset{}) {}
  // Forgets every binding and setting; calls no GL.
  void Reset();

  // Of the current context: whether it offers the named extension ("GL_KHR_debug"), and its
  // limits.
  static bool HasExtension(const char* name);
  static GLLimits Limits();
  // GL state calls made so far: tests check that repeated setters make none.
  unsigned long CallCount() const { return calls_; }

  // Framebuffers: both targets, or one.
  void BindFramebuffer(GLuint framebuffer);
  void BindReadFramebuffer(GLuint framebuffer);
  void BindDrawFramebuffer(GLuint framebuffer);

  // Settings.
  void Viewport(int x, int y, int w, int h);
  void DepthRange(float nearZ, float farZ);
  void Scissor(bool enabled, int x = 0, int y = 0, int w = 0, int h = 0);
  void ColorMask(unsigned rgbaBits);
  void DepthMask(bool write);
  void StencilMask(unsigned mask);
  void StencilTest(bool enabled);
  // Per face: GL_FRONT or GL_BACK.
  void StencilFunc(GLenum face, GLenum func, int ref, unsigned mask);
  void StencilOp(GLenum face, GLenum stencilFail, GLenum depthFail, GLenum pass);
  void ClearColor(float r, float g, float b, float a);
  void ClearDepth(float z);
  void ClearStencil(int s);
  void Blend(bool enabled);
  void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
  void BlendEquation(GLenum rgb, GLenum alpha);
  void BlendColor(float r, float g, float b, float a);
  void DepthTest(bool enabled);
  void DepthFunc(GLenum func);
  void Cull(GLenum face);  // 0 disables culling
  // GL_FILL, GL_LINE or GL_POINT; solid only where the profile lacks glPolygonMode.
  void PolygonMode(GLenum mode);
  // Depth offset of filled polygons; off when both are 0.
  void PolygonOffset(float factor, float units);
  void Dither(bool enabled);
  // Pixel store: rows of `length` pixels (0: as wide as the region), `height` rows an image.
  void PackRowLength(int length);
  void UnpackRowLength(int length);
  void UnpackImageHeight(int height);

  // Program, vertex array, buffers.
  void UseProgram(GLuint program);
  void BindVertexArray(GLuint vao);
  void BindBuffer(GLenum target, GLuint buffer);
  void BindUniformBuffer(GLuint binding, GLuint buffer);

  // Texture units and samplers.
  void BindTexture(int unit, GLenum target, GLuint texture);
  void BindSampler(int unit, GLuint sampler);
  // Binds on the work unit, for uploads and parameter changes.
  void BindForWork(GLenum target, GLuint texture);

  // Textures.
  GLuint CreateTexture(GLenum target);
  void DeleteTexture(GLuint& texture);
  // Storage for levels 0 to `levels - 1` at once, made once, as GL 4.2, ES 3.0 and
  // ARB_texture_storage offer; false on a driver without it, where each level is specified.
  bool TextureStorage(GLenum target, GLuint texture, int levels, GLenum internalFormat, int w,
                      int h, int d);
  void TextureImage(GLenum target, GLuint texture, int level, GLint internalFormat, int w, int h,
                    int d, GLenum format, GLenum type, const void* pixels);
  void CompressedTextureImage(GLenum target, GLuint texture, int level, GLenum internalFormat,
                              int w, int h, size_t bytes, const void* blocks);
  // Rows of `rowLength` texels, slices of `imageHeight` rows (0: as the region).
  void TextureSubImage(GLenum target, GLuint texture, int level, int x, int y, int z, int w, int h,
                       int d, GLenum format, GLenum type, int rowLength, int imageHeight,
                       const void* pixels);
  void CompressedTextureSubImage(GLenum target, GLuint texture, int level, int w, int h,
                                 GLenum internalFormat, size_t bytes, const void* blocks);
  void TextureLevels(GLenum target, GLuint texture, int maxLevel, const GLint* swizzle);
  void TextureFilter(GLenum target, GLuint texture, GLint filter);
  // A level (w by h by d) of a 2D or 3D texture, tightly packed, or of a compressed one as its
  // `bytes` of blocks (see gl_profile.h for ES).
  void ReadTexture(GLenum target, GLuint texture, int level, int w, int h, int d, GLenum format,
                   GLenum type, void* pixels);
  void ReadCompressedTexture(GLenum target, GLuint texture, int level, size_t bytes, void* blocks);

  // Samplers.
  void CreateSamplers(int count, GLuint* samplers);
  void DeleteSamplers(int count, GLuint* samplers);
  void SetSamplerParameters(GLuint sampler, const GLSamplerParameters& parameters);

  // Buffers: made with their contents (null: zeros left to the driver), updated in place.
  // `indices`: an index buffer, which some profiles type at its first binding.
  GLuint CreateBuffer(size_t bytes, const void* data, bool dynamic, bool indices = false);
  void BufferSubData(GLuint buffer, size_t offset, size_t bytes, const void* data,
                     bool indices = false);
  void DeleteBuffer(GLuint& buffer);

  // Vertex arrays: built once over their attributes and index buffer.
  GLuint CreateVertexArray(const GLVertexAttribute* attributes, int count, GLuint indexBuffer);
  void DeleteVertexArray(GLuint& vao);

  // Framebuffers and renderbuffers.
  // A framebuffer over a colour texture and an optional depth-stencil renderbuffer of the
  // same size; 0 when GL calls it incomplete (the caller's objects stay the caller's).
  GLuint CreateFramebuffer(GLuint colorTexture, GLuint depthStencil);
  void DeleteFramebuffer(GLuint& framebuffer);
  GLuint CreateDepthStencil(int w, int h);
  void DeleteRenderbuffer(GLuint& renderbuffer);

  // Programs. Linked with the inputs at their locations; 0 and the driver's words on failure.
  GLuint LinkProgram(const char* vertexSource, const char* fragmentSource,
                     const GLAttributeBinding* inputs, size_t inputCount, std::string& error);
  void DeleteProgram(GLuint& program);
  // GLSL 330 has no binding qualifier: sets the named sampler's unit on the program.
  void SetSamplerUnit(GLuint program, const char* sampler, int unit);
  GLint UniformLocation(GLuint program, const char* name);
  // Which input locations of the program in use hold D3DCOLORs, where the profile has no
  // GL_BGRA attribute size (gl_vertex_colour_order.h); nothing otherwise.
  void VertexColourOrder(unsigned colourLocations);
  void Uniform4f(GLuint program, GLint location, float x, float y, float z, float w);
  void Uniform4fv(GLuint program, GLint location, int count, const float* values);
  // A Direct3D matrix's 16 floats as they lie, which GLSL reads as its transpose.
  void UniformMatrix4(GLuint program, GLint location, const float* values);
  // Ties the named uniform block to a binding point; its size in bytes, 0 when the driver
  // dropped the block.
  size_t BindUniformBlock(GLuint program, const char* block, GLuint binding);
  size_t MaxUniformBlockSize();

  // Work.
  void Clear(GLbitfield mask);
  void DrawArrays(GLenum mode, int first, int count);
  void DrawElements(GLenum mode, int count, GLenum indexType, size_t offset, int baseVertex);
  // From the bound read framebuffer to the bound draw framebuffer.
  void Blit(int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, bool linear);
  // From the bound read framebuffer, rows of `rowLength` pixels apart (0: tightly packed).
  void ReadPixels(int x, int y, int w, int h, GLenum format, GLenum type, int rowLength,
                  void* pixels);

  // Fences for event queries.
  static GLsync InsertFence();
  // True once the GPU passed the fence; `flush` sends pending work first.
  static bool FencePassed(GLsync fence, bool flush);
  static void DeleteFence(GLsync fence);

 private:
  static constexpr unsigned kUnknown = 0xFFFFFFFFu;
  struct Unset {};
  // Every binding and setting unknown.
  explicit GLBackend(Unset);
  void ActiveUnit(int unit);
  // Binds a buffer for an upload; the target it is bound to.
  GLenum BindForUpload(GLuint buffer, bool indices);
  void PackAlignment(int bytes);
  void UnpackAlignment(int bytes);
  // GL unbinds a deleted object from the bindings of the current context; so must the record.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);

  unsigned long calls_ = 0;
  GLuint readFramebuffer_ = kUnknown;
  GLuint drawFramebuffer_ = kUnknown;
  int viewport_[4] = {-1, -1, -1, -1};
  float depthRange_[2] = {-1.0f, -1.0f};
  int scissorEnabled_ = -1;
  int scissor_[4] = {-1, -1, -1, -1};
  unsigned colorMask_ = kUnknown;
  int depthMask_ = -1;
  unsigned stencilMask_ = kUnknown;
  int stencilTest_ = -1;
  // Front, then back: function, reference, mask; fail, depth fail, pass.
  unsigned stencilFunc_[2][3] = {{kUnknown, kUnknown, kUnknown}, {kUnknown, kUnknown, kUnknown}};
  GLenum stencilOp_[2][3] = {{kUnknown, kUnknown, kUnknown}, {kUnknown, kUnknown, kUnknown}};
  GLenum polygonMode_ = kUnknown;
  float polygonOffset_[2] = {-1.0f, -1.0f};
  int polygonOffsetFill_ = -1;
  int dither_ = -1;
  float clearColor_[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  float clearDepth_ = -1.0f;
  int clearStencil_ = -1;
  int blend_ = -1;
  GLenum blendFunc_[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
  GLenum blendEquation_[2] = {kUnknown, kUnknown};
  float blendColor_[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  int depthTest_ = -1;
  GLenum depthFunc_ = kUnknown;
  GLenum cull_ = kUnknown;
  int packAlignment_ = -1;
  int unpackAlignment_ = -1;
  int packRowLength_ = -1;
  int unpackRowLength_ = -1;
  int unpackImageHeight_ = -1;
  GLuint program_ = kUnknown;
  GLuint vao_ = kUnknown;
  GLuint arrayBuffer_ = kUnknown;
  GLuint copyWriteBuffer_ = kUnknown;
  GLuint uniformBuffer_ = kUnknown;
  GLuint uniformBindings_[kUniformBindings] = {kUnknown, kUnknown};
  int textureStorage_ = -1;  // whether the driver has it; unknown until asked
  int activeUnit_ = -1;
  GLuint texture2D_[kWorkUnit + 1];
  GLuint texture3D_[kWorkUnit + 1];
  GLuint textureCube_[kWorkUnit + 1];
  GLuint sampler_[kStageUnits];
  // ES only: Direct3D's BGRA rows turned into RGBA for an upload; grown, never shrunk.
  std::vector<uint8_t> bgraScratch_;
  // ES only: each linked program's `ember_bgra` uniform and the mask it holds. Programs outlive
  // a Reset, so this does too.
  struct ColourOrder {
    GLint location;
    unsigned mask;
  };
  std::unordered_map<GLuint, ColourOrder> colourOrder_;
};

}  // namespace ember::d3d9
