// The hardware cursor: placed, never shown.
#include "runtime/d3d9/device.h"

namespace ember::d3d9 {

void Device::SetCursorPosition(int x, int y, DWORD) {
  // The program draws its own cursor; the hardware one is never shown, only placed.
  cursor_ = POINT{LONG(x), LONG(y)};
}

}  // namespace ember::d3d9
