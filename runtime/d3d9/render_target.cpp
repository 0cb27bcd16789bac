/*
 * Builds an offscreen framebuffer from a single-level GL_RGBA8 color texture with nearest
 * filtering, plus a depth-stencil renderbuffer when asked. If the framebuffer cannot be made,
 * Create hands what it made to Destroy and returns false.
 */
#include "runtime/d3d9/render_target.h"

#include "runtime/d3d9/gl_backend.h"

namespace ember::d3d9 {

bool RenderTarget::Create(GLBackend& gl, int w, int h, bool withDepthStencil) {
  width = w;
  height = h;
  color = gl.CreateTexture(GL_TEXTURE_2D);
  gl.TextureImage(GL_TEXTURE_2D, color, 0, GL_RGBA8, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TextureFilter(GL_TEXTURE_2D, color, GL_NEAREST);
  gl.TextureLevels(GL_TEXTURE_2D, color, 0, nullptr);
  if (withDepthStencil) depthStencil = gl.CreateDepthStencil(w, h);
  framebuffer = gl.CreateFramebuffer(color, depthStencil);
  if (!framebuffer) Destroy(gl);
  return framebuffer != 0;
}

void RenderTarget::Destroy(GLBackend& gl) {
  gl.DeleteFramebuffer(framebuffer);
  gl.DeleteTexture(color);
  gl.DeleteRenderbuffer(depthStencil);
}

}  // namespace ember::d3d9
