/*
 * Reads what an X11 desktop publishes and does a window manager's placing work where none runs.
 * X11DesktopScale opens its own short-lived connection to the display the environment names, reads
 * Xft.dpi from the resource string and passes it with GDK_SCALE to DesktopScale. The other
 * functions reach the SDL window's display through X11Of and wrap their requests in XErrorTrap, so
 * a failed request is counted rather than ending the process.
 */
#include "runtime/host/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

#include "runtime/host/desktop_scale.h"
#include "runtime/host/x11_window.h"

namespace ember::host {

namespace {

// The window that a WINDOW property names, or 0.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  // Reads one 32-bit item without deleting the property; any other type, format or count leaves
  // the result at 0.
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    named = ::Window(*reinterpret_cast<unsigned long*>(data));
  // The returned buffer is freed whether or not it held a usable window.
  if (data) XFree(data);
  return named;
}

// Xft.dpi as the desktop's settings daemon or xrdb left it, into `text`; false when unset.
bool ReadXftDpi(Display* display, char* text, size_t size) {
  const char* resources = XResourceManagerString(display);
  if (!resources) return false;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return false;
  char* type = nullptr;
  XrmValue value{};
  // The value must fit with its terminating null: with the 64-byte buffer below, at most 63 bytes.
  bool found = XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr &&
               value.size > 0 && value.size < size;
  if (found) {
    std::memcpy(text, value.addr, value.size);
    text[value.size] = '\0';
  }
  XrmDestroyDatabase(database);
  return found;
}

}  // namespace

double X11DesktopScale() {
  char dpi[64] = "";
  if (Display* display = XOpenDisplay(nullptr)) {
    if (!ReadXftDpi(display, dpi, sizeof dpi)) dpi[0] = '\0';
    // This connection is separate from SDL's and is closed as soon as the resource is read.
    XCloseDisplay(display);
  }
  return DesktopScale(std::getenv("GDK_SCALE"), dpi);
}

bool X11WindowManagerRunning(SDL_Window* window) {
  Display* display;
  ::Window x11Window;
  if (!X11Of(window, display, x11Window)) return false;
  // Passing True only looks up an existing atom; 0 means no client ever interned the name.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  // A window manager names a window of its own that names itself; a stale property from one
  // that has gone names a window that no longer exists.
  XErrorTrap trap(display);
  const ::Window named = WindowProperty(display, DefaultRootWindow(display), check);
  const bool running = named != 0 && WindowProperty(display, named, check) == named;
  // Also false when any request under the trap raised an X error, such as reading a property of a
  // destroyed window.
  return running && !trap.Failed();
}

void CoverX11Screen(SDL_Window* window, const Rect& screen) {
  Display* display;
  ::Window x11Window;
  if (!X11Of(window, display, x11Window) || screen.w <= 0 || screen.h <= 0) return;
  {
    XErrorTrap trap(display);
    XMoveResizeWindow(display, x11Window, screen.x, screen.y, unsigned(screen.w),
                      unsigned(screen.h));
  }
  FocusX11Window(window);
}

void FocusX11Window(SDL_Window* window) {
  Display* display;
  ::Window x11Window;
  if (!X11Of(window, display, x11Window)) return;
  XErrorTrap trap(display);
  XRaiseWindow(display, x11Window);
  XSetInputFocus(display, x11Window, RevertToParent, CurrentTime);
}

}  // namespace ember::host
