// Inside the platform layer: what each backend provides, and the state the backends share.
//
// The shared code never asks which backend runs: what differs is a hook of Backend. Besides the clock, sleeping,
// polling, the window, message boxes, the cursor and the display, a backend opens and closes the audio output
// (OpenAudioOutput, CloseAudioOutput), says whether periodic timers follow its clock (VirtualTimers), may refuse
// an operation (DisplayFault, AudioFault, FileFault for opens, writes and renames, FileWriteLimit,
// MovieEngineFault) and sees every trace line (Traced). The SDL backend answers "no fault"; the headless backend
// answers from its injected faults. platform/backends.cpp, the one file that names every backend, picks one at
// start-up.
//
// What a display backend adds: DisplayFault may refuse an operation with a result code; SetDisplayMode accepts or
// refuses a mode; ScreenMasks gives the screen's bit count and masks (5-6-5 or 5-5-5); ShowScreen is called, with
// the display's mutex held and from whichever thread drew, whenever the primary changed (a blit, fill or unlock),
// and its pixels are valid only during the call, so a backend copies them (SDL: into the staging copy its platform
// thread presents); WaitVerticalBlank waits or answers false (the caller goes on at once); CloseDisplay says the
// display was released. A backend reports a screen taken away (focus lost, minimised) with NoteSurfacesLost: every
// surface is then lost until the game restores it. CopyScreen gives a copy of the screen image (the headless
// capture).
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
// The audio operations a backend may refuse.
enum class AudioOp { OpenDevice, CreateBuffer, Mixer };
// The file operations a backend may refuse (on a host path).
enum class FileOp { Open, Write, Rename };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual BackendKind Kind() const = 0;
  virtual uint32_t Millis() = 0;
  // Seconds since the epoch (the game's random seed); the host's clock unless the backend keeps its own.
  virtual int64_t WallSeconds();
  virtual void Sleep(uint32_t ms) = 0;
  // Moves what the outside world has to say (the script, the window system) into the shared state.
  virtual void Poll() = 0;
  virtual bool CreateWindow(const WindowDesc& desc) = 0;
  virtual void DestroyWindow() = 0;
  virtual void Minimise() = 0;
  virtual void Show() = 0;
  virtual BoxAnswer MessageBox(const std::string& textUtf8, const std::string& captionUtf8, BoxButtons buttons,
                               BoxIcon icon) = 0;
  virtual void CursorMoved(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void CursorShown(bool shown) { (void)shown; }
  // The cursor is kept inside the picture rectangle (right and bottom exclusive), or freed (on false).
  virtual void CursorClipped(bool on, int left, int top, int right, int bottom) {
    (void)on;
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
  }

  // The display. Surfaces, their pixels and their locks live in common code (platform/common/display.cpp);
  // a backend sets the mode, tells the screen's pixel masks, shows the screen image and may report surfaces
  // lost (NoteSurfacesLost).
  // A result code with which to refuse the operation now (0: go ahead). Called before each operation.
  virtual int32_t DisplayFault(DisplayOp op) {
    (void)op;
    return kDisplayOk;
  }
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

  // The audio output. Sound buffers and the mixer live in common code (platform/common/audio.cpp); a backend
  // opens the output that pulls the device's 16-bit stereo frames from the mixer (MixAudio) and may refuse
  // an operation.
  // True to refuse the operation now (the device does not open, no buffer is created, there is no mixer).
  virtual bool AudioFault(AudioOp op) {
    (void)op;
    return false;
  }
  // Opens the output at `rate` frames a second; `leadFrames` receives the frames it takes at a time (how far
  // the write cursor leads the play cursor). False when no output can be opened.
  virtual bool OpenAudioOutput(int rate, uint32_t* leadFrames) = 0;
  // Stops the output opened last; the mixer is not called again from it.
  virtual void CloseAudioOutput() = 0;
  // True when periodic timers run on the thread whose sleep carries the backend's clock past their moments
  // (a virtual clock), false when each runs on a thread of its own.
  virtual bool VirtualTimers() { return false; }

  // Files (platform/common/files.cpp) and movies (platform/common/movie.cpp): true to refuse an operation on
  // the host file now.
  virtual bool FileFault(FileOp op, const std::string& hostPath) {
    (void)op;
    (void)hostPath;
    return false;
  }
  // The bytes after which writes to the host file, opened now, fail; false when there is no limit.
  virtual bool FileWriteLimit(const std::string& hostPath, uint64_t* limit) {
    (void)hostPath;
    (void)limit;
    return false;
  }
  // True when movies cannot be played at all (MovieEngineReady answers false).
  virtual bool MovieEngineFault() { return false; }

  // Every trace line (without its time stamp), as it is written: a backend may keep or show them.
  virtual void Traced(const std::string& line) { (void)line; }

  // The backend was installed by the program's own start-up (Startup), not by a test (StartupWith).
  virtual void ProgramStarted() {}
};

// The backend of a process that uses the layer before any start-up, and of a start whose display cannot open.
inline constexpr BackendKind kFallbackBackend = BackendKind::Headless;

Backend& Current();
bool Installed();
// Which backends there are (platform/backends.cpp): the kind VYKRAN_PLATFORM and the display ask for (with
// neither, the process ends with status 1 and one line on stderr), and a new backend of a kind. When that one
// cannot start, the fallback backend stands in if `mayFallBack`; else the process ends with status 1.
BackendKind BackendAskedFor();
std::unique_ptr<Backend> MakeBackend(BackendKind kind, bool mayFallBack);
std::unique_ptr<Backend> MakeHeadlessBackend();
// Null when this build has no SDL backend or no display can be opened (one line on stderr says why).
std::unique_ptr<Backend> MakeSdlBackend();

// Shared state that backends feed.
void SetKeyState(int key, bool down);
// The same at a moment of the backend's own event clock (the time the window system stamped on the event, so a
// press's length does not depend on when it was handled); SetKeyState takes Millis().
void SetKeyStateAt(int key, bool down, uint32_t whenMs);
void SetCursorState(int x, int y);
void NoteWindowMinimised(bool minimised);
// Applies a raise request from another instance (main thread, from Poll).
void ApplyPendingRaise();
// Marks every display surface lost (the screen was taken away: focus lost, minimised, a fault).
void NoteSurfacesLost();
// Marks every sound buffer lost (and stopped) until it is restored.
void NoteSoundBuffersLost();
// A copy of the screen image as last shown; false while there is no primary surface.
bool CopyScreen(std::vector<uint16_t>* pixels, int* width, int* height, PixelMasks* masks);
// The trace line of an answered message box (line breaks of the text as \n; `note` follows the answer, then
// the icon, when the box has one).
void TraceMessageBox(const std::string& caption, const std::string& text, BoxIcon icon, BoxAnswer answer,
                     const char* note);
// Called by ExitProcess before the process ends.
void RunExitHooks();
// In a child the process forked without a new program (a window-system dialog of the SDL backend's): closes
// the child's copy of the single-instance socket, so that only the game itself holds it and a next start
// finds it free once the game has ended, whatever became of the child.
void CloseInstanceSocketInChild();

// Virtual time (a backend whose VirtualTimers() is true): the milliseconds from `now` to the next periodic
// timer due within `limit` (limit when none is), and the timers due at the clock's time, run in order. The
// backend's clock step mixes its audio output up to the new time, then runs the timers due.
uint32_t MillisToNextTimer(uint32_t now, uint32_t limit);
// A periodic timer on the virtual clock or on a thread of its own (StartPeriodicTimer asks the backend).
uint32_t StartTimer(uint32_t periodMs, void (*fn)(void*), void* arg, bool virtualClock);
void RunDueTimers();
void StopAllTimers();
// The audio device at the end of the process: the capture is written, the output stopped.
void CloseAudioAtExit();

// Tests: from now on the audio device opens the SDL output and periodic timers run on threads, also under the
// headless backend (the streamer then runs in real time, as on a desktop). The headless backend reads it in
// its OpenAudioOutput and VirtualTimers.
void ForceRealAudio(bool on);
bool RealAudioForced();

// The SDL audio output: one callback that mixes every playing buffer (MixAudio). `leadFrames` receives the
// frames one callback takes. False when no device can be opened, or only SDL's dummy driver (which makes no
// sound).
bool OpenSdlAudio(int rate, int channels, uint32_t* leadFrames);
void CloseSdlAudio();

}  // namespace plat::detail
