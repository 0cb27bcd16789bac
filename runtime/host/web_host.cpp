#include "runtime/host/web_host.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

// The page's side, in web_host.js.
extern "C" {
void ember_web_start(int width, int height);
int ember_web_next_event(int* fields);
int ember_web_message_box(const char* title, const char* text, int yesNo, int error);
void ember_web_wait_frame();
void ember_web_set_canvas_size(int width, int height);
void ember_web_show_canvas(int visible);
void ember_web_capture_pointer(int captured);
void ember_web_cursor_visible(int visible);
void ember_web_offer_file(const char* path);
void ember_web_shutdown();
}

namespace ember::host {

namespace {
// The fields ember_web_next_event fills, in this order.
enum Field { kType, kScancode, kRepeat, kDx, kDy, kX, kY, kButton, kFieldCount };
}  // namespace

WebHost::WebHost() = default;

WebHost::~WebHost() { Shutdown(); }

uint32_t WebHost::Milliseconds() {
  // The page's monotonic clock, truncated to 32 bits like timeGetTime.
  return uint32_t(uint64_t(emscripten_get_now()));
}

void WebHost::PumpEvents() {
  if (shutDown_) return;
  // The page queues its events while the program runs or sleeps; they are read here, so no
  // event handler ever calls into the program while it is suspended.
  int fields[kFieldCount];
  while (ember_web_next_event(fields)) {
    Event out;
    out.type = EventType(fields[kType]);
    out.scancode = fields[kScancode];
    out.repeat = fields[kRepeat] != 0;
    out.dx = fields[kDx];
    out.dy = fields[kDy];
    out.x = fields[kX];
    out.y = fields[kY];
    out.button = fields[kButton];
    Deliver(out);
  }
}

int WebHost::ShowMessageBox(const MessageBoxRequest& request) {
  const bool yesNo = request.buttons == MessageBoxButtons::YesNo;
  const int chosen = ember_web_message_box(request.titleUtf8, request.textUtf8, yesNo ? 1 : 0,
                                           request.icon == MessageBoxIcon::Error ? 1 : 0);
  // The answer is a button's index; anything else (a page being left) answers as Escape would.
  if (chosen < 0 || chosen > (yesNo ? 1 : 0)) return yesNo ? 1 : 0;
  return chosen;
}

bool WebHost::OpenWindow(const char* titleUtf8, const Rect& outer) {
  if (shutDown_) return false;
  if (!open_) ember_web_start(outer.w, outer.h);
  open_ = true;
  SetOuterRect(outer);
  return true;
}

void WebHost::CloseWindow() {
  DestroyGLContext();
  if (open_) ember_web_show_canvas(0);
  open_ = false;
}

void WebHost::ShowWindow(bool visible) {
  if (open_) ember_web_show_canvas(visible ? 1 : 0);
}

void WebHost::SetOuterRect(const Rect& outer) {
  if (!open_ || outer.w <= 0 || outer.h <= 0) return;
  client_ = Rect{0, 0, outer.w, outer.h};
  ember_web_set_canvas_size(outer.w, outer.h);
}

Rect WebHost::DesktopBounds() {
  // The page's desktop is the canvas: full screen and windowed show the same picture.
  return Rect{0, 0, client_.w, client_.h};
}

bool WebHost::CreateGLContext(GLDriver driver, std::string& description) {
  if (!open_) return false;
  if (glContext_) DestroyGLContext();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The back buffer is the runtime's own framebuffer; the canvas only shows it.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.enableExtensionsByDefault = EM_TRUE;
  glContext_ = emscripten_webgl_create_context("#canvas", &attributes);
  if (glContext_ <= 0) {
    glContext_ = 0;
    description = "no WebGL 2 context on the page's canvas";
    return false;
  }
  emscripten_webgl_make_context_current(glContext_);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  char line[512];
  std::snprintf(line, sizeof line, "video driver browser, GL renderer %s, GL version %s",
                renderer ? renderer : "?", version ? version : "?");
  description = line;
  return true;
}

void WebHost::DestroyGLContext() {
  if (glContext_) emscripten_webgl_destroy_context(glContext_);
  glContext_ = 0;
}

void WebHost::DrawableSize(int& width, int& height) {
  width = height = 0;
  if (open_) emscripten_get_canvas_element_size("#canvas", &width, &height);
}

void WebHost::SwapBuffers() {
  // The browser shows the canvas once control goes back to it: the program sleeps until the
  // page's next frame, so its loops stay as written.
  if (glContext_) ember_web_wait_frame();
}

void WebHost::SetMouseCaptured(bool captured) {
  if (shutDown_ || captured == captured_) return;
  captured_ = captured;
  ember_web_capture_pointer(captured ? 1 : 0);
}

void WebHost::SetSystemCursorVisible(bool visible) {
  if (!shutDown_) ember_web_cursor_visible(visible ? 1 : 0);
}

void WebHost::FileSaved(const char* path) {
  if (!shutDown_ && path) ember_web_offer_file(path);
}

void WebHost::Shutdown() {
  if (shutDown_) return;
  DestroyGLContext();
  captured_ = false;
  shutDown_ = true;
  ember_web_shutdown();
}

Host* MakeDefaultHost() { return new WebHost(); }

}  // namespace ember::host
