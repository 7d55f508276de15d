// Saved games taken through the game's own save at moments of the demo story (as the camp menu's save will
// ask for them at the end of a frame): each is restored into its map and goes on, and a save taken at once
// after the restore holds the same blocks byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/battles.h"
#include "battle/loop.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/npc.h"
#include "field/player.h"
#include "field/zone.h"
#include "gfx/fieldmap.h"
#include "menu/savegame.h"
#include "menu/screens.h"
#include "platform/drives.h"
#include "tests/battle_play/demo_battle_fixture.h"
#include "tests/field/fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

// The test's steps around every field frame: before its input poll and after its last call, with the frame's
// number from 1. A save at a frame's end is the camp menu's; one before the first poll is "at once".
std::function<void(int)> g_atFrameStart, g_atFrameEnd;
int g_frame = 0;
void FrameStart() {
  if (g_atFrameStart) g_atFrameStart(g_frame + 1);
  kFieldFrameCalls.pollInput();
}
int FrameEnd() {
  const int keys = kFieldFrameCalls.keyboardMouse();
  ++g_frame;
  if (g_atFrameEnd) g_atFrameEnd(g_frame);
  return keys;
}

class StorySaveTest : public vyktest::FieldTest {
 protected:
  // The game's own frame calls, with the test's steps around each frame.
  vyktest::ScopedSwap<FieldFrameCalls> frame_{FieldFrame, kFieldFrameCalls};

  void SetUp() override {
    FieldTest::SetUp();
    UseDemoDataSet("story-save");
    LoadMasterTables();
    NewGameRoster();
    frame_->pollInput = FrameStart;
    frame_->keyboardMouse = FrameEnd;
    FieldScene.Reset();
  }
  void TearDown() override {
    g_atFrameStart = g_atFrameEnd = nullptr;
    FieldScene.Reset();
    FreeMasterTables();
    FieldTest::TearDown();
  }
  // Runs the zone job of the destination (a new game's town, or the zone of the slot to restore) with the
  // step at every frame's end, until the step leaves.
  void RunZone(const std::function<void(int)>& step) {
    g_frame = 0;
    g_atFrameEnd = step;
    FieldJob();
    g_atFrameEnd = nullptr;
  }
  // The field is left at the end of this frame (the zone ends with it).
  static void Leave() {
    FieldScene.controlMode = 2;
    std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
    std::strcpy(MapState.destination, "Title");
  }
  static std::string SlotFile(int slot) {
    char name[kSaveSlotPathSize];
    SaveSlotPath(name, sizeof name, slot);
    std::string path = name;
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }
  // The game's own save into slot 1, its file kept under the moment's name.
  void SaveMoment(const std::string& moment) {
    ASSERT_TRUE(WriteSaveSlot(1)) << moment;
    saves_.push_back({moment, vyktest::ReadFile(Path(SlotFile(1)))});
  }
  // The blocks of a slot file: everything between the header (play time) and the trailer (its sum), without
  // the play-time clock's two stamps of the millisecond clock (taken anew at every load).
  static std::string Blocks(const std::string& file) {
    if (file.size() < sizeof(SaveHeader) + kMinBlockBytes[kBlockMapState] + sizeof(GameStateBlock) + 1) return {};
    std::string blocks = file.substr(sizeof(SaveHeader), file.size() - sizeof(SaveHeader) - 1);
    const size_t stamps = kMinBlockBytes[kBlockMapState] + offsetof(GameStateBlock, playTime);
    blocks.replace(stamps, 2 * sizeof(uint32_t), 2 * sizeof(uint32_t), '\0');
    return blocks;
  }
  // Restores the save from slot 2 as the load screen chooses it; at once saves it again into slot 3 (the
  // blocks must be those it was restored from), then plays on for the frames and leaves.
  void RestoreAndPlayOn(const std::string& moment, const std::string& file, int frames) {
    SCOPED_TRACE(moment);
    vyktest::WriteFile(Path(SlotFile(2)), file);
    plat::headless::ClearTrace();
    ASSERT_TRUE(CheckSaveSlot(2));
    bool savedAgain = false;
    g_atFrameStart = [&](int frame) {
      if (frame != 1) return;
      savedAgain = WriteSaveSlot(3);
    };
    RunZone([&](int frame) {
      if (frame == frames) Leave();
    });
    g_atFrameStart = nullptr;
    EXPECT_TRUE(Lines("save-slot 2 restore-broken").empty());
    EXPECT_TRUE(Lines("field-state refused").empty());
    EXPECT_TRUE(Lines("retry-screen").empty());
    ASSERT_TRUE(savedAgain);
    const std::string before = Blocks(file), after = Blocks(vyktest::ReadFile(Path(SlotFile(3))));
    EXPECT_EQ(after.size(), before.size());
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    EXPECT_EQ(at, before.size()) << "the blocks differ from byte " << at << " of " << before.size();
    EXPECT_EQ(g_frame, frames) << "the restored game runs its frames";
  }

  struct Moment {
    std::string name, file;
  };
  std::vector<Moment> saves_;
};

// The demo story by frames (a frame is 33 ms): the town entered, the person clicked and her talk, the question
// answered "yes", the herb, the walk to the path's end and the step off it into the forest.
struct Input {
  int frame;
  const char* command;
};
const Input kStory[] = {
    {20, "mouse on the person"}, {21, "button left down"},  {23, "button left up"},    {26, "mouse 600 460"},
    {140, "button left down"},   {143, "button left up"},   {200, "mouse 174 238"},    {203, "button left down"},
    {206, "button left up"},     {209, "mouse 600 460"},    {260, "button left down"}, {263, "button left up"},
    {290, "mouse 272 464"},      {293, "button left down"}, {296, "button left up"},   {299, "mouse 600 460"},
    {545, "key DOWN down"},      {554, "key DOWN up"},
};

TEST_F(StorySaveTest, SavesAtEveryMomentOfTheStoryLoadAndGoOnAndSaveTheSameBlocks) {
  struct Save {
    int frame;
    const char* moment;
  } moments[] = {
      {2, "the town's entry fading in"}, {40, "after the town's entry"}, {100, "the person talking"},
      {215, "the question answered"},    {270, "after the herb"},        {420, "walking to the path"},
      {560, "leaving the town"},         {600, "the forest's entry"},    {700, "in the forest"},
  };
  std::strcpy(MapState.destination, "00");
  RunZone([&](int frame) {
    for (const Input& in : kStory) {
      if (in.frame != frame) continue;
      if (std::strcmp(in.command, "mouse on the person") != 0) {
        Apply(in.command);
        continue;
      }
      // The mouse on her picture where she stands.
      const FieldObject* kana = MapContents.people[0];
      Apply("mouse " + std::to_string(kana->pixelX - FieldGround.scrollX + 8) + " " +
            std::to_string(kana->pixelY - FieldGround.scrollY - 10));
    }
    for (const Save& m : moments) {
      if (m.frame == frame) SaveMoment(m.moment);
    }
    if (frame == 720) Leave();
  });
  ASSERT_EQ(saves_.size(), std::size(moments));
  // The story was played: the talk, the answer, the herb, the way out and the forest's own events.
  EXPECT_EQ(vyktest::StepsOutOfOrder(plat::headless::TraceLines(),
                                     {"map-load FL00_S01._AC", "event-start 1", "event-call 2",
                                      "event-answer 1 flag 12", "event-start 3", "event-item UHERB1",
                                      "event-start 4", "map-load FL00_S02._AC", "event-start 1", "event-start 2"}),
            std::vector<std::string>{});
  for (const Moment& m : saves_) RestoreAndPlayOn(m.name, m.file, 60);
}

// A game saved on the field through the game's own save (the camp menu's, at a frame's end) is chosen on the
// title's load screen, entered where it was saved, and played on: the leader walks down by the key.
TEST_F(StorySaveTest, AGameSavedOnTheFieldLoadsFromTheTitleAndGoesOn) {
  std::strcpy(MapState.destination, "00");
  int32_t savedX = 0, savedY = 0;
  RunZone([&](int frame) {
    if (frame != 40) return;
    ASSERT_TRUE(WriteSaveSlot(1));
    savedX = Player->pixelX;
    savedY = Player->pixelY;
    Leave();
  });
  // The title: its load item, then slot 1's row of the load screen.
  OpeningMoviePlayed = 1;
  const uint32_t now = plat::Millis();
  const auto at = [now](uint32_t ms, const std::string& command) {
    return "at ms " + std::to_string(now + ms) + " " + command + "\n";
  };
  Script(at(1000, "mouse 280 357") + at(1500, "button left down") + at(1600, "button left up") +
         at(3000, "mouse 200 165") + at(3100, "button left down") + at(3200, "button left up"));
  plat::headless::ClearTrace();
  NextJob = kJobNone;
  TitleJob();
  EXPECT_EQ(NextJob, kJobField);
  EXPECT_EQ(FieldScene.restoreSlot, 1);
  int32_t restoredX = -1, restoredY = -1, walkedY = -1;
  RunZone([&](int frame) {
    if (frame == 1 && Player) {
      restoredX = Player->pixelX;
      restoredY = Player->pixelY;
      Apply("key DOWN down");
    }
    if (frame == 30) {
      Apply("key DOWN up");
      if (Player) walkedY = Player->pixelY;
      Leave();
    }
  });
  EXPECT_EQ(vyktest::StepsOutOfOrder(plat::headless::TraceLines(),
                                     {"title load", "load-screen", "load-slot 1", "zone 00 first-map fl00_s01",
                                      "map-load FL00_S01._AC"}),
            std::vector<std::string>{});
  EXPECT_TRUE(Lines("load-slot 1 refused").empty());
  EXPECT_TRUE(Lines("save-slot 1 restore-broken").empty());
  EXPECT_EQ(g_frame, 30);
  EXPECT_EQ(restoredX, savedX);
  EXPECT_EQ(restoredY, savedY);
  EXPECT_GT(walkedY, restoredY) << "the leader walked down";
}

// A second game that saves into the slot after the load's check (its save renamed over the slot, as every save
// is made) does not mix into the load: the game restored is the whole save that was checked, its blocks byte for
// byte, and the slot's new file is left as it is.
TEST_F(StorySaveTest, ASaveRenamedOverTheSlotAfterItsCheckIsNotMixedIntoTheLoad) {
  std::strcpy(MapState.destination, "00");
  RunZone([&](int frame) {
    if (frame == 40) SaveMoment("after the town's entry");
    if (frame != 300) return;
    SaveMoment("after the herb");
    Leave();
  });
  ASSERT_EQ(saves_.size(), 2u);
  const std::string checked = saves_[0].file, other = saves_[1].file;
  ASSERT_TRUE(Blocks(other) != Blocks(checked));
  vyktest::WriteFile(Path(SlotFile(2)), checked);
  plat::headless::ClearTrace();
  ASSERT_TRUE(CheckSaveSlot(2));
  // The other game's save: written beside the slot and renamed over it.
  vyktest::WriteFile(Path("save/other.tmp"), other);
  ASSERT_EQ(std::rename(Path("save/other.tmp").c_str(), Path(SlotFile(2)).c_str()), 0);
  bool savedAgain = false;
  g_atFrameStart = [&](int frame) {
    if (frame == 1) savedAgain = WriteSaveSlot(3);
  };
  RunZone([&](int frame) {
    if (frame == 2) Leave();
  });
  g_atFrameStart = nullptr;
  EXPECT_TRUE(Lines("save-slot 2 restore-broken").empty());
  ASSERT_TRUE(savedAgain);
  EXPECT_TRUE(Blocks(vyktest::ReadFile(Path(SlotFile(3)))) == Blocks(checked))
      << "the restored game is the one the check passed";
  EXPECT_TRUE(vyktest::ReadFile(Path(SlotFile(2))) == other);
}

// The demo's own saved game (slot 1) says on its header what the game inside holds: restored, its play-time
// clock read as the camp menu reads it, and saved again at once by the game's own save, whose header is made
// from the game it holds, the header is the same (the zone, the leader's name and level, the play time).
TEST_F(StorySaveTest, TheDemosSavedGameHeaderSaysWhatTheGameInsideHolds) {
  SaveHeader shipped{};
  ASSERT_TRUE(ReadSaveHeader(1, &shipped));
  ASSERT_TRUE(CheckSaveSlot(1));
  bool savedAgain = false;
  g_atFrameStart = [&](int frame) {
    if (frame != 1) return;
    UpdatePlayTime();
    savedAgain = WriteSaveSlot(3);
  };
  RunZone([&](int frame) {
    if (frame == 2) Leave();
  });
  g_atFrameStart = nullptr;
  ASSERT_TRUE(savedAgain);
  SaveHeader again{};
  ASSERT_TRUE(ReadSaveHeader(3, &again));
  EXPECT_STREQ(again.zone, shipped.zone);
  EXPECT_EQ(std::string(again.leaderName, strnlen(again.leaderName, sizeof again.leaderName)),
            std::string(shipped.leaderName, strnlen(shipped.leaderName, sizeof shipped.leaderName)));
  EXPECT_EQ(again.level, shipped.level);
  EXPECT_EQ(again.hours, shipped.hours);
  EXPECT_EQ(again.minutes, shipped.minutes);
  EXPECT_EQ(shipped.minutes, 25u) << "the saved game has been played for a while";
}

// ---- after a battle ----

// The battle a contact on the field starts, the game's own, with the player's clicks for its result lines (they
// end with the battle); the field frame it is fought in and its result. The party's turns strike the first
// enemy standing with a blow that knocks it out, or leave the battle in the first turn; the enemies' turns are
// their own.
bool g_leave = false;
int g_battleFrame = 0, g_battleResult = -1;
int32_t FightTheContact(int32_t direction, const char* group) {
  std::string error;
  EXPECT_TRUE(plat::headless::LoadScript(vyktest::ClicksNowAndThen(plat::Millis()), &error)) << error;
  g_battleResult = BattleFromField(direction, group);
  g_battleFrame = g_frame + 1;
  EXPECT_TRUE(plat::headless::LoadScript("", &error)) << error;
  return g_battleResult;
}
void StrikeOrLeave(int32_t slot) {
  RunPartyTurnFrames(slot, [](int32_t actor) { vyktest::AttackFirstEnemyOrLeave(actor, 999, g_leave); });
}

int DefeatedWalkers() {
  int n = 0;
  for (int32_t i = 0; i < FieldEnemies.count; ++i) n += FieldEnemies.walkers[i].state == kWalkerDefeated;
  return n;
}

// The battle won, or left.
class StoryBattleSaveTest : public StorySaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    StorySaveTest::SetUp();
    g_leave = GetParam();
    g_battleFrame = 0;
    g_battleResult = -1;
    turns_->party = StrikeOrLeave;
  }
  vyktest::ScopedSwap<FieldBattleFn> battle_{FieldBattle, FightTheContact};
  vyktest::ScopedSwap<TurnRoutineSet> turns_{TurnRoutines};
};

// The town entered, the leader walks to and fro through the roaming enemies' area until a walker is touched,
// and the battle is fought; back on the field the game is saved at once, again while the leader walks on
// (the walker defeated, the contact pause running), and each save is restored, goes on, and saves the same
// blocks at once.
TEST_P(StoryBattleSaveTest, SavesAfterABattleOnTheFieldLoadAndGoOnAndSaveTheSameBlocks) {
  std::strcpy(MapState.destination, "00");
  plat::headless::ClearTrace();
  RunZone([&](int frame) {
    if (g_battleFrame == 0) {
      const int at = frame % 180;
      if (at == 40 || at == 130) Apply(at == 40 ? "mouse 575 85" : "mouse 450 50");
      if (at == 41 || at == 131) Apply("button left down");
      if (at == 43 || at == 133) Apply("button left up");
      if (frame == 5000) Leave();
      return;
    }
    if (frame == g_battleFrame) {
      EXPECT_EQ(DefeatedWalkers(), 1) << "the walker touched is down";
      SaveMoment("back on the field after the battle");
    }
    if (frame == g_battleFrame + 5) Apply("mouse 200 300");
    if (frame == g_battleFrame + 6) Apply("button left down");
    if (frame == g_battleFrame + 8) Apply("button left up");
    if (frame == g_battleFrame + 20) {
      EXPECT_EQ(Player->walkState, kPlayerMoving);
      EXPECT_GT(Player->contactPause, 0);
      SaveMoment("walking on after the battle");
    }
    if (frame == g_battleFrame + 40) Leave();
  });
  ASSERT_GT(g_battleFrame, 0) << "no walker was touched";
  EXPECT_EQ(g_battleResult, 1) << "the party is back on the field";
  EXPECT_EQ(Lines("victory money").empty(), g_leave) << "won, or left";
  EXPECT_TRUE(Lines("game-over").empty());
  ASSERT_EQ(saves_.size(), 2u);
  for (const Moment& m : saves_) RestoreAndPlayOn(m.name, m.file, 60);
}

INSTANTIATE_TEST_SUITE_P(WonOrLeft, StoryBattleSaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Left" : "Won");
                         });

}  // namespace
