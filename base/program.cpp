#include "base/program.h"

#include <cstdio>

#include "platform/system.h"

std::string ProgramFolder;
uint8_t SoundEnabled = 1;
uint8_t SafeMode = 0;
uint8_t WindowMinimised = 0;
uint8_t ShutdownDone = 0;
uint8_t DiscArrived = 1;
MemBlock MapGridBlock[2];

JobId CurrentJob = kJobNone;
JobId NextJob = kJobNone;

void SetNextJob(JobId job) { NextJob = job; }

namespace {

// The stand-ins of a process that has no program around it.
void ExitWithoutProgram(int) {
  std::fputs("the program's way out is not installed: ending with status 1\n", stderr);
  plat::ExitProcess(1);
}
int NoMessages() { return 0; }
void Nothing() {}
bool GiveUp(const char*, const char*, const char*, const char*) { return false; }

// The order is that of ProgramHooks' members; several share a type, so a swap would still compile.
// No entry may be null, as the calls below don't test.
ProgramHooks g_hooks = {ExitWithoutProgram, Nothing, NoMessages, Nothing, Nothing, Nothing, GiveUp};

}  // namespace

void InstallProgramHooks(const ProgramHooks& hooks) {
  if (hooks.quit) g_hooks.quit = hooks.quit;
  if (hooks.shutdown) g_hooks.shutdown = hooks.shutdown;
  if (hooks.pumpMessages) g_hooks.pumpMessages = hooks.pumpMessages;
  if (hooks.waitWhileMinimised) g_hooks.waitWhileMinimised = hooks.waitWhileMinimised;
  if (hooks.checkLostSurfaces) g_hooks.checkLostSurfaces = hooks.checkLostSurfaces;
  if (hooks.recoverSurfaces) g_hooks.recoverSurfaces = hooks.recoverSurfaces;
  if (hooks.retryScreen) g_hooks.retryScreen = hooks.retryScreen;
}

void QuitProgram() {
  // Should the hook return, the next line still keeps the noreturn promise, but with status 1
  // instead of 0.
  g_hooks.quit(kExitPlayerLeft);
  plat::ExitProcess(kExitError);  // a way out that came back
}

void QuitProgramWithError() {
  g_hooks.quit(kExitError);
  plat::ExitProcess(kExitError);
}

void ShutdownGame() { g_hooks.shutdown(); }
int PumpMessages() { return g_hooks.pumpMessages(); }
void WaitWhileMinimised() { g_hooks.waitWhileMinimised(); }
void CheckLostSurfaces() { g_hooks.checkLostSurfaces(); }
void RecoverSurfaces() { g_hooks.recoverSurfaces(); }

bool RetryScreen(const char* line1, const char* line2, const char* line3, const char* line4) {
  return g_hooks.retryScreen(line1, line2, line3, line4);
}
