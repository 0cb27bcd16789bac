// UpdateSurface's copy of a system-memory surface on the GPU. The back buffer is redrawn every
// frame, so the picture is kept in a texture of its own, sent again only when the surface's
// pixels changed (a new generation), and copied from there on the GPU at each call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/d3d9/render_target.h"

namespace ember::d3d9 {

class SurfaceUpload {
 public:
  // Makes the copy hold a surface's pixels (rows of `pitch` bytes, 4 a pixel), unless it holds
  // that generation already (generations are unique across surfaces); false when GL refused.
  bool Sync(GLBackend& gl, const uint8_t* pixels, size_t pitch, int w, int h, uint32_t generation);
  GLuint Framebuffer() const { return copy_.framebuffer; }
  void Destroy(GLBackend& gl);

  // How many times pixels were sent: tests check that unchanged pictures are not.
  unsigned long UploadCount() const { return uploads_; }

 private:
  RenderTarget copy_;
  uint32_t generation_ = 0;
  bool valid_ = false;
  unsigned long uploads_ = 0;
};

}  // namespace ember::d3d9
