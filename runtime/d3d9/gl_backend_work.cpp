// The GL backend's work: clears, draws, blits and read-backs over the bound state, and the
// fences event queries wait on.
#include "runtime/d3d9/gl_backend.h"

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
  static_assert(kGLProfile.baseVertexDraws, "ES 3.0 has no base vertex draws");
  glDrawElementsBaseVertex(mode, count, indexType, first, baseVertex);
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
