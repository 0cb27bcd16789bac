/*
 * Keeps one GPU texture in step with a surface's pixels: Sync uploads only when the generation or
 * the size changed, and Destroy drops the texture and marks the copy empty so that the next Sync
 * builds it again.
 */
#include "runtime/d3d9/surface_upload.h"

#include "runtime/d3d9/gl_backend.h"
#include "runtime/d3d9/gl_conventions.h"

namespace ember::d3d9 {

bool SurfaceUpload::Sync(GLBackend& gl, const uint8_t* pixels, size_t pitch, int w, int h,
                         uint32_t generation) {
  // Generations are unique across surfaces, so an equal one is this very picture.
  if (valid_ && generation_ == generation && copy_.width == w && copy_.height == h) return true;
  if (copy_.width != w || copy_.height != h) {
    Destroy(gl);
    if (!copy_.Create(gl, w, h, false)) return false;
  }
  // GL's row length is given in pixels: a pitch of 1024 bytes at 4 bytes a pixel gives rows of
  // 256.
  gl.TextureSubImage(GL_TEXTURE_2D, copy_.color, 0, 0, 0, 0, w, h, 1, kPixelFormatBGRA,
                     kPixelTypeBGRA, int(pitch / 4), 0, pixels);
  generation_ = generation;
  valid_ = true;
  ++uploads_;
  return true;
}

void SurfaceUpload::Destroy(GLBackend& gl) {
  copy_.Destroy(gl);
  copy_.width = copy_.height = 0;
  valid_ = false;
}

}  // namespace ember::d3d9
