// The headless backend's control interface for tests: the same powers as a script file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/window.h"

namespace plat::headless {

// A fresh headless platform: empty queue and script, the clock at 1,000 ms, nothing traced.
void Reset();
// Loads a script (the text of a VYKRAN_SCRIPT file). Returns false and an explanation for a bad line.
bool LoadScript(const std::string& text, std::string* error);
// Queues message-box answers, taken in order.
void QueueAnswer(BoxAnswer answer);
// Applies a script command now ("key alt+F4 down", "close", "mouse 10 20", ...).
bool Apply(const std::string& command, std::string* error);
// Moves the virtual clock on.
void AdvanceClock(uint32_t ms);
// Every trace line of this run (without the time stamps), also when no trace file is named.
std::vector<std::string> TraceLines();
void ClearTrace();
// Faults: "audio-device" (the sound device cannot open), "window" (the main window cannot be created),
// "open:PATH" (the file cannot be opened), "write:PATH" (writes to the file fail); see docs/headless.md.
void InjectFault(const std::string& name);
void ClearFault(const std::string& name);
bool FaultSet(const std::string& name);
// Presents counted so far (the display reports each one).
uint32_t Presents();

}  // namespace plat::headless
