// What every layer of the game shares with the program that runs it.
//
// The program's state that lower layers read: its folder, the sound switch, the "/SAFE" flag, the minimised
// state every frame loop waits on, the end of the shutdown, the disc's arrival, the map grid blocks, and which
// job runs next.
//
// The program's services that lower layers call but only the program can carry out: the way out, the
// shutdown, the message pump, the wait while minimised, the lost-surface check and restore, and the retry screen.
// The program installs them once at start-up (InstallProgramHooks); the calls below go through them. Before that
// (a tool that never installs them), either way out ends the process with status 1, the retry screen gives up,
// and the others do nothing.
//
// QuitProgram runs its shutdown once: the first caller runs it; the same thread calling again (a fatal error
// inside the shutdown) ends at once; any other thread parks until the process ends. A quit message from the queue
// (the window was closed from outside) runs QuitProgram from the pump, except during the normal way out after the
// job loop, when the pump reports it as 2. Errors take QuitProgramWithError, which runs the same shutdown; an
// error on any thread while the way out runs makes the status 1.
//
// The minimised state (a focus loss, Alt+Tab or Alt+Esc, a lost surface) stops every frame loop in
// WaitWhileMinimised. It ends only when the window is painted or the program is activated again (ActivateApp 1)
// and both surfaces could be restored; the ActivateApp 0 that follows a focus loss leaves it as it is, so no frame
// is presented until the window is back.
#pragma once
#include <cstdint>
#include <string>

#include "base/memory.h"

// The program's folder: the current directory and the base of every program-relative file name.
extern std::string ProgramFolder;
// 0 turns every sound, music and movie entry into a no-op.
extern uint8_t SoundEnabled;
// "/SAFE" was on the command line.
extern uint8_t SafeMode;
// 1 while the game has given up the screen; every frame loop waits until it is 0 again.
extern uint8_t WindowMinimised;
// 1 once the shutdown has run.
extern uint8_t ShutdownDone;
// 0 after the disc was removed, 1 after one arrived.
extern uint8_t DiscArrived;

// The main window's title, also the caption of the fatal box.
inline constexpr const char* kWindowTitle = "The Saga of Vykran";

// The two map grid blocks, allocated at start-up.
inline constexpr uint32_t kMapGridBlockSize = 25600;
extern MemBlock MapGridBlock[2];

// The job loop's jobs: one (title, field, ending, game over, staff roll) runs at a time.
enum JobId : uint32_t {
  kJobNone = 0,
  kJobQuit = 1,
  kJobField = 2,
  kJobTitle = 3,
  kJobEnding = 4,
  kJobGameOver = 5,
  kJobStaffRoll = 6,
  kJobStaffRollB = 7,
};
extern JobId CurrentJob;
extern JobId NextJob;
// The job that starts when the current one returns.
void SetNextJob(JobId job);

// ---- the program's services ----

// The process's exit status: 0 when the player chose to leave, 1 after an error the game cannot go on from.
inline constexpr int kExitPlayerLeft = 0;
inline constexpr int kExitError = 1;

struct ProgramHooks {
  void (*quit)(int status);  // shuts down and ends the process with the status; never returns
  void (*shutdown)();
  int (*pumpMessages)();
  void (*waitWhileMinimised)();
  void (*checkLostSurfaces)();
  void (*recoverSurfaces)();
  bool (*retryScreen)(const char* line1, const char* line2, const char* line3, const char* line4);
};
// Installs the program's services; a null member keeps its stand-in.
void InstallProgramHooks(const ProgramHooks& hooks);

// The orderly way out the player chose (Alt+F4, the window closed): shuts the game down once and ends the
// process with status 0.
[[noreturn]] void QuitProgram();
// The same way out after an error (a fatal error, memory that ran out, a retry screen given up): the process
// ends with status 1.
[[noreturn]] void QuitProgramWithError();
// Runs the game's shutdown once (the settings saved, the display, input and sound released) and marks it
// done, without ending the process.
void ShutdownGame();
// Handles the waiting messages of the main window: 0 when the queue is empty, 2 when the quit message was
// taken during the normal way out.
int PumpMessages();
// Pumps messages until the game is active again with its surfaces restored.
void WaitWhileMinimised();
// A lost primary or back buffer stops the effects and minimises the game.
void CheckLostSurfaces();
// Restores lost surfaces; when both are back the game is no longer minimised.
void RecoverSurfaces();
// The retry screen: four lines over the darkened screen; true for a left click (retry), false for a right
// click (give up).
bool RetryScreen(const char* line1, const char* line2, const char* line3, const char* line4);
