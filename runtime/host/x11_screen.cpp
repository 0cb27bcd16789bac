// The screen as an X server shows it, read from the root window: what Direct3D 9's front
// buffer copy gives on Windows, title bars and covering windows included. Kept apart because
// Xlib's macros (None, Bool, Status...) collide with everything else.
#include "runtime/host/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/host/desktop_scale.h"
#include "runtime/host/x11_window.h"

namespace ember::host {

namespace {

// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8, and a zero mask gives 0.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales the masked field to 0..255: with mask 0x7C00, a field of 31 gives 31*255/31 = 255 and a
// field of 16 gives 131.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const unsigned long value = (pixel & mask) >> MaskShift(mask);
  const unsigned long max = mask >> MaskShift(mask);
  return uint32_t(value * 255 / max);
}

// Copies the image into the area's rows at (dx, dy), as opaque A8R8G8B8.
void CopyImage(XImage* image, int dx, int dy, uint32_t* argb, int pitch) {
  // Only when the server already stores little-endian 32-bit X8R8G8B8 are rows copied whole; then
  // only the alpha byte is forced to FF. Any other layout goes pixel by pixel through XGetPixel
  // and the masks.
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                      image->byte_order == LSBFirst;
  for (int y = 0; y < image->height; ++y) {
    // (dx, dy) place the clipped image inside the area, whose off-screen rows and columns stay as
    // they were filled.
    uint32_t* out = argb + size_t(dy + y) * size_t(pitch) + size_t(dx);
    if (direct) {
      std::memcpy(out, image->data + size_t(y) * size_t(image->bytes_per_line),
                  size_t(image->width) * 4);
      for (int x = 0; x < image->width; ++x) out[x] |= 0xFF000000u;
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out[x] = 0xFF000000u | (Channel(pixel, image->red_mask) << 16) |
               (Channel(pixel, image->green_mask) << 8) | Channel(pixel, image->blue_mask);
    }
  }
}

// Each program pixel is the mean of the screen pixels it covers at the desktop's scale.
void ShrinkToProgramPixels(const uint32_t* screen, int screenW, int screenH, double scale,
                           uint32_t* argb, int w, int h, int pitch) {
  for (int y = 0; y < h; ++y) {
    // Screen rows sy0 up to sy1 cover program row y, at least one and clipped to the captured
    // height: at scale 1.5, y = 0 covers row 0 and y = 1 covers rows 1 and 2.
    const int sy0 = int(y * scale),
              sy1 = std::min(screenH, std::max(sy0 + 1, int((y + 1) * scale)));
    for (int x = 0; x < w; ++x) {
      const int sx0 = int(x * scale),
                sx1 = std::min(screenW, std::max(sx0 + 1, int((x + 1) * scale)));
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx, ++n) {
          const uint32_t p = screen[size_t(sy) * size_t(screenW) + size_t(sx)];
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      // Guards the division when clipping leaves no screen pixel under this program pixel.
      if (n == 0) n = 1;
      argb[size_t(y) * size_t(pitch) + size_t(x)] =
          0xFF000000u | ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
  }
}

}  // namespace

bool IsX11Window(SDL_Window* window) {
  Display* display;
  ::Window x11Window;
  return X11Of(window, display, x11Window);
}

bool CaptureX11Screen(SDL_Window* window, const Rect& area, double scale, uint32_t* argb,
                      int pitch) {
  // With a non-unit scale the area is turned into screen pixels, captured at scale 1 into a
  // temporary buffer through the path below, and averaged down into the caller's rows.
  if (scale != 1.0 && argb && area.w > 0 && area.h > 0 && pitch >= area.w) {
    const Rect onScreen{ToScreenPixels(area.x, scale), ToScreenPixels(area.y, scale),
                        ToScreenPixels(area.w, scale), ToScreenPixels(area.h, scale)};
    std::vector<uint32_t> screen(size_t(onScreen.w) * size_t(onScreen.h));
    if (!CaptureX11Screen(window, onScreen, 1.0, screen.data(), onScreen.w)) return false;
    ShrinkToProgramPixels(screen.data(), onScreen.w, onScreen.h, scale, argb, area.w, area.h,
                          pitch);
    return true;
  }
  Display* display;
  ::Window x11Window;
  if (!argb || area.w <= 0 || area.h <= 0 || pitch < area.w) return false;
  if (!X11Of(window, display, x11Window)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, x11Window, &attributes)) return false;
  // The root window is read, so frames and any windows covering this one appear in the capture.
  const ::Window root = attributes.root;
  XWindowAttributes rootAttributes;
  if (!XGetWindowAttributes(display, root, &rootAttributes)) return false;

  // The part of the area that lies on the screen; the rest stays black.
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x) argb[size_t(y) * size_t(pitch) + size_t(x)] = 0xFF000000u;
  // Clips to the root: an area at x = -10, 100 wide, on a 1920-wide root gives x0 = 0 and x1 = 90,
  // and the image lands at column 10.
  const int x0 = area.x > 0 ? area.x : 0, y0 = area.y > 0 ? area.y : 0;
  const int x1 = area.x + area.w < rootAttributes.width ? area.x + area.w : rootAttributes.width;
  const int y1 = area.y + area.h < rootAttributes.height ? area.y + area.h : rootAttributes.height;
  // An area wholly off the screen is a success that stays all black.
  if (x0 >= x1 || y0 >= y1) return true;

  XErrorTrap trap(display);
  XImage* image =
      XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  // XGetImage may fail through an X error rather than a null result, so the trap is checked as
  // well.
  if (!image || trap.Failed()) {
    if (image) XDestroyImage(image);
    return false;
  }
  CopyImage(image, x0 - area.x, y0 - area.y, argb, pitch);
  XDestroyImage(image);
  return true;
}

}  // namespace ember::host
