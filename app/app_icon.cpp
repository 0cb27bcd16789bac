// The program's icon, resource 102: the flame badge at 32 x 32, as the window's icon.
#include "app/flame_icon.h"
#include "runtime/win32/resources.h"

namespace {

constexpr int kIconSize = 32;

void PaintProgramIcon(uint32_t* argb) { PaintFlameIcon(kIconSize, argb); }

const EmberIconResource kIcons[] = {{102, kIconSize, kIconSize, PaintProgramIcon}};

}  // namespace

extern "C" const EmberIconResource* EmberIconResources(int* count) {
  *count = int(sizeof kIcons / sizeof kIcons[0]);
  return kIcons;
}
