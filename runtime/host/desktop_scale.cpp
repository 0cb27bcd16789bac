/*
 * Reads the desktop's scale settings into one factor held between 1 and 4, and converts lengths
 * between program and screen pixels by multiplying or dividing by it, rounded to nearest.
 */
#include "runtime/host/desktop_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ember::host {

namespace {

constexpr double kMaxScale = 4.0;

// The whole text as a number, or NAN.
double Number(const char* text) {
  if (!text || !*text) return NAN;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Trailing blanks are accepted; any other trailing text, overflow or an infinite value gives
  // NAN, which fails every comparison in DesktopScale.
  if (errno != 0 || !end || *end != '\0' || !std::isfinite(value)) return NAN;
  return value;
}

double Bounded(double scale) { return scale < 1.0 ? 1.0 : (scale > kMaxScale ? kMaxScale : scale); }

}  // namespace

double DesktopScale(const char* gdkScale, const char* xftDpi) {
  const double whole = Number(gdkScale);
  if (whole >= 1.0 && whole == std::floor(whole)) return Bounded(whole);
  const double dpi = Number(xftDpi);
  // Xft.dpi 144 gives 144 / 96 * 4 = 6, so 1.5; 120 gives 1.25.
  if (dpi > 0.0) return Bounded(std::round(dpi / 96.0 * 4.0) / 4.0);
  return 1.0;
}

int ToScreenPixels(int programPixels, double scale) {
  return int(std::lround(programPixels * scale));
}

int ToProgramPixels(int screenPixels, double scale) {
  return int(std::lround(screenPixels / scale));
}

}  // namespace ember::host
