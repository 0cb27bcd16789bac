// The X11 side of an SDL window, for the few things SDL does not do, and a guard for Xlib's
// default error handler, which would end the process. Only the host's X11 files include this:
// Xlib's macros (None, Bool, Status...) collide with everything else.
#pragma once

#include <X11/Xlib.h>

struct SDL_Window;

namespace ember::host {

// The display and window of an SDL window on X11; false on any other video driver.
bool X11Of(SDL_Window* window, Display*& display, ::Window& x11Window);

// While it lives, X errors are counted instead of ending the process.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  // Waits for the server and tells whether any request since the trap was set failed.
  bool Failed();

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace ember::host
