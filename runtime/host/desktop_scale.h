// The scale a desktop asks of its programs, and the arithmetic between the program's pixels and
// the screen's. The program declares no DPI awareness, so, as Windows does for such programs,
// it keeps its own pixels (a 1024 by 768 client area) and the host shows them at the desktop's
// scale.
#pragma once

namespace ember::host {

// The scale as X11 desktops publish it: GDK_SCALE (a whole number) when set, otherwise the
// resource database's Xft.dpi over 96 in steps of a quarter, as Windows offers 125 %, 150 %...
// Either may be null. 1 when neither says more; never below 1 nor above 4.
double DesktopScale(const char* gdkScale, const char* xftDpi);

// Screen pixels for a length or coordinate in program pixels, and back; rounded to nearest.
int ToScreenPixels(int programPixels, double scale);
int ToProgramPixels(int screenPixels, double scale);

}  // namespace ember::host
