// Program entry, the main window and its message pump, minimising, start-up and the two ways out.
#pragma once
#include <cstdint>
#include <string>

#include "base/program.h"

// The one window: 1 while it exists (the platform holds the window itself).
extern uint8_t MainWindow;
extern uint32_t RegisteredMessageId;
extern int32_t SavedImeStatus;
extern uint8_t GameRunning;
inline constexpr const char* kWindowClass = "Sorrel";

// The entry; returns the process's exit status: 0 when the player left (the Quit job, Cancel on the insert-disc
// box, No to going on without sound, or a second start that raised the first), 1 when the game could not start
// (no window, or a program folder on a CD drive).
int WinMain(const char* commandLine);
// 1 with the window made; 0 when it cannot be made or when it cannot be told whether another game runs (the
// start ends with the error status); -1 when another game claimed the window class first (it was raised, and
// this start ends).
int CreateMainWindow();
// Handles one message of the main window; returns what the window procedure answers.
intptr_t MainWindowProc(uint32_t message, uint32_t wparam);
void ReleaseStuckKeys();
bool RefuseCdStart();
void ParseCommandLine(const char* commandLine);
bool SoundStartup();
bool GameStartup();
void GameShutdown();
int32_t GetImeStatus();
// Installs the program's services for the lower layers (the way out, the pump, the minimised wait, the
// lost-surface check and restore, the retry screen), the battle hooks (app/battles.h) and the menus' hooks
// (app/menus.h); main does it first.
void InstallProgram();
void EnableIme(bool on);

// Window messages, as the window procedure receives them.
enum : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgActivateApp = 0x001C,
  kMsgNcActivate = 0x0086,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgDeviceChange = 0x0219,
};
