// Inside the platform layer: what each backend provides, and the state the backends share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"

namespace plat::detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual BackendKind Kind() const = 0;
  virtual uint32_t Millis() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Moves what the outside world has to say (the script, the window system) into the shared state.
  virtual void Poll() = 0;
  virtual bool CreateWindow(const WindowDesc& desc) = 0;
  virtual void DestroyWindow() = 0;
  virtual void Minimise() = 0;
  virtual void Show() = 0;
  virtual BoxAnswer MessageBox(const std::string& textUtf8, const std::string& captionUtf8, BoxButtons buttons,
                               BoxIcon icon) = 0;
  virtual void CursorMoved(int x, int y) { (void)x; (void)y; }
  virtual void CursorShown(bool shown) { (void)shown; }
  // The cursor is kept inside the picture rectangle (right and bottom exclusive), or freed (on false).
  virtual void CursorClipped(bool on, int left, int top, int right, int bottom) {
    (void)on; (void)left; (void)top; (void)right; (void)bottom;
  }
  // The screen's pixel layout: true for 5-6-5, false for 5-5-5.
  virtual bool ScreenIs565() { return true; }
  // Shows a 640 x 480 picture of 16-bit pixels (rows `pitch` pixels apart) in the given layout, as it stands,
  // until the next one. Any thread may call it; the pixels are copied before it returns.
  virtual void ShowScreen(const uint16_t* pixels, int pitch, bool is565) {
    (void)pixels; (void)pitch; (void)is565;
  }
};

Backend& Current();
bool Installed();
std::unique_ptr<Backend> MakeHeadlessBackend();
// Null when this build has no SDL backend or no display can be opened.
std::unique_ptr<Backend> MakeSdlBackend();

// Shared state that backends feed.
void SetKeyState(int key, bool down);
void SetCursorState(int x, int y);
void NoteWindowMinimised(bool minimised);
// Applies a raise request from another instance (main thread, from Poll).
void ApplyPendingRaise();
// Called by ExitProcess before the process ends.
void RunExitHooks();

}  // namespace plat::detail
