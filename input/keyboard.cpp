/*
 * Sets up DirectInput and its two devices, and answers key queries by reading the keyboard on
 * demand. InitInput creates the global g_directInput interface, then initialises g_keyboard and
 * then g_mouse, and both devices need that interface to exist. A read that finds the device lost
 * or unacquired acquires it again and reads once more. ReleaseInput releases only the interface;
 * each device releases its own handle in its destructor.
 */
#include "input/keyboard.h"

#include <cstring>

#include "app/app_state.h"
#include "app/log.h"
#include "input/mouse.h"

IDirectInput8* g_directInput = nullptr;
KeyboardDevice g_keyboard;

namespace {
// DirectInput never answers DIERR_INPUTLOST from Acquire; the bound keeps a device that
// does from hanging the frame.
const int kAcquireTries = 4;
}  // namespace

bool AcquireOrWaitForFront(IDirectInputDevice8* device) {
  HRESULT hr = device->Acquire();
  return SUCCEEDED(hr) || hr == DIERR_OTHERAPPHASPRIO;
}

bool CanReacquireAfter(HRESULT readStatus) {
  return readStatus == DIERR_INPUTLOST || readStatus == DIERR_NOTACQUIRED;
}

HRESULT Reacquire(IDirectInputDevice8* device) {
  HRESULT hr = device->Acquire();
  // The first Acquire plus up to three more while the answer stays DIERR_INPUTLOST, so at most
  // four calls; any other answer ends the loop at once.
  for (int i = 1; i < kAcquireTries && hr == DIERR_INPUTLOST; ++i) hr = device->Acquire();
  return hr;
}

KeyboardDevice::KeyboardDevice() : device(nullptr), acquired(0) {
  std::memset(keyState, 0, sizeof keyState);
}

KeyboardDevice::~KeyboardDevice() {
  if (!device) return;
  device->Unacquire();
  device->Release();
  device = nullptr;
}

HRESULT KeyboardDevice::Init() {
  if (!g_directInput) return E_FAIL;
  // A second Init replaces the earlier device instead of holding two.
  if (device) {
    device->Unacquire();
    device->Release();
    device = nullptr;
  }
  if (FAILED(g_directInput->CreateDevice(GUID_SysKeyboard, &device, nullptr))) {
    ReportError("Failed to create key device");
    return E_FAIL;
  }
  if (FAILED(device->SetDataFormat(&c_dfDIKeyboard))) {
    ReportError("Unable to set the keyboard data format");
    return E_FAIL;
  }
  // Nonexclusive and foreground: the keyboard is read only while the main window is in front, and
  // other programs can still read it.
  if (FAILED(device->SetCooperativeLevel(g_mainWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    ReportError("Unable to set keyboard cooperative level");
    return E_FAIL;
  }
  // Acquisition refused because another window has priority still counts here, so acquired becomes
  // 1 and the first read acquires the device.
  if (!AcquireOrWaitForFront(device)) {
    ReportError("Unable to acquire the keyboard");
    return E_FAIL;
  }
  acquired = 1;
  return S_OK;
}

int KeyboardDevice::IsKeyDown(int keyCode) {
  // A failed second Init leaves the flag set without a device.
  if (!acquired || !device || keyCode < 0 || keyCode > 255) return 0;
  // Each query reads the whole 256-byte state, so the answer is current for every key code.
  HRESULT hr = device->GetDeviceState(sizeof keyState, keyState);
  if (FAILED(hr)) {
    if (!CanReacquireAfter(hr)) return 0;
    if (FAILED(Reacquire(device))) return 0;
    // Read again after acquiring so the answer comes from a fresh state, not the buffer of the
    // failed read.
    device->GetDeviceState(sizeof keyState, keyState);
  }
  return (keyState[keyCode] & 0x80) ? 1 : 0;
}

HRESULT InitInput() {
  // InitInput may run again; it releases the earlier interface first.
  if (g_directInput) {
    g_directInput->Release();
    g_directInput = nullptr;
  }
  if (FAILED(DirectInput8Create(g_instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                reinterpret_cast<void**>(&g_directInput), nullptr))) {
    ReportError("Failed to create DirectInput");
    return E_FAIL;
  }
  // The keyboard comes before the mouse, so a keyboard failure returns before the mouse device is
  // created.
  if (FAILED(g_keyboard.Init())) {
    ReportError("Failed to initialize keyboard");
    return E_FAIL;
  }
  if (FAILED(g_mouse.Init())) {
    ReportError("Unable to initialize mouse");
    return E_FAIL;
  }
  return S_OK;
}

void ReleaseInput() {
  if (!g_directInput) return;
  g_directInput->Release();
  g_directInput = nullptr;
}
