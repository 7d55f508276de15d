// The field player over a written map, frame by frame as the field loop runs it: walking by keys and by a
// click, sidesteps, waits, contacts with roaming enemies, the camera, the saved part, and the picture of a walk.
#include "field/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/rand.h"
#include "event/events.h"
#include "event/scene.h"
#include "field/charbase.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/root.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/shadow.h"
#include "platform/headless/control.h"
#include "tests/field/fixture.h"
#include "tests/support/field_teardown.h"
#include "tests/support/golden.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/scrambled.h"

namespace {

// What the field menu makes of the root's reports: a click walks to the tile, a hold follows the mouse, its
// release stops, a walking key walks by keys.
std::vector<int32_t> Reports;
void FieldReports(int32_t, int32_t code, int32_t, int32_t) {
  Reports.push_back(code);
  if (code == kFieldReportClick) SetPlayerCommand(kPlayerWalkToTile);
  if (code == kFieldReportHeld) SetPlayerCommand(kPlayerFollowMouse);
  if (code == kFieldReportLongRelease) SetPlayerCommand(kPlayerNoCommand);
  if (code == kFieldReportWalkKey) SetPlayerCommand(kPlayerWalkByKeys);
}

// The battles a contact started, and the answer the next one gives.
struct BattleCall {
  int32_t direction;
  std::string encounter;
};
std::vector<BattleCall> Battles;
int32_t BattleAnswer = 0;
int32_t RecordBattle(int32_t direction, const char* encounter) {
  Battles.push_back({direction, encounter});
  return BattleAnswer;
}

// The rows of a map, '#' a wall, '.' open ground, 'k' a character's cell on a wall (bit 7 and bit 0), 'c' a
// character's cell (bit 7), 'e' a roaming enemy's cell (bit 6).
std::vector<uint8_t> Terrain(const std::vector<std::string>& rows) {
  std::vector<uint8_t> t;
  for (const std::string& r : rows) {
    for (char c : r) t.push_back(c == '#' ? 0x01 : c == 'k' ? 0x81 : c == 'c' ? 0x80 : c == 'e' ? 0x40 : 0);
  }
  return t;
}

// Grass with a darker line on the tile's left and top edges (5-5-5), so that the picture shows the grid.
std::vector<uint16_t> GroundTile() {
  std::vector<uint16_t> t(writers::kChipTilePixels, 0x0200 | 0x0004);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (x == 0 || y == 0) t[y * 48 + x] = 0x0100;
    }
  }
  return t;
}

class PlayerTest : public vyktest::FieldTest {
 protected:
  // Battles are recorded, not fought.
  vyktest::ScopedSwap<FieldBattleFn> battle_{FieldBattle, RecordBattle};

  void SetUp() override {
    FieldTest::SetUp();
    ClearShadowBanks();
    Reports.clear();
    Battles.clear();
    BattleAnswer = 0;
    EventRunner.Reset();
    FieldScene.Reset();
    KeyboardLayout = 0;
    ReservedCell = {-1, -1};
    FieldEnemies = {nullptr, 0};
    writers::CharacterSheet sheet;
    sheet.shortName = "ユーリ";
    writers::CharacterGraphics g{writers::WalkingBank(24, 40), writers::WalkingAnimations(), {}};
    Archive(1, {{"hero._ch", writers::CharacterFile(sheet, g)}});
  }
  void TearDown() override {
    vyktest::TearDownField();
    FieldTest::TearDown();
  }

  // Enters the map (a tile set of tile 0 where the rows are open and tile 1 on walls) with the player at the
  // tile, in control and active. The rows are walled up to a screen's 14 x 16 tiles, so that the camera stays
  // at (0, 0) on the small maps.
  void Enter(std::vector<std::string> rows, int32_t tileX, int32_t tileY, int32_t shadowStyle = 0) {
    for (std::string& r : rows) r.resize(std::max<size_t>(r.size(), 14), '#');
    while (rows.size() < 16) rows.push_back(std::string(rows[0].size(), '#'));
    writers::MapFileContent m;
    m.groundTileSet = "field01.arj";
    m.width = static_cast<int32_t>(rows[0].size());
    m.height = static_cast<int32_t>(rows.size());
    m.shadowStyle = shadowStyle;
    m.shadowLength = 5;
    m.terrain = Terrain(rows);
    writers::MapChipImage set;
    set.tiles = {GroundTile(), std::vector<uint16_t>(writers::kChipTilePixels, 0x4210)};
    set.width = static_cast<uint32_t>(m.width);
    set.height = static_cast<uint32_t>(m.height);
    for (uint8_t cell : m.terrain) set.ground.push_back(cell & 1);
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(m.groundTileSet),
                                  writers::WriteMapChipArchive(set)));
    Archive(3, {{"FPLAYER._AC", writers::MapFile(m)}});

    CreateWindowRoot(FieldReports);
    InitField(&FieldMap);
    InitMapChipSet(&FieldGround);
    LoadMap("FPLAYER._AC", 2, &FieldMap, &FieldGround, &FieldBackdrop, FieldRootWindow);
    SetCurrentMapChipSet(&FieldGround);
    // The map's own letters are taken as the loader keeps them (bit 7 and bit 6 included, for the cases).
    for (size_t i = 0; i < m.terrain.size(); ++i) FieldMap.terrain[i] = m.terrain[i];
    AllocPathGrid(m.width, m.height, FieldMap.terrain);
    Player = new FieldPlayer("hero", FieldMap.terrain, m.width, m.height, FieldRootWindow);
    Place(tileX, tileY);
    FieldScene.controlMode = 1;
    FieldScene.playerActive = 1;
    ResetInput();
  }
  static void Place(int32_t x, int32_t y) {
    Player->tileX = x;
    Player->tileY = y;
    Player->pixelX = x * 48 + 24;
    Player->pixelY = y * 32 + 16;
  }
  static uint8_t At(int32_t x, int32_t y) { return FieldMap.terrain[y * Player->grid.width + x]; }
  // Puts the rows into the map's top-left corner, walls everywhere else.
  static void Fill(const std::vector<std::string>& rows) {
    std::vector<std::string> all(Player->grid.height, std::string(Player->grid.width, '#'));
    for (size_t y = 0; y < rows.size(); ++y) all[y].replace(0, rows[y].size(), rows[y]);
    const std::vector<uint8_t> t = Terrain(all);
    std::memcpy(FieldMap.terrain, t.data(), t.size());
  }

  // One field frame in the loop's order, with the input of its moment.
  static void Frame() {
    plat::headless::AdvanceClock(33);
    ClearDrawQueue();
    PollInput();
    if (EventRunner.inputLock > 0) --EventRunner.inputLock;
    if (!FieldScene.paused) CameraFollow();
    DispatchWindowMouse();
    UpdateWindows();
    if (!FieldScene.paused && FieldScene.playerActive) PlayerStep();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Key(const char* name, bool down) { Apply(std::string("key ") + name + (down ? " down" : " up")); }
  // A click (press and release on the next frame; quick: both before one frame, as a tap gives them) at the
  // centre of a tile of the screen (camera at 0, 0).
  void ClickTile(int32_t x, int32_t y, bool quick = false) {
    Apply("mouse " + std::to_string(x * 48 + 24 + 8) + " " + std::to_string(y * 32 + 16));
    Frame();
    Apply("button left down");
    if (!quick) Frame();
    Apply("button left up");
    Frame();
    if (quick) Frame();
  }
  // Frames until the player stands still (at most limit); the frames taken.
  static int UntilStanding(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (Player->walkState == kPlayerStanding) return n;
    }
    return -1;
  }
};

TEST_F(PlayerTest, ACreatedPlayerStandsFacingDownUnplaced) {
  Enter({"....", "...."}, 1, 1);
  FieldPlayer* p = new FieldPlayer("hero", FieldMap.terrain, 4, 2, FieldRootWindow);
  EXPECT_EQ(p->tileX, kNotPlaced);
  EXPECT_EQ(p->tileY, kNotPlaced);
  // A game saved before an event places it holds that tile, and takes it back.
  std::vector<uint8_t> plain = SavedPlain("player.sav", SavePlayerState);
  EXPECT_EQ(Get(plain, 0), kNotPlaced);
  EXPECT_EQ(Get(plain, 4), kNotPlaced);
  p->tileY = 0;
  ASSERT_TRUE(LoadPlain("player.sav", plain, LoadPlayerState));
  EXPECT_EQ(p->tileY, kNotPlaced);
  EXPECT_EQ(p->facing, 2);
  EXPECT_EQ(p->walkState, kPlayerStanding);
  EXPECT_EQ(p->command, kPlayerNoCommand);
  EXPECT_EQ(p->layer, 1);
  EXPECT_EQ(p->graphicsIndex, 0) << "one character file for both";
  EXPECT_EQ(Player, p) << "the newest player is the one the field runs";
  EXPECT_EQ(p->frame, 2 * 2 + 1) << "the first sprite of the standing-down row";
  const int32_t expected[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p->animations[i], expected[i]) << i;
  DrawQueue.count = 0;
  p->Update();
  EXPECT_EQ(DrawQueue.count, 0) << "an unplaced player draws nothing";
}

// Each command as the field menu and the events give it; the tile to walk to is the one under the mouse with
// the camera's scroll added.
TEST_F(PlayerTest, EachCommandSetsUpItsWalk) {
  Enter(std::vector<std::string>(30, std::string(30, '.')), 4, 4);
  struct Case {
    int32_t command;
    int32_t wantCommand, wantState, wantTargetX, wantTargetY, wantKeyDirection, wantReplan;
  } cases[] = {
      {0, 0, kPlayerWaiting, 3, 3, -1, 0},
      {1, 1, kPlayerMoving, kNotPlaced, 3, -1, 0},
      {2, 2, kPlayerMoving, (100 + 300) / 48, (64 + 70) / 32, -1, 1},
      {3, 3, kPlayerMoving, kNotPlaced, 3, 2, 0},
      {4, 9, kPlayerWaiting, 3, 3, 2, 0},
      {-1, 9, kPlayerWaiting, 3, 3, 2, 0},
  };
  FieldGround.scrollX = 100;
  FieldGround.scrollY = 64;
  InputState.fieldX = 300;
  InputState.fieldY = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Player->command = 9;
    Player->walkState = kPlayerWaiting;
    Player->targetX = Player->targetY = 3;
    Player->replan = 0;
    WalkKeyDirection = 2;
    SetPlayerCommand(c.command);
    EXPECT_EQ(Player->command, c.wantCommand);
    EXPECT_EQ(Player->walkState, c.wantState);
    EXPECT_EQ(Player->targetX, c.wantTargetX);
    EXPECT_EQ(Player->targetY, c.wantTargetY);
    EXPECT_EQ(WalkKeyDirection, c.wantKeyDirection);
    EXPECT_EQ(Player->replan, c.wantReplan);
  }
}

TEST_F(PlayerTest, TheFieldIsSetUpBlackUnderItsRootAndTornDownOnlyWhenLoaded) {
  CreateWindowRoot(FieldReports);
  FieldMap.mapLoaded = 1;
  FieldMap.header.width = 9;
  CharBase.count = 3;
  FieldScene.fade = {0, 0};
  FieldScene.parallax = {4, 5, 1, 2, 0.5f, 0.25f};
  WalkKeyDirection = 1;
  InitField(&FieldMap);
  ASSERT_NE(FieldRootWindow, nullptr);
  EXPECT_EQ(FieldRootWindow->parent, WindowRoot);
  EXPECT_EQ(FieldRootWindow->id, 0);
  EXPECT_EQ(FieldMap.mapLoaded, 0);
  EXPECT_EQ(FieldMap.header.width, 0);
  EXPECT_EQ(CharBase.count, 0);
  EXPECT_EQ(FieldScene.fade.kind, 1);
  EXPECT_EQ(FieldScene.fade.level, 32);
  EXPECT_EQ(FieldScene.parallax.divisorX, 1);
  EXPECT_EQ(FieldScene.parallax.divisorY, 1);
  EXPECT_EQ(WalkKeyDirection, -1);
  FreeField(&FieldMap);  // nothing loaded: nothing to free
  DestroyWindowRoot();
  FieldRootWindow = nullptr;

  Enter({"...."}, 1, 0);
  ASSERT_EQ(FieldMap.mapLoaded, 1);
  FreeField(&FieldMap);
  EXPECT_EQ(FieldMap.mapLoaded, 0);
  EXPECT_EQ(FieldMap.terrain, nullptr);
}

// Running by keys: 12 pixels an update, 4 updates a tile; the release keeps the last key's facing.
TEST_F(PlayerTest, TheKeysRunTheLeaderFourFramesATileAndTheReleaseKeepsTheFacing) {
  Enter({"........", "........", "........"}, 2, 1);
  Key("RIGHT", true);
  Frame();
  EXPECT_EQ(Reports, std::vector<int32_t>{kFieldReportWalkKey});
  EXPECT_EQ(Player->command, kPlayerWalkByKeys);
  EXPECT_EQ(Player->facing, 1 + kFacingRun);
  EXPECT_EQ(ReservedCell.x, 3);
  EXPECT_EQ(At(3, 1) & 0x80, 0x80) << "the next cell is reserved";
  std::vector<int32_t> xs;
  for (int i = 0; i < 7; ++i) {
    Frame();
    xs.push_back(Player->pixelX);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{132, 144, 156, 168, 180, 192, 204}));
  EXPECT_EQ(Player->tileX, 4);
  Key("RIGHT", false);
  Frames(6);
  EXPECT_EQ(Player->pixelX, 216) << "stopped on the tile centre it had reached";
  EXPECT_EQ(Player->facing, 1) << "standing, facing the last key's way";
  EXPECT_EQ(Player->frame, 2 * 1 + 1);
  EXPECT_EQ(WalkKeyDirection, -1);
  EXPECT_EQ(At(4, 1) & 0x80, 0x80);
  EXPECT_EQ(At(3, 1) & 0x80, 0) << "the cells walked over are free again";
  EXPECT_EQ(At(5, 1) & 0x80, 0);
}

// A click whose press and release come together between two frames (a tap, a synthesised click) is a click too.
TEST_F(PlayerTest, AQuickClickWalksTheLeaderToo) {
  Enter({"........", "........", "........", "........"}, 1, 1);
  ClickTile(3, 1, true);
  EXPECT_EQ(Reports, std::vector<int32_t>{kFieldReportClick});
  EXPECT_EQ(Player->command, kPlayerWalkToTile);
  EXPECT_EQ(Player->targetX, 3);
}

// Walking to a clicked tile: 3 pixels an update, 16 updates a tile, along the planned route.
TEST_F(PlayerTest, AClickWalksTheLeaderSixteenFramesATileToTheTile) {
  Enter({"........", "........", "........", "........"}, 1, 1);
  ClickTile(5, 1);
  EXPECT_EQ(Reports, std::vector<int32_t>{kFieldReportClick});
  EXPECT_EQ(Player->command, kPlayerWalkToTile);
  EXPECT_EQ(Player->facing, 1 + kFacingWalk);
  EXPECT_EQ(Player->targetX, 5);
  Frames(16);
  EXPECT_EQ(Player->pixelX, 2 * 48 + 24);
  EXPECT_EQ(Player->tileX, 2);
  Frames(47);
  EXPECT_EQ(Player->pixelX, 5 * 48 + 24 - 3);
  EXPECT_EQ(Player->walkState, kPlayerMoving);
  Frame();
  EXPECT_EQ(Player->tileX, 5);
  EXPECT_EQ(Player->walkState, kPlayerStanding) << "arrived after 4 tiles of 16 frames";
  EXPECT_EQ(Player->facing, 1);
}

TEST_F(PlayerTest, APersonInTheRouteMakesTheLeaderWaitFifteenFramesThenGoAround) {
  Enter({".......", ".......", "......."}, 1, 1);
  ClickTile(5, 1);
  FieldMap.terrain[1 * Player->grid.width + 3] |= 0x80;  // someone steps into the row ahead
  Frames(16);
  ASSERT_EQ(Player->tileX, 2);
  EXPECT_EQ(Player->walkState, kPlayerWaiting);
  EXPECT_EQ(Player->facing, 1) << "standing while it waits";
  Frames(14);
  EXPECT_EQ(Player->walkState, kPlayerWaiting);
  EXPECT_EQ(Player->pixelX, 2 * 48 + 24);
  Frame();
  EXPECT_EQ(Player->walkState, kPlayerMoving) << "planned again after 15 frames";
  EXPECT_NE(Player->facing % 4, 1) << "around the person, not through it";
  EXPECT_GT(UntilStanding(), 0);
  EXPECT_EQ(Player->tileX, 5);
  EXPECT_EQ(Player->tileY, 1);
  EXPECT_EQ(At(3, 1), 0x80) << "the person's cell is not left blocked";
}

TEST_F(PlayerTest, AClickOffTheReachableGroundEndsAtTheNearestTileOnTheWay) {
  Enter({"......#.", "......#.", "......#."}, 1, 1);
  ClickTile(7, 1);
  EXPECT_GT(UntilStanding(), 0);
  EXPECT_EQ(Player->tileX, 5);
  EXPECT_EQ(Player->tileY, 1);
}

// The unmark after a plan takes back only the marks it set: a keeper standing on a counter keeps the counter.
TEST_F(PlayerTest, PlanningAroundPeopleLeavesTheirOwnWallsAsTheyWere) {
  Enter({"......", ".ck...", "......"}, 1, 2);
  ClickTile(4, 2);
  EXPECT_EQ(At(1, 1), 0x80) << "the person beside the player: marked for the plan, then unmarked";
  EXPECT_EQ(At(2, 1), 0x81) << "the keeper keeps its wall bit";
  EXPECT_GT(UntilStanding(), 0);
  EXPECT_EQ(At(2, 1), 0x81);
}

TEST_F(PlayerTest, AScriptedWalkThatCannotBePlannedStopsFacingTheTarget) {
  Enter({"....#..", "....#..", "....#.."}, 1, 1);
  // An earlier route that the failed plan must not walk on.
  ClickTile(3, 1);
  Frames(16);
  FieldScene.controlMode = 0;
  InputState.fieldX = 6 * 48 + 24;
  InputState.fieldY = 1 * 32 + 16;
  SetPlayerCommand(kPlayerWalkToTile);
  for (int i = 0; i < 40 && Player->walkState != kPlayerStanding; ++i) Frame();
  const int32_t x = Player->pixelX, y = Player->pixelY;
  EXPECT_EQ(Player->walkState, kPlayerStanding);
  EXPECT_EQ(Player->facing, 1) << "facing the target";
  EXPECT_EQ(Player->route.lastStep, -1);
  Frames(40);
  EXPECT_EQ(Player->pixelX, x);
  EXPECT_EQ(Player->pixelY, y);
}

// With no reserved cell the step clears no mark anywhere (the cell "-1" would lie before the grid).
TEST_F(PlayerTest, WithNoReservedCellTheStepTouchesOnlyThePlayersCell) {
  Enter({"c...", "...."}, 0, 0);
  FieldMap.terrain[0] = 0x81;  // the player's cell, marked (and walled, which stays)
  const std::vector<uint8_t> before(FieldMap.terrain, FieldMap.terrain + 14 * 16);
  ReservedCell = {-1, -1};
  Player->walkState = kPlayerMoving;
  PlayerStep();
  Player->Update();
  EXPECT_EQ(std::vector<uint8_t>(FieldMap.terrain, FieldMap.terrain + 14 * 16), before);
}

// ChooseSidestep for each blocked move with the cells beside the player open or walled: the first probe's
// side (left for up and down, up for left, down for right) wins ties.
TEST_F(PlayerTest, ASidestepTakesTheSideWithTheLongerWayAroundTheFirstOnTies) {
  struct Case {
    int32_t dx, dy;        // the blocked move
    bool wallA, wallB;     // the cell on the first probe's side, the other side
    int32_t sideX, sideY;  // the sidestep (0, 0: none)
  } cases[] = {
      {0, -1, false, true, -1, 0}, {0, -1, true, false, 1, 0},   {0, -1, false, false, -1, 0},
      {0, -1, true, true, 0, 0},   {0, 1, false, true, -1, 0},   {0, 1, true, false, 1, 0},
      {0, 1, false, false, -1, 0}, {0, 1, true, true, 0, 0},     {-1, 0, false, true, 0, -1},
      {-1, 0, true, false, 0, 1},  {-1, 0, false, false, 0, -1}, {-1, 0, true, true, 0, 0},
      {1, 0, false, true, 0, 1},   {1, 0, true, false, 0, -1},   {1, 0, false, false, 0, 1},
      {1, 0, true, true, 0, 0},
  };
  Enter({".......", ".......", ".......", ".......", ".......", ".......", "......."}, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + std::to_string(c.wallA) +
                 std::to_string(c.wallB));
    Fill({".......", ".......", ".......", ".......", ".......", ".......", "......."});
    const int32_t w = Player->grid.width;
    FieldMap.terrain[(3 + c.dy) * w + 3 + c.dx] = 0x01;
    // The first probe's side: left of a vertical move, above a left move, below a right move.
    const int32_t ax = c.dx == 0 ? -1 : 0, ay = c.dx == 0 ? 0 : (c.dx < 0 ? -1 : 1);
    if (c.wallA) FieldMap.terrain[(3 + ay) * w + 3 + ax] = 0x01;
    if (c.wallB) FieldMap.terrain[(3 - ay) * w + 3 - ax] = 0x01;
    int32_t x = 3 + c.dx, y = 3 + c.dy;
    const bool found = ChooseSidestep(&x, &y);
    EXPECT_EQ(found, c.sideX != 0 || c.sideY != 0);
    if (found) {
      EXPECT_EQ(x, 3 + c.sideX);
      EXPECT_EQ(y, 3 + c.sideY);
    }
  }
}

TEST_F(PlayerTest, SidestepProbesCountOnlyTheirPrimaryMovesForFourMovesAtMost) {
  Enter({"......", "......", "......", "......", "......", "......"}, 2, 5);
  struct Case {
    std::vector<std::pair<int, int>> walls;
    int32_t probe, count;
  } cases[] = {
      {{}, 0, 4},                // up four times
      {{{2, 4}}, 0, 3},          // left first (not counted), then up three times
      {{{2, 4}, {1, 5}}, 0, 0},  // both ways walled
      {{{2, 2}}, 7, 3},          // up twice, right round the wall (not counted), up once more
      {{}, 3, 0},                // down is walled: left twice to the edge, then nowhere to go
      {{}, 6, 3},                // right three times to the edge, then up (not counted)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probe);
    Fill({"......", "......", "......", "......", "......", "......"});
    for (auto [x, y] : c.walls) FieldMap.terrain[y * Player->grid.width + x] = 0x01;
    EXPECT_EQ(SidestepProbe(2, 5, c.probe), c.count);
  }
}

TEST_F(PlayerTest, HoldingUpAgainstAWallSidestepsLeft) {
  Enter({".....", "..#..", "....."}, 2, 2);
  Key("UP", true);
  Frame();
  EXPECT_EQ(ReservedCell.x, 1);
  EXPECT_EQ(ReservedCell.y, 2);
  EXPECT_EQ(Player->facing, 3 + kFacingRun);
  Key("UP", false);
}

TEST_F(PlayerTest, FollowingTheHeldMouseRunsTowardsItAndFacesItWhenNear) {
  Enter({"..........", "..........", ".........."}, 1, 1);
  Apply("mouse " + std::to_string(8 * 48 + 8) + " 48");
  Frame();
  Apply("button left down");
  Frames(10);
  EXPECT_EQ(Reports, std::vector<int32_t>{kFieldReportHeld});
  EXPECT_EQ(Player->command, kPlayerFollowMouse);
  EXPECT_EQ(Player->facing, 1 + kFacingRun);
  Apply("mouse " + std::to_string(Player->pixelX + 8 + 48 * 3) + " 48");
  Frames(40);
  EXPECT_EQ(Player->pixelX % 48, 24);
  EXPECT_EQ(Player->facing, 1) << "within 24 pixels of the mouse it stands facing it";
  Apply("button left up");
  Frame();
  EXPECT_EQ(Reports.back(), kFieldReportLongRelease);
  EXPECT_EQ(Player->command, kPlayerNoCommand);
}

// A walker on each neighbour cell in turn, and the approach direction the battle gets.
TEST_F(PlayerTest, AContactStartsTheBattleWithTheWalkerItTouches) {
  Enter({".....", ".....", "....."}, 2, 1);
  FieldEnemy walker{};
  std::memcpy(walker.group, "GOBLINS000", 10);  // a name that fills its field
  FieldEnemies = {&walker, 1};
  const int32_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int32_t d = 0; d < 8; ++d) {
    SCOPED_TRACE(d);
    Battles.clear();
    Fill({".....", ".....", "....."});
    walker.tileX = 2 + dx[d];
    walker.tileY = 1 + dy[d];
    FieldMap.terrain[walker.tileY * Player->grid.width + walker.tileX] = 0x40;
    GameSrand(0);
    int32_t tries = 0;
    while (Battles.empty() && tries++ < 100) {
      Player->walkState = kPlayerMoving;
      Player->command = kPlayerNoCommand;
      PlayerStep();
    }
    ASSERT_EQ(Battles.size(), 1u);
    EXPECT_EQ(Battles[0].direction, d);
    EXPECT_EQ(Battles[0].encounter, "GOBLINS000");
  }
}

// A contact is rolled at each tile centre: one chance in nine, one number of the game's generator per roll.
// From seed 1 the classic C runtime's numbers divisible by 9 are the 8th, 20th, 21st, 24th, 32nd and 34th of the
// first 60 (by 8 they would be the 10th, 36th and 46th; by 10 only the 4th).
TEST_F(PlayerTest, OneContactRollInNineMeetsTheWalker) {
  Enter({".....", "..e..", "....."}, 2, 2);
  FieldScene.controlMode = 1;
  GameSrand(1);
  std::vector<int32_t> contacts;
  for (int32_t roll = 0; roll < 60; ++roll) {
    Player->walkState = kPlayerMoving;
    if (ContactCheck() != 0) contacts.push_back(roll);
  }
  EXPECT_EQ(contacts, (std::vector<int32_t>{7, 19, 20, 23, 31, 33}));
}

TEST_F(PlayerTest, TheBattlesOutcomeDecidesWhatTheFieldDoesNext) {
  struct Case {
    int32_t answer;
    int32_t controlMode;
    const char* destination;
    int32_t contactPause;
    int32_t walkState;
  } cases[] = {
      {0, 1, "", 0, kPlayerMoving},
      {1, 1, "", kContactPauseAfterBattle, kPlayerStanding},
      {2, 2, "GameOver", 0, kPlayerMoving},
  };
  Enter({".....", "..e..", "....."}, 2, 2);
  FieldEnemy walker{};
  std::memcpy(walker.group, "WOLVES", 6);
  walker.tileX = 2;
  walker.tileY = 1;
  FieldEnemies = {&walker, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    walker.state = 0;  // the walker a won case beat stands again
    std::memset(MapState.destination, 0, sizeof MapState.destination);
    std::strcpy(MapState.nextFieldMap, "FNEXT");
    FieldScene.controlMode = 1;
    Player->contactPause = 0;
    Player->walkState = kPlayerMoving;
    Player->command = kPlayerWalkByKeys;
    InputState.left = kButtonHeld;
    BattleAnswer = c.answer;
    Key("DOWN", true);
    Battles.clear();
    GameSrand(0);
    for (int i = 0; i < 100 && Battles.empty(); ++i) {
      InputState.left = kButtonHeld;
      Player->walkState = kPlayerMoving;
      Place(2, 2);
      ContactBattle(ContactCheck());
    }
    Key("DOWN", false);
    ASSERT_EQ(Battles.size(), 1u);
    EXPECT_EQ(FieldScene.controlMode, c.controlMode);
    EXPECT_STREQ(MapState.destination, c.destination);
    EXPECT_STREQ(MapState.nextFieldMap, c.answer == 2 ? "" : "FNEXT") << "a lost battle names no next map";
    EXPECT_EQ(Player->contactPause, c.contactPause);
    EXPECT_EQ(Player->walkState, c.walkState);
    EXPECT_EQ(InputState.left, kButtonHeld) << "the buttons as they were before the battle";
  }
}

TEST_F(PlayerTest, AfterAWonBattleNoContactIsCheckedFor250FramesOfMovement) {
  // Running right along a row of walkers, winning every battle.
  std::vector<std::string> rows = {std::string(120, '.'), std::string(120, 'e'), std::string(120, '.')};
  Enter(rows, 0, 2);
  std::vector<FieldEnemy> walkers;
  for (int32_t x = 0; x < 120; ++x) {
    FieldEnemy w{};
    w.group[0] = 'W';
    w.tileX = x;
    w.tileY = 1;
    walkers.push_back(w);
  }
  FieldEnemies = {walkers.data(), 120};
  BattleAnswer = 1;
  GameSrand(7);
  Key("RIGHT", true);
  int movingFrames = 0;
  bool ranOut = false;
  for (int i = 0; i < 2000 && Battles.size() < 2; ++i) {
    const int32_t pause = Player->contactPause;
    const size_t battles = Battles.size();
    const bool moving = Player->walkState == kPlayerMoving && Player->facing >= kFacingWalk;
    Frame();
    if (Battles.size() > battles) {
      ASSERT_EQ(pause, 0) << "a battle while the pause ran";
      if (Battles.size() == 1) {
        EXPECT_EQ(Player->contactPause, kContactPauseAfterBattle);
        EXPECT_EQ(Player->walkState, kPlayerStanding);
        movingFrames = 0;
      }
    } else if (moving && !Battles.empty()) {
      ++movingFrames;
      if (pause == 1) {
        EXPECT_EQ(movingFrames, kContactPauseAfterBattle) << "the pause runs out";
        ranOut = true;
      }
    }
  }
  Key("RIGHT", false);
  ASSERT_EQ(Battles.size(), 2u) << "contacts are rolled again once the pause has run out";
  EXPECT_TRUE(ranOut);
  EXPECT_GE(movingFrames, kContactPauseAfterBattle);
}

// The camera moves with the walking or running player inside the bounds, and every change moves the backdrop
// by the change over its divisor.
TEST_F(PlayerTest, TheCameraFollowsWithinTheMapsFourBounds) {
  Enter(std::vector<std::string>(30, std::string(30, '.')), 10, 10);
  // Bounds: left 48, top 32, right 29 * 48 = 1392, bottom 29 * 32 = 928.
  struct Case {
    const char* what;
    int32_t facing, pixelX, pixelY, cameraX, cameraY;
    int32_t divisor;
    int32_t wantX, wantY;
    float accumulator;  // of the axis that moves
  } cases[] = {
      {"up, clamped to the top", 4, 500, 400, 100, 33, 1, 100, 32, -1.0f},
      {"up at top + 272 stays", 4, 500, 304, 100, 100, 1, 100, 100, 0.0f},
      {"up just below top + 272", 4, 500, 305, 100, 100, 1, 100, 98, -2.0f},
      {"down, clamped to bottom - 480", 10, 500, 400, 100, 447, 1, 100, 448, 1.0f},
      {"down at bottom - 208 stays", 6, 500, 720, 100, 100, 1, 100, 100, 0.0f},
      {"right, clamped to right - 624", 9, 500, 400, 767, 100, 1, 768, 100, 1.0f},
      {"right at right - 312 stays", 5, 1080, 400, 100, 100, 1, 100, 100, 0.0f},
      {"left, clamped to the left", 7, 500, 400, 49, 100, 1, 48, 100, -1.0f},
      {"left at left + 312 stays", 11, 360, 400, 100, 100, 1, 100, 100, 0.0f},
      {"running left by halves", 11, 500, 400, 100, 100, 2, 88, 100, -6.0f},
      {"a divisor of 0 holds the backdrop", 11, 500, 400, 100, 100, 0, 88, 100, 0.0f},
      {"standing: no move", 3, 500, 400, 100, 100, 1, 100, 100, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player->facing = c.facing;
    Player->pixelX = c.pixelX;
    Player->pixelY = c.pixelY;
    FieldGround.scrollX = c.cameraX;
    FieldGround.scrollY = c.cameraY;
    FieldScene.parallax = {c.divisor, c.divisor, 7, 9, 0.5f, 0.5f};
    CameraFollow();
    EXPECT_EQ(FieldGround.scrollX, c.wantX);
    EXPECT_EQ(FieldGround.scrollY, c.wantY);
    const bool vertical = c.facing % 4 == 0 || c.facing % 4 == 2;
    EXPECT_FLOAT_EQ(vertical ? FieldScene.parallax.accumulatorY : FieldScene.parallax.accumulatorX,
                    0.5f + c.accumulator);
    EXPECT_EQ(FieldBackdrop.scrollX, 7 + static_cast<int32_t>(FieldScene.parallax.accumulatorX));
    EXPECT_EQ(FieldBackdrop.scrollY, 9 + static_cast<int32_t>(FieldScene.parallax.accumulatorY));
  }
}

// The backdrop's scroll takes the accumulator's whole pixels toward zero; a saved game may carry any finite
// accumulator, and one beyond the int32 range holds at its end (base + the end, wrapping as int32 adds do).
TEST_F(PlayerTest, AnAccumulatorBeyondTheInt32RangeHoldsAtItsEnd) {
  Enter(std::vector<std::string>(30, std::string(30, '.')), 10, 10);
  struct Case {
    float accumulator;
    int32_t whole;
  } cases[] = {
      {2.75f, 2},
      {-2.75f, -2},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {2147483648.0f, INT32_MAX},
      {1.5e26f, INT32_MAX},
      {-2147483648.0f, INT32_MIN},
      {-2147483904.0f, INT32_MIN},  // the next float below -2^31
      {-1.5e26f, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accumulator);
    Player->facing = 3;  // standing: the camera stays
    FieldScene.parallax = {1, 1, 7, -9, c.accumulator, c.accumulator};
    CameraFollow();
    EXPECT_EQ(FieldBackdrop.scrollX, static_cast<int32_t>(7u + static_cast<uint32_t>(c.whole)));
    EXPECT_EQ(FieldBackdrop.scrollY, static_cast<int32_t>(static_cast<uint32_t>(c.whole) - 9u));
  }
}

// A restored game's view: the player 312, 272 pixels into it, kept inside the bounds; on a map narrower or
// lower than the screen the right and bottom bounds win, as they do for a map entry's camera.
TEST_F(PlayerTest, ARestoredViewPutsThePlayerInsideTheBoundsAsAMapEntryDoes) {
  Enter(std::vector<std::string>(30, std::string(30, '.')), 10, 10);
  struct Case {
    const char* what;
    int32_t left, top, right, bottom, pixelX, pixelY, wantX, wantY;
  } cases[] = {
      {"in the middle", 48, 32, 1392, 928, 700, 500, 388, 228},
      {"near the top left", 48, 32, 1392, 928, 100, 100, 48, 32},
      {"near the bottom right", 48, 32, 1392, 928, 1300, 900, 768, 448},
      {"narrower and lower than the screen", 48, 32, 480, 320, 200, 200, 480 - 624, 320 - 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldMap.cameraLeft = c.left;
    FieldMap.cameraTop = c.top;
    FieldMap.cameraRight = c.right;
    FieldMap.cameraBottom = c.bottom;
    Player->pixelX = c.pixelX;
    Player->pixelY = c.pixelY;
    CameraOnPlayer();
    EXPECT_EQ(FieldGround.scrollX, c.wantX);
    EXPECT_EQ(FieldGround.scrollY, c.wantY);
    int32_t x = 0, y = 0;
    CameraTargetFor(c.pixelX, c.pixelY, &x, &y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

// The direction cursor around the player at map pixel (200, 150) with the camera at (48, 32): the player
// stands at field (152, 118), screen (160, 118).
TEST_F(PlayerTest, TheDirectionCursorPointsFromThePlayerAlongTheLargerDistance) {
  Enter(std::vector<std::string>(30, std::string(30, '.')), 4, 4);
  Player->pixelX = 200;
  Player->pixelY = 150;
  FieldScene.playerActive = 0;
  FieldGround.scrollX = 48;
  FieldGround.scrollY = 32;
  struct Case {
    int dx, dy, shape;
  } cases[] = {
      {0, 0, 0},   {24, 16, 0}, {-24, -16, 0}, {25, 0, 8},  {-25, 0, 6},  {0, 17, 5},
      {0, -17, 7}, {30, 30, 8}, {-30, 30, 6},  {29, 30, 5}, {29, -30, 7},
  };
  Apply("mouse 160 118");
  Frame();
  Apply("button left down");
  Frames(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Apply("mouse " + std::to_string(160 + c.dx) + " " + std::to_string(118 + c.dy));
    PollInput();
    UpdateWindows();
    EXPECT_EQ(MouseCursor.shape, c.shape);
  }
  Apply("button left up");
}

TEST_F(PlayerTest, TheActorQueuesItsShadowWhenTheMapCastsThem) {
  struct Case {
    int32_t style;
    int32_t entries;
    int32_t shadowMode;
  } cases[] = {{0, 1, -1}, {1, 2, kDrawShadow}, {3, 2, kDrawShadow}, {4, 2, kDrawTranslucent + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Enter({"....", "...."}, 1, 1, c.style);
    ClearDrawQueue();
    DrawFieldActor(Player);
    EXPECT_EQ(DrawQueue.count, c.entries);
    if (c.shadowMode >= 0) {
      ASSERT_NE(DrawQueue.head[0], kDrawQueueNone);
      EXPECT_EQ(DrawQueue.entries[DrawQueue.head[0]].mode, c.shadowMode);
    }
    ASSERT_NE(DrawQueue.head[1], kDrawQueueNone);
    EXPECT_EQ(DrawQueue.entries[DrawQueue.head[1]].x, 1 * 48 + 24 + 8);
    Player = nullptr;
    FreeField(&FieldMap);
    DestroyWindowRoot();
    FreeMapChipSet(&FieldGround);
    FreeAllShadowBanks();
  }
}

// ---- the saved part ----

class PlayerSaveTest : public PlayerTest {
 protected:
  // The saved block, unscrambled.
  std::vector<uint8_t> Saved() { return SavedPlain("player.sav", SavePlayerState); }
  bool Load(const std::vector<uint8_t>& plain) { return LoadPlain("player.sav", plain, LoadPlayerState); }
  // Offsets: the object's six words, the route (1,628 bytes), then the eleven words.
  static constexpr size_t kWords = 24 + 1628;
};

TEST_F(PlayerSaveTest, TheSavedPartIsSixteenNinetySixBytesAndComesBackWhole) {
  Enter({"........", "........", "........"}, 1, 1);
  ClickTile(6, 1);
  Frames(20);
  Player->contactPause = 77;
  const std::vector<uint8_t> plain = Saved();
  ASSERT_EQ(plain.size(), 1696u);
  EXPECT_EQ(Get(plain, 0), Player->tileX);
  EXPECT_EQ(Get(plain, 8), Player->pixelX);
  EXPECT_EQ(Get(plain, 24), 6) << "the route's destination";
  const int32_t words[11] = {Player->facing,
                             Player->step,
                             Player->walkState,
                             Player->tick,
                             0,
                             77,
                             kPlayerWalkToTile,
                             Player->replan,
                             6,
                             1,
                             Player->currentAnimation};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Get(plain, kWords + 4 * i), words[i]) << i;

  const int32_t pixelX = Player->pixelX, facing = Player->facing, next = Player->route.nextStep;
  Place(3, 2);
  Player->facing = 0;
  Player->contactPause = 0;
  Player->route.nextStep = 0;
  ASSERT_TRUE(Load(plain));
  EXPECT_EQ(Player->pixelX, pixelX);
  EXPECT_EQ(Player->facing, facing);
  EXPECT_EQ(Player->contactPause, 77);
  EXPECT_EQ(Player->route.nextStep, next);
  EXPECT_GT(UntilStanding(), 0);
  EXPECT_EQ(Player->tileX, 6) << "the loaded walk goes on to its tile";
}

TEST_F(PlayerSaveTest, EachLoadedIndexIsCheckedAndABadBlockChangesNothing) {
  Enter({"........", "........", "........"}, 2, 1);  // walled up to 14 x 16
  ClickTile(5, 1);
  const std::vector<uint8_t> good = Saved();
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
    bool loads;
  } cases[] = {
      {"facing 11", kWords + 0, 11, true},
      {"facing 12", kWords + 0, 12, false},
      {"facing -1", kWords + 0, -1, false},
      {"step 9", kWords + 4, 9, true},
      {"step 10", kWords + 4, 10, false},
      {"state 3", kWords + 8, 3, false},
      {"command 4", kWords + 24, 4, false},
      {"contact pause -1", kWords + 20, -1, false},
      {"animation 255", kWords + 40, 255, true},
      {"animation 256", kWords + 40, 256, false},
      {"tile x 13", 0, 13, true},
      // Any tile, as a warp may leave it (only cells of the map are marked).
      {"tile x 14, off the map", 0, 14, true},
      {"tile x 9999 (not placed)", 0, 9999, true},
      {"tile y 15", 4, 15, true},
      {"tile y 16, off the map", 4, 16, true},
      {"tile y -1", 4, -1, true},
      {"tile x -1", 0, -1, true},
      {"target x 14", kWords + 32, 14, false},
      {"target y 16", kWords + 36, 16, false},
      {"target x 9999 (none)", kWords + 32, 9999, true},
      {"window state 4", 20, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(2, 1);
    Player->facing = 2;
    std::vector<uint8_t> bad = good;
    Put(bad, c.offset, c.value);
    EXPECT_EQ(Load(bad), c.loads);
    if (!c.loads) {
      EXPECT_EQ(Player->tileX, 2);
      EXPECT_EQ(Player->facing, 2);
    }
  }
  std::vector<uint8_t> shortBlock(good.begin(), good.end() - 1);
  EXPECT_FALSE(Load(shortBlock));
}

TEST_F(PlayerSaveTest, TheLeaderNameComesFromTheCharacterFilesSheet) {
  Enter({"...."}, 0, 0);
  char name[32];
  LeaderDisplayName(name);
  EXPECT_STREQ(name, "ユーリ");
}

// ---- the picture ----

// A scripted click walks the leader across a written map, the camera following; the frame is compared with
// the golden picture.
TEST_F(PlayerTest, AClickWalkAcrossTheMapShowsTheLeaderWhereItStopped) {
  std::vector<std::string> rows(20, std::string(26, '.'));
  for (int y = 0; y < 10; ++y) rows[y].replace(6, 2, "##");  // a wall the route goes round below
  Enter(rows, 2, 3, 1);
  ClickTile(11, 12);
  ASSERT_GT(UntilStanding(1000), 0);
  EXPECT_EQ(Player->tileX, 11);
  EXPECT_EQ(Player->tileY, 12);
  EXPECT_EQ(FieldGround.scrollX, 192) << "the camera followed";
  EXPECT_EQ(FieldGround.scrollY, 96);
  ASSERT_EQ(LockFrame(), 1);
  DrawMapGround(&FieldGround, 0);
  FlushDrawQueue();
  UnlockFrame();
  ASSERT_EQ(UpdatePrimary(), 1);
  plat::Picture shot;
  ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
  EXPECT_TRUE(vyktest::MatchesGolden(std::string(VYK_SOURCE_DIR) + "/tests/field/golden/click_walk.png", shot));
}

}  // namespace
