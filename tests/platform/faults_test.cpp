// The headless backend's fault table: the one list of fault names. An unknown name is refused wherever it comes
// from (VYKRAN_FAULTS, the script, the control API), and docs/headless.md's list is the table's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;
using vyktest::RunGame;
using vyktest::Sandbox;

// The rows of the first Markdown table after the heading that begins with `heading` (its header included).
std::string TableAfter(const std::string& text, const std::string& heading) {
  std::istringstream in(text);
  std::string line, rows;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!inSection) {
      // The heading is compared as a prefix, so trailing words on the heading line do no harm. The
      // heading itself goes no further than this branch.
      inSection = line.rfind(heading, 0) == 0;
      continue;
    }
    // Each row gets its own newline, the last one included, so the expected table must end in a
    // newline too.
    if (line.rfind("|", 0) == 0) {
      // Text between the heading and its table is passed over while `rows` is empty. After the
      // first row, the first line that does not begin with "|" ends the table. A further heading
      // before any row also ends the search, so a section without a table gives an empty string
      // and not the next section's rows.
      rows += line + "\n";
    } else if (!rows.empty() || line.rfind("#", 0) == 0) {
      break;
    }
  }
  return rows;
}

// The comparison covers the whole text, header row included, so the order of the rows and their
// spacing count as much as the names.
TEST(FaultTable, IsTheListInTheDocs) {
  std::ifstream file(std::string(VYK_SOURCE_DIR) + "/docs/headless.md");
  ASSERT_TRUE(file) << "docs/headless.md";
  std::stringstream text;
  text << file.rdbuf();
  std::string rows = TableAfter(text.str(), "## Faults");
  EXPECT_EQ(rows, plat::headless::FaultTableMarkdown())
      << "docs/headless.md's fault list is not the table of platform/headless/faults.cpp; its rows should read:\n"
      << plat::headless::FaultTableMarkdown();
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { plat::StartupWith(plat::BackendKind::Headless); }
};

// The misspelt name has to fail in all three calls, not just when it is injected. The correct one
// is then set, seen and cleared, and the last query shows that clearing took effect.
TEST_F(Faults, TheControlApiRefusesAnUnknownName) {
  EXPECT_FALSE(plat::headless::InjectFault("display-lok"));
  EXPECT_FALSE(plat::headless::FaultSet("display-lok"));
  EXPECT_FALSE(plat::headless::ClearFault("display-lok"));
  EXPECT_TRUE(plat::headless::InjectFault("display-lock"));
  EXPECT_TRUE(plat::headless::FaultSet("display-lock"));
  EXPECT_TRUE(plat::headless::ClearFault("display-lock"));
  EXPECT_FALSE(plat::headless::FaultSet("display-lock"));
}

TEST_F(Faults, AnArgumentMustHaveTheTablesForm) {
  // Each refused name breaks the form in one way: "open" and "open:" lack a path, "window:x" gives
  // an argument to a fault that takes none, and "write-after" needs both a number and a path after
  // it.
  const char* refused[] = {"open",           "open:",           "window:x",       "write-after:5",
                           "write-after::x", "write-after:x:y", "write-after:5:", "rename"};
  for (const char* name : refused) EXPECT_FALSE(plat::headless::InjectFault(name)) << name;
  // A path may hold a colon of its own, as the drive letter here does, and a room of 0 bytes is a
  // valid count.
  const char* taken[] = {"open:objs/x.dat", "open:q:\\vyk_win.cd1", "write:x", "write-after:0:save/a.tmp",
                         "rename:Slot.sav"};
  for (const char* name : taken) EXPECT_TRUE(plat::headless::InjectFault(name)) << name;
}

TEST_F(Faults, TheScriptRefusesAnUnknownFaultAndTakesAKnownOne) {
  std::string error;
  EXPECT_FALSE(plat::headless::Apply("fault display-lok", &error));
  EXPECT_EQ(error, "unknown fault: fault display-lok");
  EXPECT_FALSE(plat::headless::Apply("clear-fault display-lok", &error));
  EXPECT_FALSE(plat::headless::Apply("fault open", &error));
  EXPECT_EQ(error, "open wants open:PATH: fault open");
  // This fault is set now so that the script's clear-fault step has something to clear; without it
  // the last check of the test would prove nothing.
  EXPECT_TRUE(plat::headless::Apply("fault window", &error)) << error;
  EXPECT_TRUE(plat::headless::FaultSet("window"));

  // A step of the timeline: a script error, as for any command that cannot be carried out; the steps after it
  // still run.
  ASSERT_TRUE(
      plat::headless::LoadScript("at ms 1100 fault display-lok\nat ms 1100 fault vblank\n"
                                 "at ms 1200 clear-fault window\n",
                                 &error))
      << error;
  // The sleep has to carry the platform's clock past the last step, at 1200, before the trace and
  // the faults are read.
  plat::Sleep(300);
  auto trace = plat::headless::TraceLines();
  EXPECT_GE(FindLine(trace, "script-error line 1: unknown fault: fault display-lok"), 0);
  EXPECT_FALSE(plat::headless::FaultSet("display-lok"));
  EXPECT_TRUE(plat::headless::FaultSet("vblank"));
  EXPECT_FALSE(plat::headless::FaultSet("window"));
}

// The real program, started the way the end-to-end tests start it.
class FaultsRun : public ::testing::Test {
 protected:
  Sandbox box{"faults"};
  void SetUp() override { vyktest::WriteFile(box.disc + "/vyk_win.cd1", ""); }
};

TEST_F(FaultsRun, AnUnknownFaultInTheEnvironmentEndsTheStartWithCode2) {
  // The first name in the comma-separated list is a known one, so the refusal can only come from
  // the second.
  auto r = RunGame(box, "at ms 2000 close\n", {}, {{"VYKRAN_FAULTS", "pixels-555,display-lok"}});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("Vykran: VYKRAN_FAULTS: display-lok: unknown fault (the faults: audio-device,"),
            std::string::npos)
      << r.stderrText;
  EXPECT_NE(r.stderrText.find("open:PATH"), std::string::npos) << "the line names the known faults";
  // The colon matters in this search: the message also lists the known faults, where the bare name
  // may rightly appear.
  EXPECT_EQ(r.stderrText.find("pixels-555:"), std::string::npos) << "only the unknown fault is named";
  EXPECT_EQ(FindLine(r.trace, "window-created"), -1) << "nothing runs";
}

TEST_F(FaultsRun, AKnownFaultInTheEnvironmentStillWorks) {
  auto r = RunGame(box, "at ms 2000 close\n", {}, {{"VYKRAN_FAULTS", "display-mode-640"}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_GE(FindLine(r.trace, "display-mode-refused 640 480 16"), 0);
}

// Unlike a bad name in the environment, this one costs only its own step: the close at 2000 is
// still carried out and the program ends with 0.
TEST_F(FaultsRun, AnUnknownFaultInTheScriptIsAScriptError) {
  auto r = RunGame(box, "at ms 1000 fault display-lok\nat ms 2000 close\n");
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_GE(FindLine(r.trace, "script-error line 1: unknown fault: fault display-lok"), 0);
  EXPECT_EQ(r.trace.back(), "exit 0");
}

}  // namespace
