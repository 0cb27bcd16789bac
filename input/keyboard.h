// DirectInput start-up, the keyboard device and the release of the DirectInput interface.
#pragma once

#include "runtime/dinput8/dinput.h"

extern IDirectInput8* g_directInput;

class KeyboardDevice {
 public:
  KeyboardDevice();
  ~KeyboardDevice();

  HRESULT Init();
  // 1 when the key with that DirectInput code is down now, else 0.
  int IsKeyDown(int keyCode);

  IDirectInputDevice8* device;
  BYTE keyState[256];
  int acquired;
};

extern KeyboardDevice g_keyboard;

HRESULT InitInput();
void ReleaseInput();

// The first Acquire of a foreground device. A device refused only because another window is
// in front (a click elsewhere during the logo) counts as set up: it is acquired when a read
// finds it unacquired and the window is in front again.
bool AcquireOrWaitForFront(IDirectInputDevice8* device);

// Whether a failed read is one that acquiring again can mend: the input was lost to another
// window, or the device has not been acquired yet.
bool CanReacquireAfter(HRESULT readStatus);

// Acquire, again while it answers DIERR_INPUTLOST, a few times at most.
HRESULT Reacquire(IDirectInputDevice8* device);
