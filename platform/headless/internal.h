// Inside the headless backend: what its parts tell each other. The shared code (platform/common/) reaches the
// backend only through the hooks of plat::detail::Backend (backend.cpp); tests through control.h.
//
//   faults.cpp        the fault table (the one list of fault names) and the faults injected now
//   script.cpp        the script: its parser, its timeline and its commands, the queued message-box answers
//   clock.cpp         the virtual clock and its step (the audio output is mixed up to the new time, then the
//                     periodic timers due run)
//   audio_output.cpp  the virtual audio output and its capture
//   backend.cpp       the backend itself: start-up from the environment, the trace it keeps, the display, the
//                     window and message boxes, and the hooks
#pragma once
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/dialog.h"

namespace plat::headless {

// ---- faults.cpp ----

// Every fault of the table, in its order.
enum class Fault : uint8_t {
  AudioDevice,
  AudioBuffer,
  AudioMixer,
  Window,
  DisplayOpen,
  DisplayExclusive,
  DisplayPrimary,
  DisplayMode,
  DisplayMode640,
  DisplaySurface,
  DisplayLock,
  StillDrawing,
  SurfaceLost,
  Vblank,
  Pixels555,
  PixelsOther,
  Depth24,
  Open,
  Write,
  WriteAfter,
  Rename,
  MovieEngine,
  Count,
};
// True while a fault that takes no argument is injected.
bool Has(Fault fault);
// Takes a one-shot fault: true once after it was injected.
bool Take(Fault fault);
// Injects every fault of a comma-separated list (VYKRAN_FAULTS), or none when one of them is not in the table
// (false, `error`: the name and why it is refused).
bool InjectFaultList(const std::string& list, std::string* error);
// Empty when the table knows the fault as written (NAME, NAME:PATH, NAME:N:PATH), else why it does not
// ("unknown fault", "open wants open:PATH", ...).
std::string FaultProblem(const std::string& written);
// The table's faults as written, comma-separated ("audio-device, ..., open:PATH, ...").
std::string KnownFaults();
void ResetFaults();
// A fault "open:PATH", "write:PATH" or "rename:PATH" names the host path (PATH matches the end of the host
// path at a part boundary, ignoring case and the direction of slashes).
bool FileFault(detail::FileOp op, const std::string& hostPath);
// The byte count after which writes to the host file fail (a fault "write-after:N:PATH"); false when none names
// it.
bool FileWriteLimit(const std::string& hostPath, uint64_t* limit);

// ---- script.cpp ----

void ResetScript();
// Runs every script step that is due (by the clock or by the presents counted).
void RunDueSteps();
// Ends the run (exit code 124) once the script has run out and the idle limit has passed.
void CheckIdleLimit();
// A program's run without a script: it ends at the idle limit counted from now, as one whose script ran out.
void LimitRunWithoutScript();
// The next queued message-box answer; false when none is queued.
bool TakeAnswer(BoxAnswer* answer);

// ---- clock.cpp ----

uint32_t ClockNow();
// The clock at 1,000 ms, at the virtual pace.
void ResetClock();
// The clock follows real time (sleeping really sleeps) or moves on at once (the default).
void SetRealPace(bool real);
bool RealPace();
// Moves the clock on by ms, stopping at every periodic timer due on the way.
void PassTime(uint32_t ms);

// ---- audio_output.cpp ----

bool OpenAudioOutput(int rate, uint32_t* leadFrames);
void CloseAudioOutput();
// Mixes the virtual output up to the clock's time `now`.
void MixOutputUntil(uint32_t now);

}  // namespace plat::headless
