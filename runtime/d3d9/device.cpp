/*
 * Builds and tears down the device and answers its simplest queries. Create calls Init, which
 * first needs a GL context: the back and front framebuffers, texture state, state mirror and
 * back-buffer surface are all made on that context. hasContext_ records that the context exists,
 * and the destructor frees GL objects only when it is set. Init fills unset presentation
 * parameters before any size is used. Scene begin and end only keep a flag, and BindBackBuffer
 * turns the stored viewport into GL state before drawing.
 */
#include "runtime/d3d9/device.h"

#include <cstdio>
#include <string>

#include "runtime/d3d9/caps.h"
#include "runtime/d3d9/gl_context.h"
#include "runtime/d3d9/surface.h"
#include "runtime/host/host.h"
#include "runtime/win32/win32_internal.h"

namespace ember::d3d9 {

// Callers see only D3DERR_NOTAVAILABLE, whichever step of Init failed; the half-built device is
// handed to Release rather than deleted directly.
Device* Device::Create(IDirect3D9* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       const D3DPRESENT_PARAMETERS& parameters, HRESULT& status) {
  Device* device = new Device();
  if (!device->Init(direct3D, type, focusWindow, behaviour, parameters)) {
    device->Release();
    status = D3DERR_NOTAVAILABLE;
    return nullptr;
  }
  status = D3D_OK;
  return device;
}

bool Device::Init(IDirect3D9* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                  const D3DPRESENT_PARAMETERS& parameters) {
  // The reference device type draws with the host's software GL driver, every other type with the
  // system driver.
  host::GLDriver driver =
      type == D3DDEVTYPE_REF ? host::GLDriver::Software : host::GLDriver::System;
  std::string description;
  if (!EnsureGLContext(driver, description)) return false;
  // Set as soon as the context exists, before anything is built on it, so that after a later
  // failure the destructor still frees GL objects and releases the context.
  hasContext_ = true;

  host::Host& h = host::Current();
  present_ = parameters;
  // Only windowed mode fills gaps: zero sizes take the window's client area and an unknown format
  // becomes X8R8G8B8, so a windowed 0 by 0 request on an 800 by 600 client gets an 800 by 600 back
  // buffer.
  if (present_.Windowed) {
    host::Rect client = h.ClientRect();
    if (present_.BackBufferWidth == 0) present_.BackBufferWidth = UINT(client.w);
    if (present_.BackBufferHeight == 0) present_.BackBufferHeight = UINT(client.h);
    if (present_.BackBufferFormat == D3DFMT_UNKNOWN) present_.BackBufferFormat = D3DFMT_X8R8G8B8;
  }
  // A count of 0 means one buffer; GetBackBuffer checks indices against this filled-in count.
  if (present_.BackBufferCount == 0) present_.BackBufferCount = 1;
  // Without a device window, the focus window serves as one.
  present_.hDeviceWindow = parameters.hDeviceWindow ? parameters.hDeviceWindow : focusWindow;

  const UINT w = present_.BackBufferWidth, h2 = present_.BackBufferHeight;
  bool depth = present_.EnableAutoDepthStencil != FALSE;
  // The front buffer has the back buffer's size but never a depth buffer.
  if (!backBuffer_.Create(gl_, int(w), int(h2), depth) ||
      !frontBuffer_.Create(gl_, int(w), int(h2), false))
    return false;

  CreateTextureState();
  creation_ = D3DDEVICE_CREATION_PARAMETERS{D3DADAPTER_DEFAULT, type, focusWindow, behaviour};
  FillCaps(type, caps_);
  states_ = StateMirror(depth);
  // The initial viewport covers the whole back buffer, with depth range 0 to 1.
  viewport_ = D3DVIEWPORT9{0, 0, w, h2, 0.0f, 1.0f};
  backBufferSurface_ =
      Surface::CreateBackBuffer(this, backBuffer_, w, h2, present_.BackBufferFormat,
                                (present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
  // The device holds its own reference from here until the destructor releases it.
  direct3D_ = direct3D;
  direct3D_->AddRef();

  if (!present_.Windowed) h.SetFullscreen(true);
  h.PumpEvents();

  // What a user reporting a problem needs: which driver really draws.
  char line[800];
  const char* capture = h.ScreenCaptureSource();
  std::snprintf(line, sizeof line, "Direct3D9: %s device, %s, screenshots %s\n",
                type == D3DDEVTYPE_REF ? "REF" : "HAL", description.c_str(),
                capture ? (std::string("of ") + capture).c_str()
                        : "composed from our own frames (no screen pixels here)");
  OutputDebugStringA(line);

  // A new back buffer starts black, as the window does.
  Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0), 0, 1.0f,
        0);
  return true;
}

// Every GL release sits behind hasContext_, because none of those objects exist when no context
// was made; direct3D_ stays null until the end of Init.
Device::~Device() {
  delete backBufferSurface_;
  if (hasContext_) {
    DestroyDrawState();
    DestroyTextureState();
    backBuffer_.Destroy(gl_);
    frontBuffer_.Destroy(gl_);
    if (!present_.Windowed) host::Current().SetFullscreen(false);
    ReleaseGLContext();
  }
  if (direct3D_) direct3D_->Release();
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3D) {
  // Following COM, the caller receives its own reference and must release it.
  if (!direct3D) return D3DERR_INVALIDCALL;
  direct3D_->AddRef();
  *direct3D = direct3D_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  // Only swap chain 0 exists; the mode is that of the adapter the device was created on.
  if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
  return direct3D_->GetAdapterDisplayMode(creation_.AdapterOrdinal, mode);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                              IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The output is nulled before the checks, so a failure leaves it null. Every valid index returns
  // the same single surface with a reference for the caller, so index 1 of 2 gives what index 0
  // gives.
  if (swapChain != 0 || backBuffer >= present_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  backBufferSurface_->AddRef();
  *surface = backBufferSurface_;
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  // No GL work happens here, only the flag: a second BeginScene without EndScene fails, and so
  // does an EndScene without a begin.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

void Device::BindBackBuffer() {
  gl_.BindFramebuffer(backBuffer_.framebuffer);
  // The viewport's unsigned fields become GL ints, and MinZ and MaxZ become the depth range.
  gl_.Viewport(int(viewport_.X), int(viewport_.Y), int(viewport_.Width), int(viewport_.Height));
  gl_.DepthRange(viewport_.MinZ, viewport_.MaxZ);
}

}  // namespace ember::d3d9
