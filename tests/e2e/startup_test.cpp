// The real program, headless, through scripts: start-up, the disc, the two ways out, a second instance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/text.h"
#include "platform/window.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;
using vyktest::RunGame;
using vyktest::Sandbox;

std::string U(const char* cp932) { return plat::Cp932ToUtf8(cp932); }

const std::string kInsertDisc =
    "msgbox " + U("ラノヴァからのお知らせ") + " | " + U("ラノヴァのＣＤを入れてください。");

class StartupTest : public ::testing::Test {
 protected:
  Sandbox box{"e2e"};
  void Disc(int n = 1) { vyktest::WriteFile(box.disc + "/vyk_win.cd" + std::to_string(n), ""); }
};

TEST_F(StartupTest, WithoutADiscCancelEndsBeforeAnyWindow) {
  auto r = RunGame(box, "answer retry\nanswer retry\nanswer cancel\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  int boxes = 0;
  for (const auto& l : r.trace) boxes += l.rfind(kInsertDisc, 0) == 0;
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(FindLine(r.trace, "window-created"), -1);
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit 0");
}

// With nobody to see the game and nobody to drive it, it does not start: one line says why, status 1.
TEST_F(StartupTest, WithoutADisplayTheGameSaysSoAndEndsUnlessHeadlessIsAskedFor) {
  Disc();
  struct Case {
    const char* platform;
    const char* display;
    const char* says;
  } cases[] = {
      {"", "",
       "Vykran: no display (DISPLAY and WAYLAND_DISPLAY are unset); VYKRAN_PLATFORM=headless runs "
       "without one\n"},
      {"", ":9999", "Vykran: no window can be opened; VYKRAN_PLATFORM=headless runs without one\n"},
      {"sdl", ":9999", "Vykran: no window can be opened; VYKRAN_PLATFORM=headless runs without one\n"},
  };
  for (const Case& c : cases) {
    auto r = RunGame(
        box, "", {},
        {{"VYKRAN_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"SDL_VIDEODRIVER", *c.display ? "x11" : ""}});
    EXPECT_EQ(r.exitCode, 1) << c.platform << " " << c.display;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    EXPECT_EQ(FindLine(r.trace, "window-created"), -1);
  }
}

// A headless run without a script ends at the idle limit like one whose script ran out: 600,000 virtual
// milliseconds after the start (the clock starts at 1,000), here on a retry screen nobody answers.
TEST_F(StartupTest, AHeadlessRunWithoutAScriptEndsAtItsIdleLimit) {
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "1");
  std::string trace = box.root + "/noscript.txt";
  int pid = vyktest::StartProgram(
      VYK_PROBE_BINARY, box, "", trace, {},
      {{"VYKRAN_SCRIPT", ""}, {"VYKPROBE_HOW", "retrying"}, {"VYKPROBE_FILE", "objs\\missing.dat"}});
  EXPECT_EQ(vyktest::WaitGame(pid), 124);
  std::vector<std::string> lines = vyktest::ReadTrace(trace);
  EXPECT_GE(FindLine(lines, "retry-screen "), 0);
  EXPECT_GE(FindLine(lines, "headless-limit: no script, and 600000 ms have passed"), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 124");
  // The moment: the first sleep of the retry screen's wait (10 ms) that passes 601,000.
  std::string raw = vyktest::ReadFile(trace);
  size_t at = raw.find(" headless-limit");
  ASSERT_NE(at, std::string::npos);
  size_t start = raw.rfind('\n', at);
  long when = std::stol(raw.substr(start == std::string::npos ? 0 : start + 1));
  EXPECT_GT(when, 601000);
  EXPECT_LE(when, 601010);
}

TEST_F(StartupTest, AStartFromACdDriveIsRefusedEvenWithADisc) {
  Disc();
  auto env = box.Env();
  auto r = RunGame(box, "", {}, {{"VYKRAN_HOME", box.disc}});
  EXPECT_EQ(r.exitCode, 1) << "the game could not start";
  EXPECT_GE(FindLine(r.trace, "msgbox " + U("ラノヴァからのお知らせ") + " | " + U("ラノヴァはＣＤドライブ上")), 0);
  EXPECT_EQ(FindLine(r.trace, "window-created"), -1);
}

TEST_F(StartupTest, AWindowThatCannotBeMadeEndsWithTheErrorStatus) {
  Disc();
  auto r = RunGame(box, "", {}, {{"VYKRAN_FAULTS", "window"}});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_EQ(FindLine(r.trace, "window-created"), -1);
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit 1");
}

TEST_F(StartupTest, TitleRunsUntilAltF4ThenShutsDownOnce) {
  Disc(2);
  auto r = RunGame(box, "at ms 330000 key alt+F4 down\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(FindLine(r.trace, "window-created Sorrel The Saga of Vykran"), 0);
  EXPECT_EQ(r.trace.back(), "exit 0");
  int closed = 0;
  for (const auto& l : r.trace) closed += l == "audio-device-closed";
  EXPECT_EQ(closed, 1);
  // 10,000 frame periods of virtual time pass at the virtual clock's pace.
  std::printf("330000 virtual ms took %.3f s of wall time\n", r.seconds);
}

TEST_F(StartupTest, StartUpOrder) {
  Disc();
  auto r = RunGame(box, "at ms 2000 close\n");
  EXPECT_EQ(r.exitCode, 0);
  // The marker of each step: a stand-in's seam line until the step's own module is built. Input start-up loads
  // the cursor; the mixer volume: the start value (full), silent until the settings give the level and the
  // base, the start value again at shutdown.
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(
          r.trace, {"window-created", "audio-device 22050 16 2", "timer-started 100", "display-mode 640 480 16",
                    "audio-gain 65535", "audio-gain 0", "archive-load 0 default._cu 768", "text-font",
                    "audio-gain 31743", "archive-load 0 wall01._vi 32774", "tables weapons 0", "roster new game",
                    "title saves 0", "window-destroyed", "audio-gain 65535", "display-closed", "timer-stopped",
                    "audio-device-closed", "exit 0"}),
      ::testing::IsEmpty());
}

TEST_F(StartupTest, SoundFailureAsksAndNoEndsWithoutShutdown) {
  Disc();
  auto r = RunGame(box, "answer no\n", {}, {{"VYKRAN_FAULTS", "audio-device"}});
  EXPECT_EQ(r.exitCode, 0);
  int asked = FindLine(
      r.trace, "msgbox " + U("ヴォルネからのお知らせ") + " | " + U("Wave演奏処理の初期化に失敗しました。"));
  ASSERT_GE(asked, 0);
  ASSERT_EQ(static_cast<int>(r.trace.size()), asked + 2);  // nothing runs between the answer and the exit
  EXPECT_EQ(r.trace.back(), "exit 0");
}

TEST_F(StartupTest, SoundFailureYesGoesOnSilently) {
  Disc();
  auto r = RunGame(box, "answer yes\nat ms 3000 close\n", {}, {{"VYKRAN_FAULTS", "audio-device"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(FindLine(r.trace, "title saves 0"), 0);
  EXPECT_EQ(r.trace.back(), "exit 0");
}

TEST_F(StartupTest, SafeSwitchAsksNothingAndOpensNoDevice) {
  Disc();
  struct Case {
    const char* arg;
    bool safe;
  } cases[] = {{"/SAFE", true}, {"x/SAFEy", true}, {"/safe", false}};
  for (const Case& c : cases) {
    auto r = RunGame(box, "at ms 2000 close\n", {c.arg});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(FindLine(r.trace, "audio-device") >= 0, !c.safe) << c.arg;
    EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << c.arg;
  }
}

TEST_F(StartupTest, AltTabMinimisesUntilTheWindowIsShownAgain) {
  Disc();
  auto r = RunGame(box, "at ms 2000 key alt+TAB down\nat ms 60000 focus gained\nat ms 61000 key alt+F4 down\n");
  EXPECT_EQ(r.exitCode, 0);
  int minimised = FindLine(r.trace, "minimise");
  ASSERT_GE(minimised, 0);
  EXPECT_GT(FindLine(r.trace, "restore", minimised), minimised);
  EXPECT_EQ(r.trace.back(), "exit 0");
}

// The title presents frames until the window loses the focus (or is left with Alt+Tab); then not one frame
// until the window is shown and activated again, and from then on the frames go on.
TEST_F(StartupTest, NoFrameIsPresentedAfterAFocusLossUntilTheWindowIsActiveAgain) {
  Disc();
  for (const char* leave : {"focus lost", "key alt+TAB down"}) {
    auto r = RunGame(
        box, std::string("at ms 3000 ") + leave + "\nat ms 60000 focus gained\nat ms 61000 key alt+F4 down\n");
    EXPECT_EQ(r.exitCode, 0) << leave;
    int title = FindLine(r.trace, "title saves");
    int minimised = FindLine(r.trace, "minimise");
    ASSERT_GE(title, 0) << leave;
    ASSERT_GT(minimised, title) << leave;
    int restored = FindLine(r.trace, "restore", minimised);
    ASSERT_GT(restored, minimised) << leave;
    auto presents = [&](int from, int to) {
      int n = 0;
      for (int i = from; i < to; ++i) n += r.trace[i].rfind("present ", 0) == 0;
      return n;
    };
    EXPECT_GT(presents(title, minimised), 0) << leave;
    EXPECT_EQ(presents(minimised, restored), 0) << leave;
    EXPECT_GT(presents(restored, static_cast<int>(r.trace.size())), 0) << leave;
  }
}

TEST_F(StartupTest, ASecondStartRaisesTheFirstAndEnds) {
  Disc();
  std::string firstTrace = box.root + "/first.txt";
  // The first game stays until it is asked to close (the idle limit ends it long after any test would).
  int first = vyktest::StartGame(box, "pace real\nidle-limit 600000\n", firstTrace);
  ASSERT_GT(first, 0);
  struct Reaper {
    int pid;
    ~Reaper() {
      if (pid > 0) vyktest::WaitGameOrKill(pid, 0);
    }
  } reaper{first};
  ASSERT_TRUE(vyktest::WaitForTraceLine(firstTrace, "title saves 0"));
  auto second = RunGame(box, "");
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(FindLine(second.trace, "window-created"), -1);
  EXPECT_TRUE(vyktest::WaitForTraceLine(firstTrace, "raise"));
  // Ask the first to close from outside, as the fix-up program does: it leaves in order.
  setenv("XDG_RUNTIME_DIR", box.runtime.c_str(), 1);
  EXPECT_TRUE(plat::WindowClassRunning("Sorrel"));
  EXPECT_TRUE(plat::AskRunningWindowToClose("Sorrel"));
  EXPECT_EQ(vyktest::WaitGameOrKill(first), 0);
  reaper.pid = 0;
  auto lines = vyktest::ReadTrace(firstTrace);
  EXPECT_GE(FindLine(lines, "window-destroyed"), 0);
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_FALSE(plat::WindowClassRunning("Sorrel"));
}

TEST_F(StartupTest, AStaleSocketDoesNotBlockTheNextStart) {
  Disc();
  vyktest::WriteFile(box.runtime + "/vykran-Sorrel.sock", "");  // left by a crashed run
  auto r = RunGame(box, "at ms 2000 close\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(FindLine(r.trace, "window-created"), 0);
}

}  // namespace
