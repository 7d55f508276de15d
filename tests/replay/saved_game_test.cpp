// The demo's saved game in slot 1 as a player meets it: its treasure box and the door the box's key opens, and
// the leader's learnt spells on the status page. VYK_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "tests/replay/demo_replay.h"
#include "tests/support/support.h"

namespace {

using vyktest::Click;
using vyktest::FindLine;
using vyktest::kSavedGameLoaded;
using vyktest::RightClick;

class SavedGameTest : public vyktest::DemoReplayTest {};

// The game state block of a saved game (and the boxes after it), unscrambled; empty when the file is too short.
std::vector<uint8_t> GameStateOf(const std::string& path, size_t boxes) {
  const std::string file = vyktest::ReadFile(path);
  const size_t at = sizeof(SaveHeader) + kMinBlockBytes[kBlockMapState],
               size = sizeof(GameStateBlock) + boxes * sizeof(TreasureRecord);
  std::vector<uint8_t> block;
  if (file.size() < at + size) return block;
  for (size_t i = 0; i < size; ++i) block.push_back(UnscrambleByte(static_cast<uint8_t>(file[at + i])));
  return block;
}

// A new game saved by the camp menu (System, Save, slot 2) holds what the demo's saved game holds besides the
// leader and the bag: the whole cast's records as a new game makes them, the new game's formation, and the boxes
// as the item table gives them.
TEST_F(SavedGameTest, TheSavedGameHoldsTheCastTheFormationAndTheBoxesAsTheGameSavesThem) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  // The main menu beside the pointer, its System button, the system window's Save, slot 2's row.
  script += RightClick(6000, 300, 200) + Click(7000, 334, 293) + Click(8000, 400, 268) + Click(9000, 200, 187) +
            "at ms 10500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_NE(FindLine(r.trace, "save-slot 2 written"), -1);
  const size_t boxes = 2;  // the demo's item table: an unused row 0 and the town's box
  const std::vector<uint8_t> demo = GameStateOf(demo_ + "/install/save/Vykran01.sav", boxes),
                             game = GameStateOf(demo_ + "/install/save/Vykran02.sav", boxes);
  ASSERT_FALSE(demo.empty());
  ASSERT_FALSE(game.empty());
  const auto part = [](const std::vector<uint8_t>& block, size_t from, size_t size) {
    return std::vector<uint8_t>(block.begin() + static_cast<ptrdiff_t>(from),
                                block.begin() + static_cast<ptrdiff_t>(from + size));
  };
  for (size_t k = 1; k < kRosterSize; ++k) {
    EXPECT_EQ(part(demo, k * sizeof(CharacterRecord), sizeof(CharacterRecord)),
              part(game, k * sizeof(CharacterRecord), sizeof(CharacterRecord)))
        << "record " << k;
  }
  EXPECT_EQ(part(demo, 0, 8), part(game, 0, 8)) << "the leader's id";
  EXPECT_EQ(part(demo, offsetof(GameStateBlock, formationSlots), 8),
            part(game, offsetof(GameStateBlock, formationSlots), 8));
  EXPECT_EQ(part(demo, sizeof(GameStateBlock), boxes * sizeof(TreasureRecord)),
            part(game, sizeof(GameStateBlock), boxes * sizeof(TreasureRecord)));
  TreasureRecord box{};
  std::memcpy(&box, demo.data() + sizeof(GameStateBlock) + sizeof box, sizeof box);
  EXPECT_EQ(std::string(box.itemId), "UKEYER");
  EXPECT_EQ(box.state, 0);
}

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
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"load-slot 1", "save-slot 1 check passed", "zone 01 first-map fl00_s01", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "box-without-record"), -1);
  for (const char* name : {"s1-box-opened.png", "s1-door-question.png", "s1-door-opened.png"}) ExpectFrame(name);
}

// The status page's MAGIC lists the spells of the six schools the leader has learnt, from the load on (before
// any battle has recomputed him); a spell's row clicked shows below what it does and, at the right, its reach,
// area and cost.
TEST_F(SavedGameTest, TheStatusPageListsTheLearntSchoolsSpells) {
  std::string script = "idle-limit 30000\n" + std::string(kSavedGameLoaded) + RightClick(13000, 300, 200) +
                       Click(13800, 386, 246) + Click(14600, 470, 114) + SnapAt(15400, "s1-status-magic.png") +
                       Click(15600, 460, 312) + SnapAt(16400, "s1-status-spell-help.png") + "at ms 16800 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "camp-menu build zone 1", "status list", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  for (const char* name : {"s1-status-magic.png", "s1-status-spell-help.png"}) ExpectFrame(name);
}

}  // namespace
