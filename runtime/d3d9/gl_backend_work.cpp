// The GL backend's work: clears, draws, blits and read-backs over the bound state, and the
// fences event queries wait on.
#include "runtime/d3d9/gl_backend.h"

#include <cstdint>
#include <utility>

namespace ember::d3d9 {

void GLBackend::Clear(GLbitfield mask) { glClear(mask); }

void GLBackend::DrawArrays(GLenum mode, int first, int count) { glDrawArrays(mode, first, count); }

void GLBackend::DrawElements(GLenum mode, int count, GLenum indexType, size_t offset,
                             int baseVertex) {
  const void* first = reinterpret_cast<const void*>(offset);
  if (baseVertex == 0) {
    glDrawElements(mode, count, indexType, first);
    return;
  }
#if EMBER_GL_ES
  // ES 3.0 has no base vertex: the vertex arrays start at it instead (VertexArrayCache).
  glDrawElements(mode, count, indexType, first);
#else
  glDrawElementsBaseVertex(mode, count, indexType, first, baseVertex);
#endif
}

void GLBackend::Blit(int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1,
                     bool linear) {
  glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT,
                    linear ? GL_LINEAR : GL_NEAREST);
}

void GLBackend::ReadPixels(int x, int y, int w, int h, GLenum format, GLenum type, int rowLength,
                           void* pixels) {
  PackAlignment(1);
  PackRowLength(rowLength);
#if EMBER_GL_ES
  // ES reads RGBA bytes: Direct3D's B, G, R, A order is made from them in place.
  if (format == GL_BGRA) {
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const size_t pitch = size_t(rowLength ? rowLength : w) * 4;
    for (int row = 0; row < h; ++row) {
      uint8_t* p = static_cast<uint8_t*>(pixels) + size_t(row) * pitch;
      for (int i = 0; i < w; ++i, p += 4) std::swap(p[0], p[2]);
    }
    return;
  }
#endif
  glReadPixels(x, y, w, h, format, type, pixels);
}

GLsync GLBackend::InsertFence() { return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }

bool GLBackend::FencePassed(GLsync fence, bool flush) {
  const GLenum state = glClientWaitSync(fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
  return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

void GLBackend::DeleteFence(GLsync fence) {
  if (fence) glDeleteSync(fence);
}

}  // namespace ember::d3d9
