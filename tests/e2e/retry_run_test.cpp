// A file that cannot be opened, through the real start-up and shutdown (the probe program opens it from its
// title job): the retry screen, a right click that ends the program in order with the error status, a left
// click that goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/text.h"
#include "tests/support/support.h"
#include "tools/writers/bytes.h"
#include "tools/writers/library.h"

namespace {

constexpr const char* kClickLine = " |  | リトライは左クリック、終了する場合は右クリックしてください";

// The literals are CP932, like the game's; the trace is UTF-8.
std::string Shown(const std::string& name, const char* failure) {
  return plat::Cp932ToUtf8("retry-screen ファイル[" + name + "]の | " + failure + kClickLine);
}

class RetryRun : public ::testing::Test {
 protected:
  RetryRun() : box_("retry-run") { vyktest::WriteFile(box_.disc + "/vyk_win.cd1", "1"); }
  vyktest::RunResult Probe(const std::string& how, const std::string& file, const std::string& script,
                           std::map<std::string, std::string> env = {}) {
    env["VYKPROBE_HOW"] = how;
    env["VYKPROBE_FILE"] = file;
    return vyktest::RunProgram(VYK_PROBE_BINARY, box_, script, {}, env);
  }
  vyktest::Sandbox box_;
};

TEST_F(RetryRun, RightClickEndsTheProgramInOrder) {
  vyktest::RunResult r = Probe("read", "objs\\missing.dat", "at ms 1500 button right down\n");
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  int shown = vyktest::FindLine(r.trace, "retry-screen ");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(r.trace[shown], Shown("objs\\missing.dat", "読み込みオープンに失敗しました"));
  int answer = vyktest::FindLine(r.trace, "retry-screen-answer give-up", shown);
  ASSERT_GT(answer, shown);
  EXPECT_LT(vyktest::FindLine(r.trace, "probe opened"), 0);
  // The way out: the game's shutdown, then the sound, then the exit.
  int display = vyktest::FindLine(r.trace, "display-closed", answer);
  int sound = vyktest::FindLine(r.trace, "timer-stopped", answer);  // the music timer, in ShutdownSound
  int exit = vyktest::FindLine(r.trace, "exit 1", answer);
  EXPECT_GT(display, answer);
  EXPECT_GT(sound, display);
  EXPECT_GT(exit, sound);
  EXPECT_NE(vyktest::ReadFile(box_.config + "/vykran/registry").find("\"_SynVol\"=hex:ff,7f"), std::string::npos);
}

TEST_F(RetryRun, LeftClickAfterTheFileAppearsGoesOn) {
  vyktest::WriteFile(box_.install + "/Objs/Later.dat", "12345");
  vyktest::RunResult r = Probe("retrying", "objs\\later.dat",
                               "at ms 1500 button left down\n"  // still missing: the screen again
                               "at ms 1600 button left up\n"
                               "at ms 2000 clear-fault open:objs/later.dat\n"  // the file appears
                               "at ms 2100 button left down\n"
                               "at ms 2200 button left up\n",
                               {{"VYKRAN_FAULTS", "open:objs/later.dat"}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  int first = vyktest::FindLine(r.trace, "retry-screen ");
  ASSERT_GE(first, 0);
  EXPECT_EQ(r.trace[first], Shown("objs\\later.dat", "ファイルのオープンに失敗しました"));
  int second = vyktest::FindLine(r.trace, "retry-screen ", first + 1);
  EXPECT_GT(second, first);
  EXPECT_LT(vyktest::FindLine(r.trace, "retry-screen ", second + 1), 0);
  int opened = vyktest::FindLine(r.trace, "probe opened 5", second);
  EXPECT_GT(opened, second);
  EXPECT_GT(vyktest::FindLine(r.trace, "window-created", 0), -1);
  EXPECT_GT(vyktest::FindLine(r.trace, "exit 0", opened), opened);
}

// A click whose press and release come in one frame (a touchpad tap) answers the notice like a longer one.
TEST_F(RetryRun, AClickWithinOneFrameAnswers) {
  vyktest::WriteFile(box_.install + "/Objs/Later.dat", "12345");
  struct Case {
    const char* button;
    const char* answer;
    bool opened;
  };
  for (const Case& c : {Case{"left", "retry", true}, Case{"right", "give-up", false}}) {
    std::string b = c.button;
    vyktest::RunResult r = Probe("retrying", "objs\\later.dat",
                                 "at ms 2000 clear-fault open:objs/later.dat\n"
                                 "at ms 2100 button " +
                                     b +
                                     " down\n"
                                     "at ms 2100 button " +
                                     b + " up\n",
                                 {{"VYKRAN_FAULTS", "open:objs/later.dat"}});
    EXPECT_EQ(r.exitCode, 0) << c.button << r.stderrText;
    int shown = vyktest::FindLine(r.trace, "retry-screen ");
    ASSERT_GE(shown, 0) << c.button;
    EXPECT_GT(vyktest::FindLine(r.trace, std::string("retry-screen-answer ") + c.answer, shown), shown)
        << c.button;
    EXPECT_EQ(vyktest::FindLine(r.trace, "probe opened 5") > shown, c.opened) << c.button;
    EXPECT_LT(vyktest::FindLine(r.trace, "headless-limit"), 0) << c.button;
  }
}

TEST_F(RetryRun, LibraryMembersOpenAndAMissingOneNamesTheMember) {
  writers::SaveFile(box_.install + "/objs/Enemy.Enc",
                    writers::BuildLibrary({{"GOBLIN", {1, 2, 3}}, {"Slime", {4, 5}}}));
  vyktest::RunResult found = Probe("member", "objs\\Enemy.Enc", "", {{"VYKPROBE_MEMBER", "slime"}});
  EXPECT_EQ(found.exitCode, 0) << found.stderrText;
  EXPECT_GE(vyktest::FindLine(found.trace, "probe opened 2"), 0);

  vyktest::RunResult missing =
      Probe("member", "objs\\Enemy.Enc", "at ms 1500 button right down\n", {{"VYKPROBE_MEMBER", "orc"}});
  EXPECT_EQ(missing.exitCode, 1);
  int shown = vyktest::FindLine(missing.trace, "retry-screen ");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(missing.trace[shown], Shown("orc", "ライブラリファイルのオープンに失敗しました"));
  EXPECT_LT(vyktest::FindLine(missing.trace, "probe opened"), 0);
}

// A named pipe in place of a game file or the registry never holds the program in open(): the game file is
// one that cannot be opened (the retry screen), the registry one that cannot be read (the run goes on).
TEST_F(RetryRun, ANamedPipeIsAFileThatCannotBeOpened) {
  vyktest::WriteFile(box_.install + "/Objs/Real.dat", "12345");
  std::string registryPath = box_.config + "/vykran/registry";
  vyktest::MakeDirs(box_.config + "/vykran");
  unlink(registryPath.c_str());
  ASSERT_EQ(mkfifo(registryPath.c_str(), 0600), 0);
  vyktest::RunResult registry = Probe("read", "objs\\real.dat", "");
  EXPECT_EQ(registry.exitCode, 0) << registry.stderrText;
  EXPECT_GE(vyktest::FindLine(registry.trace, "probe opened 5"), 0);
  struct stat st;
  ASSERT_EQ(stat(registryPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the registry is not written over";
  unlink(registryPath.c_str());

  unlink((box_.install + "/Objs/Vykran.Itc").c_str());  // the sandbox's own file makes way for the pipe
  ASSERT_EQ(mkfifo((box_.install + "/Objs/Vykran.Itc").c_str(), 0644), 0);
  vyktest::RunResult pipe = Probe("read", "objs\\vykran.itc", "at ms 1500 button right down\n");
  EXPECT_EQ(pipe.exitCode, 1) << pipe.stderrText;  // giving up on the retry screen is an error exit
  int shown = vyktest::FindLine(pipe.trace, "retry-screen ");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(pipe.trace[shown],
            Shown("Objs\\Vykran.Itc", "読み込みオープンに失敗しました"));  // the start's own open
  EXPECT_LT(vyktest::FindLine(pipe.trace, "probe opened"), 0);
}

// A retry screen nobody answers ends at the idle limit, with the clock virtual or real.
TEST_F(RetryRun, AnUnansweredRetryScreenEndsAtTheIdleLimitInEitherPace) {
  for (const char* pace : {"virtual", "real"}) {
    vyktest::RunResult r = Probe("read", "objs\\missing.dat", std::string("pace ") + pace + "\nidle-limit 300\n");
    EXPECT_EQ(r.exitCode, 124) << pace << ": " << r.stderrText;
    EXPECT_GE(vyktest::FindLine(r.trace, "retry-screen "), 0) << pace;
    EXPECT_GE(vyktest::FindLine(r.trace, "headless-limit: "), 0) << pace;
  }
}

}  // namespace
