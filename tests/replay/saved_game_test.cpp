// The demo's saved game in slot 1 as a player meets it: its treasure box and the door the box's key opens, and
// the leader's learnt spells on the status page. VYK_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/replay/demo_replay.h"
#include "tests/support/support.h"

namespace {

using vyktest::Click;
using vyktest::FindLine;
using vyktest::kSavedGameLoaded;
using vyktest::RightClick;

class SavedGameTest : public vyktest::DemoReplayTest {};

// The leader walks up to the box on the west wall and opens it: it gives the master key, which the bag then
// holds, so the locked door in the north wall asks whether to use it, and "はい" opens it.
TEST_F(SavedGameTest, TheBoxGivesTheMasterKeyAndTheKeyOpensTheNorthDoor) {
  std::string script = "idle-limit 40000\n" + std::string(kSavedGameLoaded);
  // Up the town's west side, beside the box (the view follows him), then the box itself.
  script += Click(11000, 30, 180) + Click(20000, 32, 243) + SnapAt(24000, "s1-box-opened.png");
  // The message closed by a click; the door in the north wall, its question, and "はい".
  script += Click(24200, 320, 300) + Click(25000, 272, 15) + SnapAt(32000, "s1-door-question.png");
  script += Click(32200, 226, 263) + SnapAt(34000, "s1-door-opened.png") + "at ms 34500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "save-slot 1 check passed",
                                                 "zone 01 first-map fl00_s01", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "box-without-record"), -1);
  for (const char* name : {"s1-box-opened.png", "s1-door-question.png", "s1-door-opened.png"}) ExpectFrame(name);
}

// The status page's MAGIC lists the spells of the six schools the leader has learnt, from the load on (before
// any battle has recomputed him).
TEST_F(SavedGameTest, TheStatusPageListsTheLearntSchoolsSpells) {
  std::string script = "idle-limit 30000\n" + std::string(kSavedGameLoaded) + RightClick(13000, 300, 200) +
                       Click(13800, 386, 246) + Click(14600, 470, 114) + SnapAt(15400, "s1-status-magic.png") +
                       "at ms 15800 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "camp-menu build zone 1", "status list", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  ExpectFrame("s1-status-magic.png");
}

}  // namespace
