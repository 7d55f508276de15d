// The battle's set-up: kinds and music, the enemy group with its placement in rand's order, the stats of a
// level, the party, the shared and the dropped graphics, the teardown, and each broken file or name.
#include "battle/setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/enemygroup.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/results.h"
#include "battle/state.h"
#include "data/mapstate.h"
#include "gfx/drawqueue.h"
#include "gfx/sprite.h"
#include "tests/battle/fixture.h"

namespace {

using writers::EnemyEntry;
using writers::EnemyGroupContent;

class BattleSetupTest : public vyktest::BattleTest {
 protected:
  // A field open around the player, seen from (1, 1): grid cell (x, y) is map tile (x, y).
  void OpenField() {
    WriteData();
    Field(Open(15, 17), 1, 1, 7, 10);
  }
  static writers::CharacterSheet Sheet(int hp, int stat, int growth) {
    writers::CharacterSheet s;
    s.maxHp = hp;
    s.maxMp = 20;
    s.str = s.dex = s.intel = stat;
    s.hpGrowth = s.mpGrowth = s.strGrowth = s.dexGrowth = s.intGrowth = growth;
    return s;
  }
};

TEST_F(BattleSetupTest, KindsSpecialFlagsAndTracksByEntryAndName) {
  struct Case {
    int field;
    const char* name;
    int kind, special, track;
  } cases[] = {
      {0, "21BIG05", 16, 1, 5},  {1, "21BIG05", 0, 0, 14}, {0, "ANY", 1, 0, 14},    {0, "17INFEBO", 2, 0, 24},
      {0, "21BIG01", 3, 1, 19},  {0, "21BIG02", 5, 1, 3},  {0, "2108LUB", 6, 0, 3}, {0, "21BIG06", 17, 1, 20},
      {0, "21BIG09", 20, 1, 33}, {0, "21MEDI", 15, 0, 24}, {0, "21BIG0", 1, 0, 14}, {0, "21BIG055", 1, 0, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleParams = BattleParamsBlock{};
    BattleParams.FieldEncounter = c.field;
    std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "%s", c.name);
    SelectBattleKind();
    EXPECT_EQ(BattleParams.BattleKind, c.kind);
    EXPECT_EQ(BattleParams.SpecialBattle, c.special);
    EXPECT_EQ(BattleTrack(BattleParams.BattleKind), c.track);
  }
}

// Seed 4 gives rand 51, 17945, 27159, 386, 17345: the front list has 27 cells and the rear list 10.
TEST_F(BattleSetupTest, EnemiesTakeTheirCellsInRandsOrder) {
  AddCharacter("E1", Sheet(30, 7, 4));
  AddCharacter("E2", Sheet(40, 5, 1));
  EnemyGroupContent g;
  g.enemies = {{.id = "E1", .level = 1, .placement = 1},
               {.id = "E2", .level = 3, .placement = 0},
               {.id = "E1", .level = 0, .placement = 1},
               {.id = "E1", .level = 2, .placement = 2}};
  LooseGroup("G1", g);
  OpenField();
  GameSrand(4);
  LoadUnits(0, "G1");
  ASSERT_EQ(BattleParams.EnemyCount, 4);
  ASSERT_EQ(BattleParams.UnitCount, 8);
  struct Expect {
    int x, y;
  } cells[] = {
      {7, 7}, {5, 4}, {4, 5}, {7, 5}};  // 51 % 27 = 24; 17945 % 10 = 5; 27159 % 27 = 24 again, 386 % 27 = 8
  for (int i = 0; i < 4; ++i) {
    const BattleUnit& u = Unit(4 + i);
    SCOPED_TRACE(i);
    EXPECT_EQ(u.CellX, cells[i].x);
    EXPECT_EQ(u.CellY, cells[i].y);
    EXPECT_EQ(u.PixelX, cells[i].x * 48 + 24);
    EXPECT_EQ(u.PixelY, cells[i].y * 32 + 16);
    EXPECT_EQ(u.UnitState, kUnitActive);
    EXPECT_EQ(u.Facing, 2);  // the party faces up
    EXPECT_EQ(u.UnitDrawMode, 10);
    EXPECT_EQ(u.EntryMode, 2);
    EXPECT_EQ(u.Layer, 1);
    EXPECT_EQ(u.Kind, 999);  // no enemy id table yet
  }
  EXPECT_EQ(GameRand(), 27504);  // nothing else drew
  EXPECT_STREQ(Unit(4).Id, "E1");
  EXPECT_STREQ(Unit(5).Id, "E2");
  // Same ids share one slot; a new id has its own.
  EXPECT_EQ(Unit(6).SpriteSlot, Unit(4).SpriteSlot);
  EXPECT_EQ(Unit(7).SpriteSlot, Unit(4).SpriteSlot);
  EXPECT_NE(Unit(5).SpriteSlot, Unit(4).SpriteSlot);
  EXPECT_EQ(SpriteSlot.count[Unit(4).SpriteSlot], 8);
  EXPECT_EQ(Unit(4).CharTail[399], 0x3C);
  EXPECT_EQ(std::string(Unit(4).Animations[2].name), "基本待機D");
}

TEST_F(BattleSetupTest, ALevelScalesTheSheet) {
  AddCharacter("E1", Sheet(30, 7, 4));
  AddCharacter("BIG", Sheet(150000, 7, 10));
  EnemyGroupContent g;
  g.enemies = {
      {.id = "E1", .level = 1}, {.id = "E1", .level = 3}, {.id = "E1", .level = -5}, {.id = "BIG", .level = 2}};
  LooseGroup("G", g);
  OpenField();
  LoadUnits(0, "G");
  struct Case {
    int unit, level, maxHp, hp, maxMp, str;
  } cases[] = {
      {4, 1, 30, 30, 20, 7},           // level 1 keeps the sheet as read
      {5, 3, 38, 38, 28, 78},          // 7 x 10 + 4 x 2
      {6, 1, 30, 30, 20, 7},           // below 1 counts as 1
      {7, 2, 100009, 100009, 30, 80},  // HP cut to 99,999 first, then the growth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const CharacterRecord& s = Unit(c.unit).Sheet;
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.maxHp, c.maxHp);
    EXPECT_EQ(s.hp, c.hp);
    EXPECT_EQ(s.maxMp, c.maxMp);
    EXPECT_EQ(s.mp, c.maxMp);
    EXPECT_EQ(s.str, c.str);
    EXPECT_EQ(s.dex, c.str);
    EXPECT_EQ(s.intel, c.str);
  }
}

TEST_F(BattleSetupTest, RearEnemiesBeyondTheRearCellsAreDroppedUnlessThereAreNone) {
  AddCharacter("E1");
  EnemyGroupContent five;
  for (int i = 0; i < 5; ++i) five.enemies.push_back({.id = "E1", .placement = 0});
  LooseGroup("FIVE", five);
  // Direction 0's rear cells are rows 3 and 4, columns 5..9: walling six of them leaves four.
  std::vector<std::string> rows = Open(15, 17);
  for (int x = 5; x <= 9; ++x) rows[3][x] = '#';
  rows[4][5] = '#';
  WriteData();
  Field(rows, 1, 1, 7, 10);
  LoadUnits(0, "FIVE");
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(Unit(i).UnitState, kUnitActive) << i;
    EXPECT_EQ(Unit(i).CellY, 4) << i;
  }
  EXPECT_STREQ(Unit(8).Id, "");  // dropped: a free slot
  EXPECT_EQ(Unit(8).UnitState, kUnitNotPlaced);
  FreeBattleUnits();
  FreeGridPathSearch();
  FreeBattleGrid();

  // With every rear cell walled the rear list is empty from the start: the front list takes them all.
  rows[4] = rows[3];
  LeaveField();
  Field(rows, 1, 1, 7, 10);
  LoadUnits(0, "FIVE");
  for (int i = 4; i < 9; ++i) {
    EXPECT_EQ(Unit(i).UnitState, kUnitActive) << i;
    EXPECT_EQ(EnemyPlacementMap(0)[Unit(i).CellY * 15 + Unit(i).CellX], 3) << i;
  }
}

// A dropped enemy's slot and shadow bank are freed at once: a battle repeated far more often than there are
// sprite slots never runs out of them.
TEST_F(BattleSetupTest, RepeatedBattlesWithDroppedEnemiesKeepTheirSlots) {
  // Ids of the enemy table, so that the 300 rounds show no notice boxes.
  AddCharacter("02EG01");
  AddCharacter("02ES01");
  EnemyGroupContent g;
  for (int i = 0; i < 10; ++i) g.enemies.push_back({.id = "02EG01", .placement = 0});
  g.enemies.push_back({.id = "02ES01", .placement = 0});  // the eleventh rear enemy: no cell left
  LooseGroup("MANY", g);
  OpenField();
  FieldMap.header.shadowStyle = 1;
  FieldMap.header.shadowLength = 5;
  int free = 0;
  for (int s = 0; s < kSpriteSlotsHandedOut; ++s) free += SpriteSlot.count[s] == 0 && !SpriteSlot.taken[s];
  for (int round = 0; round < 300; ++round) {
    LoadUnits(0, "MANY");
    ASSERT_STREQ(Unit(14).Id, "") << round;
    FreeBattleUnits();
    FreeGridPathSearch();
    FreeBattleGrid();
  }
  int after = 0;
  for (int s = 0; s < kSpriteSlotsHandedOut; ++s) after += SpriteSlot.count[s] == 0 && !SpriteSlot.taken[s];
  EXPECT_EQ(after, free);
  for (int s = 0; s < kSpriteSlots; ++s) {
    if (SpriteSlot.count[s] == 0) {
      EXPECT_EQ(ShadowBank.count[s], 0) << s;
    }
  }
}

TEST_F(BattleSetupTest, ThePartyStandsOnTheLeadersCellWithTheRosterSheets) {
  AddCharacter("E1");
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  LooseGroup("G", g);
  GameState.records[1].exp = 30;  // below level 2's 36
  GameState.records[1].durability[0] = 0x12345;
  std::snprintf(GameState.records[1].equipment[0], 12, "%s", "0SWORD");
  OpenField();
  LoadUnits(0, "G");
  const BattleUnit& leader = Unit(0);
  EXPECT_STREQ(leader.Id, "00CYRA1F");
  EXPECT_EQ(leader.RosterIndex, 0);
  EXPECT_EQ(leader.Kind, 1);  // roster 0, digit 1
  EXPECT_EQ(leader.CellX, 7);
  EXPECT_EQ(leader.CellY, 10);
  EXPECT_EQ(leader.SpriteSlot, leader_.spriteSlot);  // the field player's, lent
  EXPECT_EQ(leader.UnitState, kUnitActive);
  const BattleUnit& second = Unit(1);
  EXPECT_STREQ(second.Id, "01KANA1B");  // its battle graphics
  EXPECT_EQ(second.RosterIndex, 1);
  EXPECT_EQ(second.Kind, 11);
  EXPECT_EQ(second.Sheet.exp, 30);  // the sheet is the roster's, not the file's
  EXPECT_EQ(second.Sheet.maxHp, 50);
  EXPECT_EQ(second.CellX, 7);
  EXPECT_EQ(second.CellY, 10);
  EXPECT_NE(second.SpriteSlot, leader.SpriteSlot);
  EXPECT_EQ(second.ShadowOn, 1);
  EXPECT_STREQ(Unit(2).Id, "");
  EXPECT_EQ(Unit(2).UnitState, kUnitNotPlaced);
  // The equipment rows: none in the weapon table, only the durability's low 16 bits.
  CopyUnitEquipmentRows();
  uint16_t low;
  std::memcpy(&low, reinterpret_cast<const uint8_t*>(&second.EquipRows[0]) + 160, 2);
  EXPECT_EQ(low, 0x2345);
  EXPECT_EQ(second.EquipRows[0].id[0], 0);
}

// The roster index is found once by the id's first six characters and kept: a seventh character that is no
// digit (or none at all) changes only Kind's last digit.
TEST_F(BattleSetupTest, TheRosterIndexNeverComesFromTheIdsDigit) {
  AddCharacter("E1");
  AddCharacter("07ZEROXB");
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  LooseGroup("G", g);
  Member(7, "07ZEROXF", 1);  // its seventh character is 'X'
  std::memset(GameState.records[1].id, 0, 8);
  OpenField();
  LoadUnits(0, "G");
  EXPECT_EQ(Unit(1).RosterIndex, 7);
  EXPECT_EQ(Unit(1).Kind, 70);
  Unit(1).Sheet.exp = 500;
  Unit(1).Sheet.hp = 0;
  BattleParams.BattleState = kBattleEscaped;
  SettleDefeatOrEscape();
  EXPECT_EQ(GameState.records[7].exp, 500);
  EXPECT_EQ(GameState.records[7].hp, 1);
}

TEST_F(BattleSetupTest, ABigEnemyBattlePutsItsEnemiesOnTheirCells) {
  AddCharacter("BOSS");
  EnemyGroupContent g;
  g.enemies = {{.id = "BOSS"}, {.id = "BOSS"}, {.id = "BOSS"}, {.id = "BOSS"}};
  Pack({{"21BIG05", g}, {"OTHER", {}}});
  OpenField();
  LoadUnits(0, "21BIG05", 0);
  ASSERT_EQ(BattleParams.BattleKind, 16);
  PlaceBossFormation();
  EXPECT_EQ(Unit(4).CellX, 6);
  EXPECT_EQ(Unit(4).CellY, 7);
  EXPECT_EQ(Unit(4).PixelX, 6 * 48 + 24);
  EXPECT_EQ(Unit(5).CellX, 4);
  EXPECT_EQ(Unit(5).CellY, 10);
  EXPECT_EQ(Unit(6).CellX, 9);
  EXPECT_EQ(Unit(6).CellY, 10);
  // The fourth keeps its random cell; slots beyond the group are left alone.
  EXPECT_EQ(EnemyPlacementMap(0)[Unit(7).CellY * 15 + Unit(7).CellX], 3);
}

// The whole set-up through the screen, and the teardown: the field's ground set current again, the window
// libraries and the enemies' slots freed, the field player's slot kept.
TEST_F(BattleSetupTest, SetupAndTeardownLeaveTheFieldAsItWas) {
  AddCharacter("E1");
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}, {.id = "E1"}};
  Pack({{"G", g}});
  OpenField();
  int free = 0;
  for (int s = 0; s < kSpriteSlotsHandedOut; ++s) free += SpriteSlot.count[s] == 0 && !SpriteSlot.taken[s];
  BattleParams = BattleParamsBlock{};
  BattleParams.FieldEncounter = 1;
  std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "G");
  BattleParams.FieldGround = &ground_;
  BattleParams.PlayerTileX = 7;
  BattleParams.PlayerTileY = 10;
  LendLeaderGraphics();
  ASSERT_EQ(SetupBattle(), 1);
  EXPECT_EQ(CurrentMapChipSet, &BattleGround);
  EXPECT_EQ(SpriteSlot.count[BattleParams.WindowSlot2], 2);
  // The party jumps from the leader's cell to its formation: position 0 on the anchor (7, 12), position 2 to
  // its left, both facing up.
  EXPECT_EQ(Unit(0).SlideFromX, 7 * 48 + 24);
  EXPECT_EQ(Unit(0).TargetCellX, 7 * 48 + 24);
  EXPECT_EQ(Unit(0).TargetCellY, 12 * 32 + 16);
  EXPECT_EQ(Unit(1).TargetCellX, 6 * 48 + 24);
  EXPECT_EQ(Unit(1).EntryMode, 1);
  EXPECT_EQ(Unit(1).Facing, 0);
  EndBattle();
  EXPECT_EQ(CurrentMapChipSet, &ground_);
  EXPECT_EQ(BattleParams.Units, nullptr);
  EXPECT_EQ(BattleParams.UnitCount, 0);
  EXPECT_EQ(BattleParams.Cells, nullptr);
  EXPECT_EQ(BattleParams.BattlePicture, nullptr);
  EXPECT_EQ(BattleGround.width, 0);
  int after = 0;
  for (int s = 0; s < kSpriteSlotsHandedOut; ++s) after += SpriteSlot.count[s] == 0 && !SpriteSlot.taken[s];
  EXPECT_EQ(after, free);
  EXPECT_GT(SpriteSlot.count[leader_.spriteSlot], 0);
}

// The entry after the whitened frames: unit j starts its 17 ticks of entry at frame 4 + 3j (party slots first,
// an empty slot keeping its turn), and the entry ends with the frame in which the last one has arrived; a unit
// that never arrives (a member without the jump pose) holds it for 152 frames. The frames are counted as the
// screen shows them: the set-up presents its seven whitened frames, then one per entry frame.
TEST_F(BattleSetupTest, EachUnitEntersThreeFramesAfterTheOneBeforeFromTheFifthFrame) {
  AddCharacter("02LINA1B");  // without the jump pose
  AddPose("回避", 4, {0, 1});
  AddCharacter("E1", Sheet(30, 7, 4));
  for (int n : {1, 2, 4}) {
    EnemyGroupContent g;
    g.enemies.assign(static_cast<size_t>(n), EnemyEntry{.id = "E1", .placement = 1});
    LooseGroup("G" + std::to_string(n), g);
  }
  OpenField();
  const auto entryFrames = [this](const char* group) {
    BattleParams = BattleParamsBlock{};
    BattleParams.FieldEncounter = 1;
    std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "%s", group);
    BattleParams.FieldGround = &ground_;
    BattleParams.PlayerTileX = 7;
    BattleParams.PlayerTileY = 10;
    LendLeaderGraphics();
    const uint32_t before = plat::headless::Presents();
    EXPECT_EQ(SetupBattle(), 1) << group;
    const uint32_t frames = plat::headless::Presents() - before - 7;
    EndBattle();
    return frames;
  };
  const struct {
    const char* group;
    int lastUnit;
  } cases[] = {{"G1", 4}, {"G2", 5}, {"G4", 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(entryFrames(c.group), static_cast<uint32_t>(4 + 3 * c.lastUnit + 17)) << c.group;
  }
  Member(2, "02LINA1F", 1);
  EXPECT_EQ(entryFrames("G1"), 152u);
}

TEST_F(BattleSetupTest, ABattleWithNoRoomChangesNothing) {
  WriteData();
  Field(Open(15, 17), 1, 1, 7, 1);  // the leader on the screen's top row
  BattleParams = BattleParamsBlock{};
  BattleParams.FieldGround = &ground_;
  BattleParams.PlayerTileX = 7;
  BattleParams.PlayerTileY = 1;
  ASSERT_EQ(SetupBattle(), 0);
  EXPECT_EQ(CurrentMapChipSet, &ground_);
  EXPECT_EQ(BattleParams.Cells, nullptr);
  EXPECT_EQ(BattleParams.Units, nullptr);
  EXPECT_EQ(BattleParams.BattlePicture, nullptr);
  EXPECT_EQ(RunBattleWith(Caller(), 0, "G", 1), 0);
}

// The entry's answer after the battle loop (its party turns escape at once here): 1, and the caller's map
// track again for a field battle; an event battle leaves the music to its event and holds four presents back.
TEST_F(BattleSetupTest, TheEntriesAnswerOneAfterAnEscape) {
  vyktest::TrackRecorder recorder;
  AddCharacter("E1");
  EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  LooseGroup("G", g);
  OpenField();
  music_ = 7;
  presentSkips_ = 0;
  GameState.records[0].hp = 0;
  EscapeAtOnce();
  EXPECT_EQ(RunBattleWith(Caller(), 0, "G", 1), 1);
  EXPECT_EQ(GameState.records[0].hp, 1);  // an escape brings a member at 0 HP back with 1
  EXPECT_EQ(recorder.played, (std::vector<int32_t>{14, 7}));
  EXPECT_EQ(presentSkips_, 0);
  EXPECT_EQ(CurrentMapChipSet, &ground_);
  recorder.played.clear();
  EXPECT_EQ(RunBattleWith(Caller(), 0, "G", 0), 1);
  EXPECT_EQ(recorder.played, (std::vector<int32_t>{14}));
  EXPECT_EQ(presentSkips_, 4);
}

TEST_F(BattleSetupTest, AnEncounterNameMustBeAPlainFileName) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"E0001", true}, {"21BIG05", true}, {"12345678901", true}, {"123456789012", false}, {"", false},
      {"..", false},   {".", false},      {"..\\objs", false},   {"a/b", false},          {"c:x", false},
      {"a\\b", false}, {"x\ty", false},   {"a..b", true},        {"\x95\x5C", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidEncounterName(c.name), c.valid) << c.name;
  // Refused before anything is built or read.
  EXPECT_EQ(RunBattleWith(Caller(), 0, "..\\Chars\\G", 1), 0);
  EXPECT_EQ(BattleParams.Cells, nullptr);
}

// Each broken file is the fatal error naming it.
TEST_F(BattleSetupTest, ABrokenGroupIsTheFatalErrorNamingIt) {
  AddCharacter("E1");
  EnemyGroupContent most;
  for (int i = 0; i < kMaxEnemies; ++i) most.enemies.push_back({.id = "E1"});
  LooseGroup("MOST", most);  // 37: accepted
  EnemyGroupContent over = most;
  over.enemies.push_back({.id = "E1"});
  LooseGroup("OVER", over);
  EnemyGroupContent huge;
  huge.enemies = {{.id = "E1"}};
  huge.count = 0xFFFFFFFF;
  LooseGroup("HUGE", huge);
  EnemyGroupContent shortGroup;
  shortGroup.enemies = {{.id = "E1"}};
  shortGroup.count = 2;
  Pack({{"SHORT", shortGroup}});
  ASSERT_TRUE(
      writers::SaveFile(folder_ + "/Chars/TINY.Enc", writers::Scramble({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})));
  AddCharacter("BAD");
  characters_.back().bytes.resize(500);  // a cut character file
  EnemyGroupContent bad;
  bad.enemies = {{.id = "BAD"}};
  LooseGroup("BADCHAR", bad);
  EnemyGroupContent many = most;
  for (int i = 0; i < 3; ++i) many.enemies.push_back({.id = "E1"});
  LooseGroup("MANY", many);
  OpenField();
  // 37 are read; of 38 and of 40 the first 37, the rest dropped as no battle places them.
  for (const char* group : {"MOST", "OVER", "MANY"}) {
    SCOPED_TRACE(group);
    plat::headless::ForgetUnansweredBoxes();  // each enemy of no table shows its box
    LoadUnits(0, group);
    EXPECT_EQ(BattleParams.EnemyCount, 37);
    EXPECT_EQ(BattleParams.UnitCount, 41);
    int placed = 0;
    for (int i = 4; i < BattleParams.UnitCount; ++i) placed += Unit(i).UnitState == kUnitActive;
    EXPECT_EQ(placed, 27);  // direction 0 has 27 front cells
    FreeBattleUnits();
    FreeGridPathSearch();
    FreeBattleGrid();
  }

  struct Case {
    const char* group;
    const char* box;
  } cases[] = {
      {"HUGE", "Broken File : Chars\\HUGE.Enc (4294967295 enemies, the first 37 need 12002 bytes, 338 there)"},
      {"SHORT", "Broken File : objs\\Enemy.Enc:SHORT.Enc (2 enemies need 662 bytes, 338 there)"},
      {"TINY", "Broken File : Chars\\TINY.Enc (no enemy count)"},
      {"BADCHAR", "Broken File : bad._ch ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const std::string box = FatalBox([&] {
      ASSERT_EQ(Prepare(0, c.group), 1);
      LoadEnemyGroup();
    });
    EXPECT_NE(box.find(Utf8(c.box)), std::string::npos) << box;
  }
}

TEST_F(BattleSetupTest, APartyMemberOffTheRosterIsFatal) {
  AddCharacter("02EG01");  // an id of the enemy table: the party's box is the first
  EnemyGroupContent g;
  g.enemies = {{.id = "02EG01"}};
  LooseGroup("G", g);
  OpenField();
  std::snprintf(MapState.partySlots[0], 12, "%s", "09NOBODY");
  const std::string box = FatalBox([&] {
    ASSERT_EQ(Prepare(0, "G"), 1);
    LoadEnemyGroup();
    LoadBattleParty();
  });
  EXPECT_NE(box.find("Not Main Party Character."), std::string::npos) << box;
}

}  // namespace
