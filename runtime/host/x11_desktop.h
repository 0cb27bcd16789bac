// What X11 desktops publish and do that SDL leaves to them: the scale the desktop asks of its
// programs, whether a window manager runs, and, where none runs, the placing and focusing of
// our window that a window manager would do.
#pragma once

#include "runtime/host/host.h"

struct SDL_Window;

namespace ember::host {

// The desktop's scale on the X display the environment names (GDK_SCALE, the resource
// database's Xft.dpi); 1 when the display says nothing or cannot be opened.
double X11DesktopScale();

// Whether a window manager runs on the window's display; false off X11.
bool X11WindowManagerRunning(SDL_Window* window);

// Covers `screen` (screen pixels) with the window, on top, with the keyboard focus: a
// full-screen window where no window manager places one.
void CoverX11Screen(SDL_Window* window, const Rect& screen);

// Gives the window the keyboard focus, as a window manager does for the window in front.
void FocusX11Window(SDL_Window* window);

}  // namespace ember::host
