// The host of the browser build: the page's canvas with a WebGL 2 context, its keyboard and
// mouse events, a dialog in the page for message boxes, the page's clock, and downloads for the
// files the program saves for its user. The program's blocking loops stay as written: each swap
// yields to the browser until its next frame (Asyncify), and so does a message box.
#pragma once

#include "runtime/host/host.h"

namespace ember::host {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;

  uint32_t Milliseconds() override;
  void PumpEvents() override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool VideoAvailable() override { return true; }

  bool OpenWindow(const char* titleUtf8, const Rect& outer) override;
  void CloseWindow() override;
  bool WindowOpen() const override { return open_; }
  void ShowWindow(bool visible) override;
  void SetWindowIcon(int width, int height, const uint32_t* argb) override {}
  Rect OuterRect() override { return client_; }
  Rect ClientRect() override { return client_; }
  void SetOuterRect(const Rect& outer) override;
  void SetFullscreen(bool fullscreen) override {}
  Rect DesktopBounds() override;
  int DesktopRefreshRate() override { return 60; }
  int DotsPerInch() override { return 96; }
  // A page cannot read the screen: screenshots show the program's last frame.
  bool CaptureScreen(const Rect& area, uint32_t* argb, int pitch) override { return false; }
  const char* ScreenCaptureSource() override { return nullptr; }

  bool CreateGLContext(GLDriver driver, std::string& description) override;
  void DestroyGLContext() override;
  void DrawableSize(int& width, int& height) override;
  void SwapBuffers() override;

  void SetMouseCaptured(bool captured) override;
  void SetSystemCursorVisible(bool visible) override;
  void FileSaved(const char* path) override;
  void Shutdown() override;

 private:
  bool open_ = false;
  bool shutDown_ = false;
  bool captured_ = false;
  // The canvas is the window: no frame, no position of its own on a desktop.
  Rect client_{0, 0, 1024, 768};
  intptr_t glContext_ = 0;
};

}  // namespace ember::host
