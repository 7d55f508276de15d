// The headless backend's control interface for tests: the same powers as a script file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/window.h"

namespace plat::headless {

// A fresh headless platform: empty queue and script, the clock at 1,000 ms, nothing traced.
void Reset();
// Loads a script (the text of a VYKRAN_SCRIPT file). Returns false and an explanation for a bad line.
bool LoadScript(const std::string& text, std::string* error);
// Queues message-box answers, taken in order.
void QueueAnswer(BoxAnswer answer);
// Forgets the boxes shown unanswered so far (the run ends after more than 100 in a row): for a harness that
// starts each input afresh in one process.
void ForgetUnansweredBoxes();
// Applies a script command now ("key alt+F4 down", "close", "mouse 10 20", ...).
bool Apply(const std::string& command, std::string* error);
// Moves the virtual clock on.
void AdvanceClock(uint32_t ms);
// The trace lines of this run (without the time stamps), also when no trace file is named: the last 50,000,
// so that a long run's memory stays bounded.
std::vector<std::string> TraceLines();
void ClearTrace();
// Also writes every trace line to stderr as "trace: LINE" (death tests read what a dying process showed).
void EchoTrace(bool on);
// Faults: the names of the fault table (platform/headless/faults.cpp; docs/headless.md lists it), as written
// there ("display-lock", "open:PATH", "write-after:N:PATH", ...). A name the table does not know, or an
// argument of the wrong form, is refused: false, nothing changes, and a line on stderr names the fault.
bool InjectFault(const std::string& name);
bool ClearFault(const std::string& name);
bool FaultSet(const std::string& name);
// The fault table as the rows of a Markdown table (its header first), as docs/headless.md shows it.
std::string FaultTableMarkdown();
// Presents counted so far (the display reports each one).
uint32_t Presents();
// The screen's pixel masks from now on (overrides the pixel faults until Reset).
void ChooseScreenMasks(const PixelMasks& masks);
// System-memory surfaces created from now on (until Reset) have rows width + pixels apart, as a display may
// give them; their lock reports that pitch. The primary is never padded.
void PadSurfaceRows(int pixels);
// The screen as last shown; false while there is no primary surface.
bool CaptureScreen(Picture* picture);
// The script's `snap PATH.png`: writes the screen as PNG; false while there is no primary surface.
bool SnapDisplay(const std::string& path);

// The audio output: from CaptureAudio(true) on, every frame the mixer produces (16-bit stereo at the device
// rate, interleaved) is kept; CaptureAudio(false) stops and empties the capture.
void CaptureAudio(bool on);
std::vector<int16_t> CapturedAudio();
// Writes the capture as a WAV file.
bool DumpCapturedAudio(const std::string& path);
// Every sound buffer reports itself lost (and stops) until it is restored.
void LoseSoundBuffers();

}  // namespace plat::headless
