/*
 * Reads the mouse through DirectInput as motion, not as an absolute position, and keeps its own
 * cursor position. Poll fills mouseState with the motion since the last read, UpdatePosition adds
 * that motion to x and y, clamped to the screen, and DrawCursor draws the cursor texture there as
 * a sprite. Init needs g_directInput from InitInput and needs g_device to create the texture and
 * the sprite.
 */
#include "input/mouse.h"

#include <cstring>

#include "app/app_state.h"
#include "app/log.h"
#include "input/keyboard.h"

MouseDevice g_mouse;

namespace {
const char* const kCursorImage = "..\\Immagini\\Mouse\\cursore.bmp";
}

MouseDevice::MouseDevice()
    : device(nullptr), cursorTexture(nullptr), cursorSprite(nullptr), acquired(0), x(0), y(0) {
  std::memset(&mouseState, 0, sizeof mouseState);
}

MouseDevice::~MouseDevice() {
  if (device) {
    device->Unacquire();
    device->Release();
    device = nullptr;
  }
  if (cursorTexture) cursorTexture->Release();
  if (cursorSprite) cursorSprite->Release();
  cursorTexture = nullptr;
  cursorSprite = nullptr;
}

HRESULT MouseDevice::Init() {
  if (!g_directInput) return E_FAIL;
  if (device) {
    device->Release();
    device = nullptr;
  }
  if (FAILED(g_directInput->CreateDevice(GUID_SysMouse, &device, nullptr))) {
    ReportError("Unable to create mouse device");
    return E_FAIL;
  }
  if (FAILED(device->SetDataFormat(&c_dfDIMouse))) {
    ReportError("Unable to set the mouse data format");
    return E_FAIL;
  }
  // Exclusive and foreground: the mouse is read only while the window is in front, and no other
  // program holds it exclusively meanwhile.
  if (FAILED(device->SetCooperativeLevel(g_mainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) {
    ReportError("Unable to set the cooperative level for the mouse");
    return E_FAIL;
  }
  if (!AcquireOrWaitForFront(device)) {
    ReportError("Unable to acquire mouse");
    return E_FAIL;
  }
  acquired = 1;
  // The colour key 0xFF000000 makes opaque black pixels transparent. A failed texture or sprite is
  // only reported: Init still succeeds, and DrawCursor then draws nothing.
  if (FAILED(D3DXCreateTextureFromFileExA(g_device, kCursorImage, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000,
                                          nullptr, nullptr, &cursorTexture)))
    ReportError("Impossibile caricare la texture");
  if (FAILED(D3DXCreateSprite(g_device, &cursorSprite)))
    ReportError("Impossibile inizializzare la sprite");
  return S_OK;
}

void MouseDevice::Poll() {
  // A failed second Init leaves the flag set without a device.
  if (!acquired || !device) return;
  HRESULT hr = device->GetDeviceState(sizeof mouseState, &mouseState);
  // With c_dfDIMouse, lX, lY and lZ are motion since the previous read.
  if (SUCCEEDED(hr)) return;
  // A failed read must not move the cursor by stale motion.
  mouseState.lX = mouseState.lY = mouseState.lZ = 0;
  if (!CanReacquireAfter(hr)) return;
  // After acquiring again, read once more so this frame still gets its buttons and motion.
  if (SUCCEEDED(Reacquire(device))) device->GetDeviceState(sizeof mouseState, &mouseState);
}

void MouseDevice::UpdatePosition() {
  // For example, x = 5 with lX = -12 gives -7, which is clamped to 0. With x = 1000, lX = 50 and
  // g_cursorMaxX = 1023, x becomes 1023.
  x += mouseState.lX;
  y += mouseState.lY;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > g_cursorMaxX) x = g_cursorMaxX;
  if (y > g_cursorMaxY) y = g_cursorMaxY;
  if (g_device) g_device->SetCursorPosition(x, y, 0);
}

void MouseDevice::DrawCursor() {
  if (!cursorSprite || !cursorTexture) return;
  D3DXVECTOR3 position(float(x), float(y), 0.0f);
  // Opens its own scene, so call it outside any other BeginScene and EndScene pair.
  g_device->BeginScene();
  cursorSprite->Begin(D3DXSPRITE_ALPHABLEND);
  cursorSprite->Draw(cursorTexture, nullptr, nullptr, &position, 0xFFFFFFFF);
  cursorSprite->End();
  g_device->EndScene();
}

void MouseDevice::GetPosition(int* outX, int* outY) const {
  *outX = x;
  *outY = y;
}

int MouseDevice::IsButtonDown(int button) const {
  // DIMOUSESTATE holds four button bytes, and the high bit of a byte means that button is pressed.
  if (button < 0 || button > 3) return 0;
  return (mouseState.rgbButtons[button] & 0x80) ? 1 : 0;
}
