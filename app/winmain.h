// Program entry, the main window and its message pump, minimising, start-up and the two ways out.
#pragma once
#include <cstdint>
#include <string>

#include "app/memory.h"

// The program's folder: the current directory and the base of every program-relative file name.
extern std::string ProgramFolder;
// The one window: 1 while it exists (the platform holds the window itself).
extern uint8_t MainWindow;
extern uint32_t RegisteredMessageId;
extern int32_t SavedImeStatus;
extern uint8_t GameRunning;
extern uint8_t WindowMinimised;
extern uint8_t ShutdownDone;
extern uint8_t SafeMode;
extern uint8_t SoundEnabled;
extern uint8_t DiscArrived;
extern MemBlock MapGridBlock[2];

inline constexpr uint32_t kMapGridBlockSize = 25600;
inline constexpr const char* kWindowClass = "Sorrel";
inline constexpr const char* kWindowTitle = "The Saga of Vykran";

// The entry: always returns 0.
int WinMain(const char* commandLine);
int CreateMainWindow();
// Handles one message of the main window; returns what the window procedure answers.
intptr_t MainWindowProc(uint32_t message, uint32_t wparam);
// 0 when the queue is empty, 2 when the quit message was taken.
int PumpMessages();
void WaitWhileMinimised();
void CheckLostSurfaces();
void RecoverSurfaces();
void ReleaseStuckKeys();
bool RefuseCdStart();
void ParseCommandLine(const char* commandLine);
bool SoundStartup();
bool GameStartup();
void GameShutdown();
[[noreturn]] void QuitProgram();
int32_t GetImeStatus();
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
