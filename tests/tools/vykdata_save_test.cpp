// vykdata save: a slot written by the project's writer passes and shows its header; a broken one is refused
// on one line of standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/save_slot.h"

namespace {

// vykdata save with the arguments, its dates in UTC.
vyktest::ToolResult Save(const std::vector<std::string>& args) {
  std::vector<std::string> all{"save"};
  all.insert(all.end(), args.begin(), args.end());
  return vyktest::RunTool(VYK_VYKDATA_BINARY, all, {{"TZ", "UTC"}});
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
  vyktest::ToolResult ok = Save({dir, "3"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out,
            "save\\Vykran03.sav: passed, zone 05, leader \"Kana\", level 23, play time 4:07, saved "
            "2023/11/14 10:13 PM\n");

  vyktest::WriteFile(dir + "/save/Vykran04.sav", "xx");
  vyktest::ToolResult refused = Save({dir, "4"});
  EXPECT_EQ(refused.exitCode, kToolFailed);
  EXPECT_EQ(refused.err, "vykdata: save: save\\Vykran04.sav: refused (short)\n");
  EXPECT_EQ(Save({dir, "12"}).exitCode, kToolUsageError);
  EXPECT_EQ(Save({dir}).exitCode, kToolUsageError);
}

}  // namespace
