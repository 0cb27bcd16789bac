/*
 * Connects SDL windows to Xlib. X11Of reads the display and window from SDL's window-manager info.
 * XErrorTrap installs a handler that only counts errors in a counter shared by the whole file, and
 * syncs with the server on construction, in Failed and on destruction, so errors are counted only
 * within the trap's lifetime.
 */
#include "runtime/host/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace ember::host {

namespace {

int g_xErrors = 0;

int CountXError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

}  // namespace

bool X11Of(SDL_Window* window, Display*& display, ::Window& x11Window) {
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  x11Window = info.info.x11.window;
  return true;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  // Syncing before resetting the count sends errors from earlier requests to the previous handler
  // instead of this trap.
  XSync(display_, False);
  g_xErrors = 0;
  previous_ = XSetErrorHandler(CountXError);
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool XErrorTrap::Failed() {
  XSync(display_, False);
  return g_xErrors != 0;
}

}  // namespace ember::host
