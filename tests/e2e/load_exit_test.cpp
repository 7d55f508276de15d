// A file missing while a map loads, through the real program on the demo data set: the town's tile set is
// gone, New Game brings up the retry screen over the loading indicator, and a right click ends the program in
// order. The indicator ends before the display does, so the retry screen stays the one notice of the error
// (no box after it) and the status is the error's; the way out races the indicator's next frame, so the run
// is made twenty times.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

TEST(LoadExit, ARetryScreenGivenUpDuringAMapLoadEndsWithNoSecondNotice) {
  vyktest::Sandbox box("load-exit");
  const std::string demo = box.root + "/demo";
  vyktest::ToolResult built = vyktest::CopyDemoDataSet(demo);
  ASSERT_EQ(built.exitCode, 0) << built.err;
  ASSERT_EQ(unlink((demo + "/disc/maps/town00.ark").c_str()), 0);
  const std::string script =
      "idle-limit 20000\n"
      "at ms 1500 key ESCAPE down\n"  // the opening movie
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"  // New Game
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n"
      "at ms 5000 button right down\n";  // the retry screen is up: give up
  constexpr int kRuns = 20, kAtOnce = 4;
  for (int first = 0; first < kRuns; first += kAtOnce) {
    std::vector<int> pids;
    std::vector<std::string> traces;
    for (int run = first; run < first + kAtOnce; ++run) {
      // Each run its own single-instance socket and settings, so that the runs at once do not meet.
      const std::string own = box.root + "/run" + std::to_string(run);
      vyktest::MakeDirs(own + "/config");
      vyktest::MakeDirs(own + "/runtime");
      ASSERT_EQ(chmod((own + "/runtime").c_str(), 0700), 0);
      traces.push_back(own + "/trace.txt");
      pids.push_back(vyktest::StartGame(box, script, traces.back(), {},
                                        {{"VYKRAN_HOME", demo + "/install"},
                                         {"VYKRAN_DRIVES", "Q=" + demo + "/disc:cdrom"},
                                         {"XDG_CONFIG_HOME", own + "/config"},
                                         {"XDG_RUNTIME_DIR", own + "/runtime"}}));
    }
    for (size_t i = 0; i < pids.size(); ++i) {
      const int run = first + static_cast<int>(i);
      EXPECT_EQ(vyktest::WaitGame(pids[i]), 1)
          << "run " << run << ": " << vyktest::ReadFile(traces[i] + ".stderr");
      const std::vector<std::string> trace = vyktest::ReadTrace(traces[i]);
      const int shown = vyktest::FindLine(trace, "retry-screen ");
      ASSERT_GE(shown, 0) << "run " << run;
      EXPECT_NE(trace[shown].find("town00.ark"), std::string::npos) << "run " << run;
      const int answer = vyktest::FindLine(trace, "retry-screen-answer give-up", shown);
      EXPECT_GT(answer, shown) << "run " << run;
      const int box = vyktest::FindLine(trace, "msgbox ");
      EXPECT_LT(box, 0) << "run " << run << ": " << trace[box < 0 ? shown : box];
      EXPECT_LT(vyktest::FindLine(trace, "retry-screen ", shown + 1), 0) << "run " << run;
      EXPECT_GT(vyktest::FindLine(trace, "display-closed", answer), answer) << "run " << run;
      ASSERT_FALSE(trace.empty());
      EXPECT_EQ(trace.back(), "exit 1") << "run " << run;
    }
  }
}

// The other ways out of the same retry screen: the window closed on it (by the window manager, or Alt+F4)
// ends the program in order with the error's status too, as the right click does.
TEST(LoadExit, ClosingTheWindowOnARetryScreenDuringAMapLoadEndsWithTheErrorStatus) {
  vyktest::Sandbox box("load-exit-close");
  const std::string demo = box.root + "/demo";
  vyktest::ToolResult built = vyktest::CopyDemoDataSet(demo);
  ASSERT_EQ(built.exitCode, 0) << built.err;
  ASSERT_EQ(unlink((demo + "/disc/maps/town00.ark").c_str()), 0);
  struct Way {
    const char* name;
    const char* script;
  } ways[] = {
      {"the window closed", "at ms 5000 close\n"},
      {"Alt+F4", "at ms 5000 key alt+F4 down\n"},
  };
  std::vector<int> pids;
  std::vector<std::string> traces;
  for (size_t w = 0; w < std::size(ways); ++w) {
    const std::string own = box.root + "/run" + std::to_string(w);
    vyktest::MakeDirs(own + "/config");
    vyktest::MakeDirs(own + "/runtime");
    ASSERT_EQ(chmod((own + "/runtime").c_str(), 0700), 0);
    traces.push_back(own + "/trace.txt");
    const std::string script = std::string(
                                   "idle-limit 20000\n"
                                   "at ms 1500 key ESCAPE down\n"  // the opening movie
                                   "at ms 1600 key ESCAPE up\n"
                                   "at ms 3000 mouse 250 290\n"  // New Game
                                   "at ms 3100 button left down\n"
                                   "at ms 3200 button left up\n") +
                               ways[w].script;  // the retry screen is up
    pids.push_back(vyktest::StartGame(box, script, traces.back(), {},
                                      {{"VYKRAN_HOME", demo + "/install"},
                                       {"VYKRAN_DRIVES", "Q=" + demo + "/disc:cdrom"},
                                       {"XDG_CONFIG_HOME", own + "/config"},
                                       {"XDG_RUNTIME_DIR", own + "/runtime"}}));
  }
  for (size_t w = 0; w < pids.size(); ++w) {
    SCOPED_TRACE(ways[w].name);
    EXPECT_EQ(vyktest::WaitGame(pids[w]), 1) << vyktest::ReadFile(traces[w] + ".stderr");
    const std::vector<std::string> trace = vyktest::ReadTrace(traces[w]);
    const int shown = vyktest::FindLine(trace, "retry-screen ");
    ASSERT_GE(shown, 0);
    EXPECT_NE(trace[shown].find("town00.ark"), std::string::npos);
    EXPECT_LT(vyktest::FindLine(trace, "retry-screen-answer", shown), 0) << "no button answered it";
    EXPECT_GT(vyktest::FindLine(trace, "display-closed", shown), shown);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit 1");
  }
}

}  // namespace
