// Present: the back buffer becomes the front buffer and goes to the window.
#include "runtime/d3d9/device.h"
#include "runtime/d3d9/gl_conventions.h"
#include "runtime/d3d9/gl_errors.h"
#include "runtime/host/host.h"
#include "runtime/win32/win32_internal.h"

namespace ember::d3d9 {

HRESULT Device::Present(const RECT*, const RECT*, HWND destWindowOverride, const RGNDATA*) {
  if (inScene_) return D3DERR_INVALIDCALL;
  HWND window = destWindowOverride ? destWindowOverride : present_.hDeviceWindow;
  if (!win32::IsLiveWindow(window)) return D3DERR_INVALIDCALL;

  const int w = backBuffer_.width, h = backBuffer_.height;
  gl_.Scissor(false);
  gl_.ColorMask(0xF);
  states_.MarkDirty(kGroupBlend | kGroupRaster);
  gl_.BindReadFramebuffer(backBuffer_.framebuffer);
  gl_.BindDrawFramebuffer(frontBuffer_.framebuffer);
  gl_.Blit(0, 0, w, h, 0, 0, w, h, false);
  ShowInWindow();
  CheckGLErrors();
  host::Current().SwapBuffers();
  return D3D_OK;
}

void Device::ShowInWindow() {
  int dw = 0, dh = 0;
  host::Current().DrawableSize(dw, dh);
  if (dw <= 0 || dh <= 0) return;
  const int w = backBuffer_.width, h = backBuffer_.height;
  // Scaled to fit, keeping the picture's shape: bars where the window has another shape.
  int outW = dw, outH = int((long long)dw * h / w);
  if (outH > dh) {
    outH = dh;
    outW = int((long long)dh * w / h);
  }
  const int x = (dw - outW) / 2, y = (dh - outH) / 2;
  gl_.BindDrawFramebuffer(0);
  // Black bars where the picture leaves the window uncovered; a full-window clear under a
  // picture that covers it all would cost a whole pass for nothing.
  if (outW != dw || outH != dh) {
    gl_.Viewport(0, 0, dw, dh);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  // Drawn with the sprites' own program rather than blitted: a software driver compiles a
  // blit's shaders on first use, which cost a third of the time to the first frame.
  if (screenQuads_.Create(gl_)) {
    screenQuads_.DrawToWindow(gl_, frontBuffer_.color, dw, dh, x, y, outW, outH,
                              outW != w || outH != h);
    states_.MarkDirty(kGroupDepth | kGroupStencil);
    return;
  }
  int y0, y1;
  WindowRowsForTopDown(y, outH, y0, y1, dh);
  gl_.BindReadFramebuffer(frontBuffer_.framebuffer);
  gl_.Blit(0, 0, w, h, x, y0, x + outW, y1, outW != w || outH != h);
}

}  // namespace ember::d3d9
