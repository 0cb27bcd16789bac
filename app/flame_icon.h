// The program's icon at any size: a flame in three colours on a dark round badge with a warm
// rim. The icon resource paints it at 32 pixels; a build tool paints the desktop's icon sizes.
#pragma once

#include <cstdint>

// Fills size x size pixels, 0xAARRGGBB with straight alpha, top row first.
void PaintFlameIcon(int size, uint32_t* argb);
