/*
 * Keeps one GL context for the process, tied to the current host and a driver. EnsureGLContext
 * creates it on demand and reuses it while both still match, handing back the cached description.
 * GraphicsAvailable tries the system driver and then the software one, and ReleaseGLContext drops
 * the context.
 */
#include "runtime/d3d9/gl_context.h"

#include "runtime/d3d9/gl.h"
#include "runtime/d3d9/gl_errors.h"

namespace ember::d3d9 {

namespace {
bool g_have = false;
host::GLDriver g_driver = host::GLDriver::System;
std::string g_description;
host::Host* g_host = nullptr;
}  // namespace

bool EnsureGLContext(host::GLDriver driver, std::string& description) {
  host::Host& h = host::Current();
  // A test may install a fresh host: a context of an earlier host is gone with it.
  if (g_have && g_host == &h && g_driver == driver) {
    description = g_description;
    return true;
  }
  // Cleared before the attempt, so a failed creation leaves no context reported as held.
  g_have = false;
  if (!h.WindowOpen()) {
    description = "no window";
    return false;
  }
  if (!h.CreateGLContext(driver, g_description)) {
    description = g_description;
    return false;
  }
  // The error watch is set up again for each newly created context, because debug output state
  // belongs to a context.
  WatchGLErrors();
  g_have = true;
  g_driver = driver;
  g_host = &h;
  description = g_description;
  return true;
}

bool GraphicsAvailable(std::string& why) {
  host::Host& h = host::Current();
  // The host has said why already.
  if (!h.VideoAvailable()) return false;
  // With no window yet no context can be tried, so a usable display is enough.
  if (!h.WindowOpen()) return true;
  std::string software;
  if (EnsureGLContext(host::GLDriver::System, why)) return true;
  // The software driver's message is discarded: on failure `why` keeps the system driver's reason,
  // with a prefix.
  if (EnsureGLContext(host::GLDriver::Software, software)) return true;
  why = "no OpenGL 3.3 core context: " + why;
  return false;
}

bool HaveGLContext() { return g_have && g_host == &host::Current(); }

void ReleaseGLContext() {
  // Only a context of the current host is destroyed, but the globals are reset in every case.
  if (HaveGLContext()) host::Current().DestroyGLContext();
  g_have = false;
  g_host = nullptr;
}

}  // namespace ember::d3d9
