/*
 * Drives the program's start, its window messages and its ways out on the headless platform.
 * Input, focus changes and box answers are queued as commands or events, PumpMessages or
 * MainWindowProc handles them, and the tests read the outcome from globals such as WindowMinimised
 * and from the trace. SetUp puts those globals into the state of a running game with its window
 * and display open. Tests that end the program run their body under a trace-of-exit helper and
 * call SetUp again inside it.
 */
#include "app/winmain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tests/support/support.h"

namespace {

class WinMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    // The globals keep what the test before left in them, so each one used here is set explicitly.
    GameRunning = 1;
    WindowMinimised = 0;
    ShutdownDone = 0;
    SafeMode = 0;
    SoundEnabled = 1;
    DiscArrived = 1;
    plat::WindowDesc desc{kWindowClass, kWindowTitle, true, true};
    plat::CreateMainWindow(desc);
    DisplayInit(640, 480, 16);
    // Cleared last, so that creating the window and the display leaves no lines in the trace a
    // test searches.
    plat::headless::ClearTrace();
  }
};

// The switch is found anywhere in the line, even inside a word, but only in capitals. A null line
// counts as one without the switch. Safe mode also turns the sound off.
TEST_F(WinMainTest, SafeSwitch) {
  struct Case {
    const char* line;
    bool safe;
  } cases[] = {{"/SAFE", true},  {"-x /SAFE -y", true}, {"x/SAFEy", true}, {"/safe", false},
               {"/Safe", false}, {"", false},           {nullptr, false},  {"/SAF", false}};
  for (const Case& c : cases) {
    // Both are reset because a line without the switch is expected to leave them as they were.
    SafeMode = 0;
    SoundEnabled = 1;
    ParseCommandLine(c.line);
    EXPECT_EQ(SafeMode, c.safe ? 1 : 0) << (c.line ? c.line : "(null)");
    EXPECT_EQ(SoundEnabled, c.safe ? 0 : 1);
  }
}

// A sound device that makes no sound (SDL's dummy driver) is a device that failed: the game asks whether to go
// on without sound, and No ends the start. SDL's disk driver stands for a device that plays.
TEST_F(WinMainTest, ASoundDeviceThatMakesNoSoundAsksWhetherToGoOn) {
  // The doubled backslashes are meant: the trace writes a line break in a box as a backslash and
  // an n, and ends the line with the answer given.
  const std::string box = plat::Cp932ToUtf8(
      "msgbox ヴォルネからのお知らせ | Wave演奏処理の初期化に失敗しました。\\n他のアプリケーションでWaveデバイスが"
      "\\n使用中の可能性があります。\\nこのまま続ける場合、BGMは演奏できません。\\nよろしいですか？ -> no");
  struct Case {
    const char* driver;
    bool asked;
  };
  std::string out = vyktest::MakeTempDir("nosound") + "/device.raw";
  for (const Case& c : {Case{"dummy", true}, Case{"disk", false}}) {
    // The environment has to be set before the platform starts and SoundStartup opens the device,
    // as that is when SDL looks up its driver.
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    plat::detail::ForceRealAudio(true);
    plat::StartupWith(plat::BackendKind::Headless);
    SoundEnabled = 1;
    // Queued before SoundStartup, which puts the question itself and returns false on No. The disk
    // driver's device works, so there nothing is asked.
    plat::headless::QueueAnswer(plat::BoxAnswer::No);
    EXPECT_EQ(SoundStartup(), !c.asked) << c.driver;
    std::vector<std::string> lines = plat::headless::TraceLines();
    EXPECT_EQ(vyktest::FindLine(lines, "audio-device-failed") >= 0, c.asked) << c.driver;
    EXPECT_EQ(vyktest::FindLine(lines, "audio-device 22050 16 2") >= 0, !c.asked) << c.driver;
    EXPECT_EQ(vyktest::FindLine(lines, box) >= 0, c.asked) << c.driver;
    EXPECT_EQ(SoundEnabled, c.asked ? 0 : 1) << c.driver;
    plat::detail::ForceRealAudio(false);
    plat::StartupWith(plat::BackendKind::Headless);  // closes the device and the music timer
  }
  // The environment belongs to the whole process, so later tests must not inherit these drivers.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(WinMainTest, AltKeysMinimiseOrAreSwallowed) {
  struct Case {
    const char* command;
    bool running;
    bool minimises;
  } cases[] = {
      {"key alt+TAB down", true, true},     {"key alt+ESCAPE down", true, true},
      {"key alt+TAB up", true, true},       {"key alt+TAB down", false, false},
      {"key alt+RETURN down", true, false}, {"key alt+SPACE down", true, false},
      {"key alt+A down", true, false},      {"key ESCAPE down", true, false},
  };
  // Alt with TAB or ESCAPE minimises on key down as well as key up, but only while the game runs.
  // The other Alt keys and a plain ESCAPE leave the window shown.
  for (const Case& c : cases) {
    GameRunning = c.running;
    WindowMinimised = 0;
    // Undoes the minimising of the case before. The trace is cleared after this, so only the
    // tested key can add a "minimise" line.
    plat::ShowMainWindow();
    plat::headless::ClearTrace();
    ASSERT_TRUE(plat::headless::Apply(c.command, nullptr)) << c.command;
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(WindowMinimised, c.minimises ? 1 : 0) << c.command;
    EXPECT_EQ(vyktest::FindLine(plat::headless::TraceLines(), "minimise") >= 0, c.minimises) << c.command;
  }
}

TEST_F(WinMainTest, FocusLossMinimisesOnlyOnceTheGameRuns) {
  GameRunning = 0;
  plat::PostEvent(plat::Event{plat::EventType::NcActivate, 0});
  PumpMessages();
  EXPECT_EQ(WindowMinimised, 0);
  GameRunning = 1;
  plat::PostEvent(plat::Event{plat::EventType::NcActivate, 0});
  PumpMessages();
  EXPECT_EQ(WindowMinimised, 1);
  // Shown again and painted: the surfaces are restored and the game goes on.
  plat::headless::Apply("focus gained", nullptr);
  // This waits until something ends the minimised state, so the focus gain has to be queued before
  // the call.
  WaitWhileMinimised();
  EXPECT_EQ(WindowMinimised, 0);
}

// A focus loss the window got over before the game read it (given back by the window manager, or activated
// again) gives up nothing: the window stays shown, and the trace says no more than the window system did.
TEST_F(WinMainTest, AFocusLossTheWindowGotOverBeforeTheGameReadItGivesUpNothing) {
  struct Case {
    const char* back;
    std::vector<std::string> trace;  // the minimise and restore lines, in order
  } cases[] = {
      {"focus gained", {}},
      {"the window manager's restore", {"minimise", "restore"}},
  };
  for (const Case& c : cases) {
    WindowMinimised = 0;
    plat::headless::ClearTrace();
    // The label also picks the route. The second one is no command that Apply could run, so that
    // case reports the window manager's steps by hand.
    const bool byWm = std::string(c.back) != "focus gained";
    if (byWm) plat::detail::NoteWindowMinimised(true);  // iconified by the window manager
    ASSERT_TRUE(plat::headless::Apply("focus lost", nullptr));
    if (byWm) {
      plat::detail::NoteWindowMinimised(false);  // de-iconified, and drawn again
      plat::PostEvent(plat::Event{plat::EventType::Paint});
    } else {
      ASSERT_TRUE(plat::headless::Apply(c.back, nullptr));
    }
    // The loss and the return are both queued by now. When the pump reaches the loss, the window
    // is already back, and that must keep the game from minimising it.
    PumpMessages();
    EXPECT_FALSE(plat::MainWindowMinimised()) << c.back;
    EXPECT_EQ(WindowMinimised, 0) << c.back;  // the game goes on
    std::vector<std::string> seen;
    for (const std::string& line : plat::headless::TraceLines()) {
      if (line == "minimise" || line == "restore") seen.push_back(line);
    }
    EXPECT_EQ(seen, c.trace) << c.back;
    // Once the game has read the return, a focus loss gives up the screen again.
    ASSERT_TRUE(plat::headless::Apply("focus lost", nullptr));
    PumpMessages();
    EXPECT_TRUE(plat::MainWindowMinimised()) << c.back;
    EXPECT_EQ(WindowMinimised, 1) << c.back;
    // The check above left the window minimised; the next case needs it shown.
    plat::ShowMainWindow();
  }
}

// An activation counts only as the program's, kMsgActivateApp with 1. The window's own
// kMsgNcActivate leaves the state alone, even when it reports a gain.
TEST_F(WinMainTest, OnlyAPaintOrAnActivationEndsTheMinimisedState) {
  struct Case {
    const char* what;
    uint32_t message, wparam;
    bool leaves;
  } cases[] = {
      {"another program became active", kMsgActivateApp, 0, false},
      {"the window lost activation", kMsgNcActivate, 0, false},
      {"the window gained activation", kMsgNcActivate, 1, false},
      {"the program became active", kMsgActivateApp, 1, true},
      {"the window was painted", kMsgPaint, 0, true},
  };
  for (const Case& c : cases) {
    WindowMinimised = 1;
    MainWindowProc(c.message, c.wparam);
    EXPECT_EQ(WindowMinimised, c.leaves ? 0 : 1) << c.what;
  }
  // Both messages of a focus loss, through the pump: the game stays stopped.
  WindowMinimised = 0;
  // A focus loss sends two messages, and the second must not end the state that the first one
  // began.
  ASSERT_TRUE(plat::headless::Apply("focus lost", nullptr));
  PumpMessages();
  EXPECT_EQ(WindowMinimised, 1);
}

TEST_F(WinMainTest, NumLockReleasesTheDirections) {
  const int held[] = {plat::kKeyUp,      plat::kKeyRight,   plat::kKeyLeft,    plat::kKeyDown,
                      plat::kKeyNumpad8, plat::kKeyNumpad6, plat::kKeyNumpad4, plat::kKeyNumpad2};
  // SPACE is held along with the directions as a counter-check: NumLock must release only the
  // direction keys, on the arrows and on the number pad.
  for (const char* k : {"UP", "RIGHT", "LEFT", "DOWN", "NUMPAD8", "NUMPAD6", "NUMPAD4", "NUMPAD2", "SPACE"}) {
    plat::headless::Apply(std::string("key ") + k + " down", nullptr);
  }
  PumpMessages();
  // Makes sure the keys really went down; otherwise the check after NumLock would pass without
  // proving anything.
  for (int key : held) ASSERT_TRUE(plat::KeyIsDown(key));
  plat::headless::Apply("key NUMLOCK down", nullptr);
  PumpMessages();
  for (int key : held) EXPECT_FALSE(plat::KeyIsDown(key)) << key;
  EXPECT_TRUE(plat::KeyIsDown(plat::kKeySpace));
}

TEST_F(WinMainTest, MessagesOfTheWindow) {
  RegisteredMessageId = plat::RegisterMessageName("Vykran");
  EXPECT_EQ(RegisteredMessageId, plat::RegisterMessageName("Vykran"));
  // The id is compared with RegisteredMessageId, so that global has to be set before the message
  // is sent. The fixed answer 10000 tells this message from others.
  EXPECT_EQ(MainWindowProc(RegisteredMessageId, 0), 10000);
  // Removal comes first because SetUp leaves DiscArrived at 1; arrival then has a change to show.
  MainWindowProc(kMsgDeviceChange, plat::kDeviceRemoval);
  EXPECT_EQ(DiscArrived, 0);
  MainWindowProc(kMsgDeviceChange, plat::kDeviceArrival);
  EXPECT_EQ(DiscArrived, 1);
}

TEST_F(WinMainTest, AltF4AndOutsideCloseLeaveInOrder) {
  for (const char* command : {"key alt+F4 down", "close"}) {
    auto lines = vyktest::TraceOfExit([&] {
      SetUp();
      plat::headless::Apply(command, nullptr);
      // The exit has to happen inside one of these ten pumps, as nothing else in the body ends the
      // program.
      for (int i = 0; i < 10; ++i) PumpMessages();
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "exit 0") << command;
  }
}

TEST_F(WinMainTest, EachWayOutEndsWithItsStatus) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*body)();
    int status;
    const char* shown;  // the start of the trace line that announces the way out ("" for none)
  } cases[] = {
      {"the player's way out", [] { QuitProgram(); }, 0, ""},
      {"the way out of an error", [] { QuitProgramWithError(); }, 1, ""},
      {"memory that ran out", [] { MemAlloc(0xFFFFFFFFu); }, 1,
       "msgbox ラノヴァを終了します。 | メモリが足りません。"},
      {"a retry screen given up",
       [] {
         // The press is set 20 ms after the current virtual time, so it falls after the start of
         // the retry screen and not into the past.
         plat::headless::LoadScript("at ms " + std::to_string(plat::Millis() + 20) + " button right down\n",
                                    nullptr);
         OpenForRead("no-such-file.dat");
       },
       1, "retry-screen-answer give-up"},
  };
  for (const Case& c : cases) {
    auto body = [&] {
      SetUp();
      c.body();
    };
    auto lines = c.status == 0 ? vyktest::TraceOfExit(body) : vyktest::TraceOfErrorExit(body);
    ASSERT_FALSE(lines.empty()) << c.what;
    // The index of the announcing line, from which the search for "display-closed" goes on. It
    // stays -1 when nothing is announced, and then any position in the trace is good enough.
    int shown = -1;
    if (*c.shown) {
      shown = vyktest::FindLine(lines, plat::Cp932ToUtf8(c.shown));
      EXPECT_GE(shown, 0) << c.what;
    }
    // The same shutdown on every way out: the display is released before the process ends.
    EXPECT_GT(vyktest::FindLine(lines, "display-closed", shown), shown) << c.what;
    EXPECT_EQ(lines.back(), "exit " + std::to_string(c.status)) << c.what;
  }
}

TEST_F(WinMainTest, QuitProgramFromTwoThreadsShutsDownOnce) {
  auto lines = vyktest::TraceOfExit([&] {
    SetUp();
    // Both threads may reach the shutdown at the same moment. The thread is not joined, as the
    // body is expected to end inside QuitProgram and not by returning.
    std::thread other([] { QuitProgram(); });
    QuitProgram();
  });
  int exits = 0;
  for (const auto& l : lines) exits += l == "exit 0";
  // A second pass through the shutdown would leave another "exit 0" line, so exactly one is
  // expected.
  EXPECT_EQ(exits, 1);
}

}  // namespace
