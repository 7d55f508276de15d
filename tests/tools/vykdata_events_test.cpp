// vykdata events: a written map's events listed with every condition kind and operand layout by name, the
// demo map's events, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/archive.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"

namespace {

// Builds map files with a known event block, stores them in an archive in a temporary folder and
// runs the vykdata binary's events command on that folder, comparing exit code, listing and error
// text. WithEvents wraps the bytes of an event writer in a small map, so the events are all that
// differs between the written maps. One test checks a whole listing line by line, one samples the
// listing of the copied demo data, and the last expects refusals. The archive has to be written
// before the tool runs, as the tool is given only the folder and a map name.
writers::MapFileContent WithEvents(const writers::EventBlockWriter& events) {
  writers::MapFileContent m;
  m.groundTileSet = "town05.arj";
  m.width = 3, m.height = 2;
  m.events = events.Bytes();
  return m;
}

TEST(VykdataEvents, ListsEachEventsConditionsAndCommandsByName) {
  std::string dir = vyktest::MakeTempDir("vykdata-events");
  writers::EventBlockWriter w;
  // The three numbers come back in the listing as the event's number, its max runs (1000 is shown
  // as unlimited) and the spare value. This event carries ten conditions and is accepted; the
  // refusal test below goes one further.
  w.Event(5, 1000, 3)
      .Cond(1)
      .Cond(11, {5, 9, 2, 3})
      .Cond(12, {0, 0, 1, 1})
      .Cond(13, {2})
      .CondText(21, "HERB")
      .CondText(22, "薬草")
      .Cond(53, {300, -1})
      .Cond(58, {4, 7})
      .CondText(101, "03")
      .Cond(77);
  // The writer call follows the operand layout: numbers only, a string then numbers, two strings,
  // or number, string, number. The listing prints operands in that same order. Codes 276 and 0
  // have no command name, yet each keeps its own line and position, 6 and 7.
  w.CmdN(7, {1, 2, 3, 4})
      .CmdN(53, {30})
      .CmdN(52)
      .CmdS(6, "fl01_s02", {4})
      .CmdSS(505, "00KANA", "旅の剣士")
      .CmdAnim(1, "踊りD", 60)
      .CmdN(276, {1})
      .CmdN(0);
  // The dropped record is counted in the listing's first line but takes no index, so event 7 is
  // listed as index 1, not 2.
  w.Event(6, 1);  // no commands: dropped
  // Operands a command reads stand even at 0: the person, the flag and its value, the message, the tile.
  w.Event(7, 1).Cond(102, {}).CmdN(278, {0}).CmdN(71, {5, 0}).CmdN(411, {0, 0}).CmdN(272, {0, 4, 0}).CmdN(54);
  // The entry is stored in upper case with its extension, while the command below asks for plain
  // fl21_s01, so this also covers how a name is turned into an entry name.
  ASSERT_TRUE(writers::WriteArchive(dir, 4, {{"FL21_S01._AC", writers::MapFile(WithEvents(w))}}));
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"events", dir, "fl21_s01"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The expected text is CP932 here, as every literal; the tool writes UTF-8.
  EXPECT_EQ(r.out, plat::Cp932ToUtf8("FL21_S01._AC (archive 4): 2 events (1 records without commands dropped)\n"
                                     "event 5 (index 0): max runs 1000 (unlimited), spare 3\n"
                                     "  if auto start\n"
                                     "  if player inside (5, 9)-(2, 3)\n"
                                     "  if player outside (0, 0)-(1, 1)\n"
                                     "  if person 2 talks\n"
                                     "  if item \"HERB\" held\n"
                                     "  if item \"薬草\" not held\n"
                                     "  if flag 300 > -1\n"
                                     "  if flag C4 < 7\n"
                                     "  if zone is \"03\"\n"
                                     "  if kind 77 (never true)\n"
                                     "  0: MAPIN 1 2 3 4\n"
                                     "  1: WAIT 30\n"
                                     "  2: SYNC\n"
                                     "  3: EDGEOUT \"fl01_s02\" 4\n"
                                     "  4: CHRTEXT \"00KANA\" \"旅の剣士\"\n"
                                     "  5: NPCANIM 1 \"踊りD\" 60\n"
                                     "  6: 276 (no command: dropped) 1\n"
                                     "  7: 0 (no command: dropped)\n"
                                     "event 7 (index 1): max runs 1, spare 0\n"
                                     "  if zone is not \"\"\n"
                                     "  0: NPCSTOP 0\n"
                                     "  1: FLAGSET 5 0\n"
                                     "  2: NPCTALK 0 0\n"
                                     "  3: NPCWARP 0 4 0\n"
                                     "  4: END\n"));
}

TEST(VykdataEvents, ListsTheDemoMapsEvents) {
  std::string dir = vyktest::MakeTempDir("vykdata-events-demo");
  vyktest::ToolResult demo = vyktest::CopyDemoDataSet(dir);
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, {"events", dir + "/install", "FL00_S01"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Comparing the whole first line also shows that no record was dropped, since the note in
  // brackets would follow the event count.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "FL00_S01._AC (archive 2): 7 events");
  // The lines are matched as one run, which fixes the order of the three commands right after the
  // talk condition, whichever event holds them.
  EXPECT_NE(r.out.find("  if person 0 talks\n  0: NPCSTOP 0\n  1: NPCTALK 0 1\n  2: SYNC\n"), std::string::npos)
      << r.out;
}

TEST(VykdataEvents, RefusesWhatItCannotList) {
  std::string dir = vyktest::MakeTempDir("vykdata-events-bad");
  writers::EventBlockWriter eleven;
  eleven.Event(1, 1);
  // All eleven conditions go to the one event opened above, and that is enough for the whole block
  // to be refused as broken.
  for (int i = 0; i < 11; ++i) eleven.Cond(1);
  eleven.CmdN(54);
  ASSERT_TRUE(writers::WriteArchive(dir, 2, {{"FL01._AC", writers::MapFile(WithEvents(eleven))}}));
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"events", dir, "fl01"}, kToolFailed, "events: FL01._AC is broken: event block"},
      {{"events", dir, "fl02"}, kToolFailed, "events: no entry FL02._AC in data archives 2 to 4 of"},
      {{"events", dir}, kToolUsageError, "usage: vykdata events DIR NAME"},
  };
  for (const auto& c : cases) {
    vyktest::ToolResult r = vyktest::RunTool(VYK_VYKDATA_BINARY, c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
