// The tools end through the game's own way out: a fatal error or a retry screen given up ends each of them with
// status 1, never as a success.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/support.h"

namespace {

TEST(ToolExit, AFatalErrorOrAGivenUpRetryEndsEachToolWithStatus1) {
  vyktest::Sandbox box("tool-exit");
  const std::string rightClick = "at ms 1500 button right down\n";
  struct Case {
    const char* what;
    std::string binary;
    std::vector<std::string> args;
    const char* faults;
    std::string script;
    std::string shown;   // the start of the trace line of the error
    std::string output;  // a file the tool would have written ("" for none)
  } cases[] = {
      {"vykdata: the display cannot be made",
       VYK_VYKDATA_BINARY,
       {"widgets", box.root + "/widgets.png"},
       "display-primary",
       "",
       plat::Cp932ToUtf8("msgbox 致命的なエラーです。 | GENERIC - "),
       box.root + "/widgets.png"},
      {"vykdemo: a saved game cannot be created and the retry is given up",
       VYK_DEMO_BINARY,
       {box.root + "/demo"},
       "open:save/Vykran01.tmp",
       rightClick,
       plat::Cp932ToUtf8("retry-screen ファイル[save\\Vykran01.tmp]の"),
       box.root + "/demo/install/save/Vykran01.sav"},
      {"vykmovie: no movie engine",
       VYK_MOVIE_BINARY,
       {box.install + "/none.avi"},
       "movie-engine",
       "",
       plat::Cp932ToUtf8("msgbox ヴォルネからのお知らせ | ムービーの再生が出来ません。"),
       ""},
  };
  for (const Case& c : cases) {
    vyktest::RunResult r = vyktest::RunProgram(c.binary, box, c.script, c.args, {{"VYKRAN_FAULTS", c.faults}});
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.stderrText;
    EXPECT_GE(vyktest::FindLine(r.trace, c.shown), 0) << c.what;
    ASSERT_FALSE(r.trace.empty()) << c.what;
    EXPECT_EQ(r.trace.back(), "exit 1") << c.what;
    if (!c.output.empty()) {
      EXPECT_EQ(vyktest::ReadFile(c.output), "") << c.what;
    }
  }
}

}  // namespace
