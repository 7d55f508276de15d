#include "app/winmain.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/battles.h"
#include "app/jobs.h"
#include "app/menus.h"
#include "app/retry.h"
#include "app/settings.h"
#include "base/disc.h"
#include "base/files.h"
#include "base/program.h"
#include "base/rand.h"
#include "field/loading.h"
#include "gfx/blend.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "platform/dialog.h"
#include "platform/drives.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/window.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/music.h"
#include "ui/wallpaper.h"

uint8_t MainWindow = 0;
uint32_t RegisteredMessageId = 0;
int32_t SavedImeStatus = -1;
uint8_t GameRunning = 0;

namespace {

constexpr const char* kNoticeCaption = "ラノヴァからのお知らせ";

// Set once the normal way out (after the job loop) has begun: the pump then only reports the quit message.
bool g_leaving = false;
std::atomic<bool> g_quitting{false};
std::atomic<std::thread::id> g_quittingThread{};
// The status the process ends with: an error on any thread's way out makes it the error status.
std::atomic<int> g_exitStatus{kExitPlayerLeft};

}  // namespace

int32_t GetImeStatus() { return plat::InputMethodStatus(); }
void EnableIme(bool on) { plat::EnableInputMethod(on); }

void ParseCommandLine(const char* commandLine) {
  if (commandLine && *commandLine && std::strstr(commandLine, "/SAFE")) {
    SafeMode = 1;
    SoundEnabled = 0;
  }
}

bool RefuseCdStart() {
  char letter = plat::DriveOfPath(ProgramFolder);
  if (!letter) return false;
  int index = (letter | 0x20) - 'a';
  if (index < 0 || index >= 26 || Drives.types[index] != plat::kDriveCdrom) return false;
  plat::MessageBox(
      "ラノヴァはＣＤドライブ上\nからは起動できません。\nハードディスクにインストールして\nお楽しみください。",
      kNoticeCaption, plat::BoxButtons::Ok, plat::BoxIcon::None, plat::BoxOwner::None);
  return true;
}

int CreateMainWindow() {
  plat::ShowSystemCursor(false);
  RegisteredMessageId = plat::RegisterMessageName("Vykran");
  plat::WindowDesc desc{kWindowClass, kWindowTitle, true, true};
  if (!plat::CreateMainWindow(desc)) return 0;
  // The class is ours now: a second start finds it and raises this window instead. A game that claimed it
  // first while this one was starting is raised the same way, and this one ends. A start that cannot tell
  // whether another game runs ends with the error status and says why: a program of the user holds the class
  // but does not answer, or keeps the claim's lock (a start stopped in the middle of its claim). A claim that
  // fails with nobody holding the class is tried again (the holder may just have ended); only a class that
  // cannot be claimed at all (no socket can be made) leaves this game running without the check.
  bool claimed = false, lockHeld = false;
  for (int attempt = 0; attempt < 3 && !claimed; ++attempt) {
    claimed = plat::ClaimWindowClass(kWindowClass, &lockHeld);
    if (claimed) break;
    if (plat::RaiseRunningWindow(kWindowClass)) return -1;
    if (plat::WindowClassHeld(kWindowClass)) {
      plat::Trace("instance-held");
      std::fputs("Vykran: another game holds the single-instance socket but does not answer; this one ends\n",
                 stderr);
      return 0;
    }
  }
  if (!claimed && lockHeld) {
    plat::Trace("instance-lock-held");
    std::fputs(
        "Vykran: another program keeps the single-instance lock; whether a game runs cannot be told, so "
        "this one ends\n",
        stderr);
    return 0;
  }
  if (!claimed) {
    plat::Trace("instance-unguarded");
    std::fputs("Vykran: the single-instance socket cannot be made; this game runs without the check\n", stderr);
  }
  plat::ShowMainWindow();
  MainWindow = 1;
  AllocWorkBlock();
  return 1;
}

namespace {

void RestoreSurfaces() {
  if (ShutdownDone || !DisplayHasPrimary()) return;
  if (PrimarySurfaceLost() && !RestorePrimarySurface()) return;
  if (BackBufferLost() && !RestoreBackBuffer()) return;
  if (WindowMinimised && SavedImeStatus != -1) EnableIme(false);
  WindowMinimised = 0;
}

void NoteLostSurfaces() {
  if (PrimarySurfaceLost() || BackBufferLost()) {
    StopAllEffects();
    WindowMinimised = 1;
  }
}

}  // namespace

void ReleaseStuckKeys() {
  static const int kKeys[] = {plat::kKeyUp,      plat::kKeyRight,   plat::kKeyLeft,    plat::kKeyDown,
                              plat::kKeyNumpad8, plat::kKeyNumpad6, plat::kKeyNumpad4, plat::kKeyNumpad2};
  for (int key : kKeys) plat::ReleaseKey(key);
}

intptr_t MainWindowProc(uint32_t message, uint32_t wparam) {
  if (RegisteredMessageId != 0 && message == RegisteredMessageId) return 10000;
  switch (message) {
    case kMsgDestroy:
      plat::PostQuit();
      break;
    case kMsgPaint:
      RecoverSurfaces();
      break;
    case kMsgActivateApp:
      // Only the program's activation ends the minimised state: the deactivation that follows a focus loss
      // (another program became active) leaves the game stopped until it is shown again.
      if (wparam != 0) RecoverSurfaces();
      break;
    case kMsgNcActivate:
      if (wparam == 0 && GameRunning) {
        if (!WindowMinimised) plat::MinimiseMainWindow();
        WindowMinimised = 1;
        StopAllEffects();
      }
      break;
    case kMsgKeyDown:
      if (wparam == plat::kKeyNumLock) ReleaseStuckKeys();
      break;
    case kMsgDeviceChange:
      if (wparam == plat::kDeviceArrival) {
        DiscArrived = 1;
      } else if (wparam == plat::kDeviceRemoval) {
        DiscArrived = 0;
        if (CurrentBgmTrack != 255) StopBgm();
      }
      break;
    default:
      break;
  }
  return 0;
}

namespace {

uint32_t MessageOf(const plat::Event& e) {
  switch (e.type) {
    case plat::EventType::Destroy:
      return kMsgDestroy;
    case plat::EventType::Paint:
      return kMsgPaint;
    case plat::EventType::ActivateApp:
      return kMsgActivateApp;
    case plat::EventType::NcActivate:
      return kMsgNcActivate;
    case plat::EventType::KeyDown:
      return kMsgKeyDown;
    case plat::EventType::KeyUp:
      return kMsgKeyUp;
    case plat::EventType::SysKeyDown:
      return kMsgSysKeyDown;
    case plat::EventType::SysKeyUp:
      return kMsgSysKeyUp;
    case plat::EventType::DeviceChange:
      return kMsgDeviceChange;
    case plat::EventType::Close:
      return kMsgClose;
    case plat::EventType::Registered:
      return e.value;
    default:
      return 0;
  }
}

void Dispatch(const plat::Event& e) {
  uint32_t message = MessageOf(e);
  if (message == 0) return;
  MainWindowProc(message, e.value);
  if (message != RegisteredMessageId) plat::DefaultEventHandling(e);
}

int PumpMainWindow() {
  if (!plat::PeekEvent()) return 0;
  plat::Event e;
  while (plat::TakeEvent(&e)) {
    if (e.type == plat::EventType::Quit) {
      // The window is gone (closed from outside): leave in order rather than run on without a window. Closed
      // on a retry screen, the game leaves from the error that screen reports, as a right click there does.
      if (g_leaving) return 2;
      if (RetryScreenActive) QuitProgramWithError();
      QuitProgram();
    }
    if (e.type == plat::EventType::SysKeyDown || e.type == plat::EventType::SysKeyUp) {
      if (e.value == plat::kKeyTab || e.value == plat::kKeyEscape) {
        if (GameRunning) {
          StopAllEffects();
          WindowMinimised = 1;
          plat::MinimiseMainWindow();
        }
        Dispatch(e);
      } else if (e.value == plat::kKeyF4) {
        if (RetryScreenActive) QuitProgramWithError();
        QuitProgram();
      }
      continue;  // every other Alt key is swallowed
    }
    Dispatch(e);
  }
  return 0;
}

void WaitUntilShown() {
  while (WindowMinimised) {
    PumpMessages();
    plat::Sleep(10);
  }
}

}  // namespace

bool SoundStartup() {
  ClearEffectVoices();
  bool wasOn = SoundEnabled == 1;
  if (!StartDirectSound()) SoundEnabled = 0;
  if (wasOn && !SoundEnabled) {
    plat::ShowSystemCursor(true);
    plat::BoxAnswer answer = plat::MessageBox(
        "Wave演奏処理の初期化に失敗しました。\n他のアプリケーションでWaveデバイスが\n使用中の可能性があります。\n"
        "このまま続ける場合、BGMは演奏できません。\nよろしいですか？",
        "ヴォルネからのお知らせ", plat::BoxButtons::YesNo, plat::BoxIcon::None, plat::BoxOwner::ActiveWindow);
    plat::ShowSystemCursor(false);
    if (answer == plat::BoxAnswer::No) return false;
  }
  if (!SelectMusicDriver(0)) SoundEnabled = 0;
  return true;
}

bool GameStartup() {
  GameSrand(static_cast<uint32_t>(plat::WallSeconds()));
  DisplayInit(640, 480, 16);
  // The blitter tables match the display from the start: a blended draw before the first scene reset would
  // otherwise find them empty.
  InitBlendTables();
  InitMixerVolume();
  AllocMemBlock(&MapGridBlock[0], kMapGridBlockSize);
  AllocMemBlock(&MapGridBlock[1], kMapGridBlockSize);
  InputStartup(1);
  InitTextSystem();
  LoadSettings();
  GameRunning = 1;
  return true;
}

void GameShutdown() {
  InputShutdown();
  RestoreMixerVolume();
  DisplayShutdown();
  FreeMemBlock(&MapGridBlock[0]);
  FreeMemBlock(&MapGridBlock[1]);
  SaveSettings();
}

namespace {

void ShutdownGameOnce() {
  // A way out during a map load (a fatal error, a retry screen given up) finds the loading indicator still
  // drawing: it ends before anything it draws with is shut down.
  HaltLoadingIndicator();
  if (!ShutdownDone) {
    GameShutdown();
    ShutdownSound();
  }
  ShutdownDone = 1;
}

[[noreturn]] void ShutDownAndExit(int status) {
  if (status != kExitPlayerLeft) g_exitStatus = status;
  bool expected = false;
  if (!g_quitting.compare_exchange_strong(expected, true)) {
    // Already leaving: on the same thread (a fatal error inside the shutdown) end now; another thread waits
    // for the first to end the process.
    if (g_quittingThread.load() == std::this_thread::get_id()) plat::ExitProcess(g_exitStatus);
    plat::ParkThread();
  }
  g_quittingThread = std::this_thread::get_id();
  if (MovieOpen) CloseMovie();
  ShutdownGameOnce();
  plat::ExitProcess(g_exitStatus);
}

}  // namespace

void InstallProgram() {
  InstallProgramHooks({ShutDownAndExit, ShutdownGameOnce, PumpMainWindow, WaitUntilShown, NoteLostSurfaces,
                       RestoreSurfaces, ShowRetryScreen});
  InstallBattleHooks();
  InstallMenuHooks();
}

int WinMain(const char* commandLine) {
  if (plat::WindowClassRunning(kWindowClass)) {
    plat::RaiseRunningWindow(kWindowClass);
    return 0;
  }
  std::string path = plat::ProgramPath();
  size_t cut = path.rfind(plat::PathSeparator());
  ProgramFolder = cut == std::string::npos ? path : path.substr(0, cut);
  plat::SetCurrentDirectory(ProgramFolder);
  DiscLocator(&Drives, -1);
  if (RefuseCdStart()) return kExitError;
  while (DiscLocator(&Drives, -1) == -1) {
    plat::BoxAnswer answer =
        plat::MessageBox("ラノヴァのＣＤを入れてください。", kNoticeCaption, plat::BoxButtons::RetryCancel,
                         plat::BoxIcon::Stop, plat::BoxOwner::None);
    if (answer == plat::BoxAnswer::Cancel) return kExitPlayerLeft;
  }
  int window = CreateMainWindow();
  if (window < 0) return kExitPlayerLeft;  // another game claimed the class first and was raised
  if (window == 0) return kExitError;
  SavedImeStatus = GetImeStatus();
  if (SavedImeStatus != -1) EnableIme(false);
  ParseCommandLine(commandLine);
  AllocWallpaper();
  if (!SoundStartup()) return kExitPlayerLeft;  // the player chose not to go on without sound
  GameStartup();
  PumpMessages();
  RunJobs();
  g_leaving = true;
  GameShutdown();
  ShutdownDone = 1;
  if (SavedImeStatus != -1) EnableIme(SavedImeStatus != 0);
  ShutdownMovieEngine();
  PumpMessages();
  ShutdownSound();
  return kExitPlayerLeft;
}
