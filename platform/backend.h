// Inside the platform layer: what each backend provides, and the state the backends share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/window.h"

namespace plat::detail {

// The display operations a backend may refuse (fault injection in the headless backend).
enum class DisplayOp { Open, TakeScreen, CreatePrimary, CreateSurface, Lock, Blit, Fill, Check };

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

  // The display. Surfaces, their pixels and their locks live in common code (platform/common/display.cpp);
  // a backend sets the mode, tells the screen's pixel masks, shows the screen image and may report surfaces
  // lost (NoteSurfacesLost).
  // A result code with which to refuse the operation now (0: go ahead). Called before each operation.
  virtual int32_t DisplayFault(DisplayOp op) { (void)op; return kDisplayOk; }
  virtual bool SetDisplayMode(int width, int height, int bits) = 0;
  virtual PixelMasks ScreenMasks() = 0;
  // Extra pixels at the end of every row of a new system-memory surface (the pitch its lock reports).
  virtual int SurfaceRowPadding() { return 0; }
  // The primary changed: show the whole screen image (width x height, rows width pixels apart, in the masks'
  // layout). Called with the display's lock held, from any thread; the pixels stay valid only during the call.
  virtual void ShowScreen(const uint16_t* pixels, int width, int height, const PixelMasks& masks) = 0;
  // False when the wait is not supported (the caller then goes on at once).
  virtual bool WaitVerticalBlank() { return true; }
  virtual void CloseDisplay() {}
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
// Marks every display surface lost (the screen was taken away: focus lost, minimised, a fault).
void NoteSurfacesLost();
// A copy of the screen image as last shown; false while there is no primary surface.
bool CopyScreen(std::vector<uint16_t>* pixels, int* width, int* height, PixelMasks* masks);
// The trace line of an answered message box (line breaks of the text as \n; `note` follows the answer).
void TraceMessageBox(const std::string& caption, const std::string& text, BoxAnswer answer, const char* note);
// Called by ExitProcess before the process ends.
void RunExitHooks();

// Virtual time (headless): the milliseconds from `now` to the next periodic timer due within `limit`
// (limit when none is), and what happens when the clock has reached `now`: the audio output is mixed up to
// it, then the timers due run.
uint32_t MillisToNextTimer(uint32_t now, uint32_t limit);
// A periodic timer on the virtual clock or on a thread of its own (StartPeriodicTimer picks by the backend).
uint32_t StartTimer(uint32_t periodMs, void (*fn)(void*), void* arg, bool virtualClock);
void VirtualTimePassed(uint32_t now);
void RunDueTimers();
void StopAllTimers();
void MixAudioUntil(uint32_t now);
// The audio device at the end of the process: the capture is written, the output stopped.
void CloseAudioAtExit();

// Tests: from now on the audio device opens the SDL output and periodic timers run on threads, also under the
// headless backend (the streamer then runs in real time, as on a desktop).
void ForceRealAudio(bool on);
bool RealAudioForced();

// The SDL audio output: one callback that mixes every playing buffer (MixAudio). `leadFrames` receives the
// frames one callback takes. False when neither a device nor SDL's dummy driver can be opened.
bool OpenSdlAudio(int rate, int channels, uint32_t* leadFrames);
void CloseSdlAudio();

}  // namespace plat::detail
