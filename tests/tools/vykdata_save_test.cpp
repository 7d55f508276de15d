// vykdata save: a slot written by the project's writer passes and shows its header; a broken one is refused
// on one line of standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/save_slot.h"

namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

ToolRun Vykdata(const std::string& args) {
  std::string dir = vyktest::MakeTempDir("vykdata-save-run");
  std::string cmd = "TZ=UTC " + std::string(VYK_BINARY_DIR) + "/tools/vykdata/vykdata save " + args + " >" + dir +
                    "/out 2>" + dir + "/err";
  int status = std::system(cmd.c_str());
  return {WEXITSTATUS(status), vyktest::ReadFile(dir + "/out"), vyktest::ReadFile(dir + "/err")};
}

TEST(VykdataSave, ChecksASlotAndShowsItsHeader) {
  std::string dir = vyktest::MakeTempDir("vykdata-save");
  writers::SaveSlotContent content = writers::MinimalSaveSlot("05", 0);
  content.leaderName = "Kana";
  content.level = 23;
  content.hours = 4;
  content.minutes = 7;
  content.modified = 1700000000;
  ASSERT_TRUE(writers::WriteSaveSlotFile(dir, 3, content));
  ToolRun ok = Vykdata(dir + " 3");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out,
            "save\\Vykran03.sav: passed, zone 05, leader \"Kana\", level 23, play time 4:07, saved "
            "2023/11/14 10:13 PM\n");

  vyktest::WriteFile(dir + "/save/Vykran04.sav", "xx");
  ToolRun refused = Vykdata(dir + " 4");
  EXPECT_EQ(refused.code, kToolFailed);
  EXPECT_EQ(refused.err, "vykdata: save: save\\Vykran04.sav: refused (short)\n");
  EXPECT_EQ(Vykdata(dir + " 12").code, kToolUsageError);
  EXPECT_EQ(Vykdata(dir).code, kToolUsageError);
}

}  // namespace
