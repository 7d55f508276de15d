// The scene, camera and screen commands on a written 20 x 20 map, frame by frame in the field loop's order: the
// staged entries (MAPIN, MAPINWALK), the walk off the map (EDGEOUT), the scroll back to the player (SCENEEND),
// the camera and backdrop, the fades, the weather, blocked tiles, the map words and the event battle.
#include "event/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "event/party.h"
#include "gfx/cursor.h"
#include "gfx/weather.h"
#include "sound/music.h"
#include "tests/field/actors_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

using vyktest::ActorsTest;
using writers::EventBlockWriter;

constexpr int32_t kW = 20, kH = 20;

std::vector<std::string> OpenMap() {
  std::vector<std::string> rows(kH, "#" + std::string(kW - 2, '.') + "#");
  rows[0] = rows[kH - 1] = std::string(kW, '#');
  return rows;
}

class SceneTest : public ActorsTest {
 protected:
  // The map with one auto-start event of the commands, the player on the tile; bounds (48, 32, 912, 608).
  void Start(const EventBlockWriter& w, int32_t playerX = 10, int32_t playerY = 12) {
    MapState = MapStateRecord{};
    Enter({.rows = OpenMap(), .events = w.Bytes(), .playerX = playerX, .playerY = playerY});
    StoredVolumeLevel = -1;
    MapMusicBytes[0] = MapMusicBytes[1] = 0;
    FieldScene.fade = {0, 0};
  }
  static EventBlockWriter One(int32_t opcode, std::initializer_list<int32_t> p) {
    EventBlockWriter w;
    w.Event(1, kUnlimitedRuns).Cond(1).CmdN(opcode, p);
    return w;
  }
  // Frames until every slot is free (at most limit), -1 when they never were.
  static int FramesUntilDone(int limit = 400) {
    return Until([] { return CommandSlotTable.occupied == 0; }, limit);
  }
};

// The scroll back to the player: x 6 pixels a frame, y in proportion (or 4 a frame), on to the exact target.
TEST_F(SceneTest, SceneEndScrollsBackToThePlayerAndEnds) {
  // Player at (10, 12): pixel (504, 400), target (192, 128).
  struct Case {
    int32_t dx, dy;  // how far the camera starts left of and above the target
    int frames;
  } cases[] = {
      {60, 40, 10}, {-60, -40, 10}, {30, 40, 5},
      {0, 40, 10},  {60, 0, 10},    {3, 2, 1},  // under 6 across and under 4 down: no frame count to divide by
      {60, 2, 10},                              // a quarter of 0: y moves 4 a frame
      {4, 40, 10},                              // F = 0 with a long way down
  };
  for (const Case& c : cases) {
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(22).CmdN(21);
    Start(w);
    FieldGround.scrollX = 192 - c.dx;
    FieldGround.scrollY = 128 - c.dy;
    std::vector<std::pair<int32_t, int32_t>> path;
    int n = Until(
        [&] {
          path.emplace_back(FieldGround.scrollX, FieldGround.scrollY);
          return FieldScene.controlMode == 1;
        },
        100);
    EXPECT_EQ(n, c.frames) << c.dx << "," << c.dy;
    EXPECT_EQ(FieldGround.scrollX, 192) << c.dx << "," << c.dy;
    EXPECT_EQ(FieldGround.scrollY, 128) << c.dx << "," << c.dy;
    EXPECT_TRUE(MouseCursorShown());
    if (c.dx == 60 && c.dy == 40) {
      for (int t = 1; t <= 10; ++t) {
        EXPECT_EQ(path[t - 1].first, 132 + 6 * t);
        EXPECT_EQ(path[t - 1].second, 88 + 4 * t);
      }
    }
  }
}

// The vertical scroll follows the horizontal one by whole quarters: after t of F frames the camera is 4 x
// ((t x Q) / F) below its start, Q the quarters of the way down, each division cut towards zero; then it
// goes on until it stands on the target.
TEST_F(SceneTest, SceneEndScrollsDownByWholeQuartersCutTowardsZero) {
  // Player at (10, 12): target (192, 128).
  struct Case {
    int32_t dx, dy;
    std::vector<int32_t> down;  // the camera's y after each frame, from its start
  } cases[] = {
      // F = 10, Q = 7: (7t) / 10 quarters.
      {60, 28, {0, 4, 8, 8, 12, 16, 16, 20, 24, 28}},
      // F = 10, Q = -30 / 4 = -7: (-7t) / 10 quarters; two frames more (-77 / 10 is still -7) to the last 2.
      {-60, -30, {0, -4, -8, -8, -12, -16, -16, -20, -24, -28, -28, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(22).CmdN(21);
    Start(w);
    const int32_t startY = 128 - c.dy;
    FieldGround.scrollX = 192 - c.dx;
    FieldGround.scrollY = startY;
    std::vector<int32_t> down;
    Until(
        [&] {
          down.push_back(FieldGround.scrollY - startY);
          return FieldScene.controlMode == 1;
        },
        100);
    EXPECT_EQ(down, c.down);
    EXPECT_EQ(FieldGround.scrollX, 192);
  }
}

// The camera's target on an area narrower or lower than the screen: raised to the left and top bounds first,
// then lowered to the right bound - 624 and the bottom bound - 480, so that the last two win. SCENEEND scrolls
// to it, MAPIN scrolls to it from its tile, MAPINWALK puts the camera there at once.
TEST_F(SceneTest, TheCameraTargetTakesTheRightAndBottomBoundsLast) {
  // The player at (10, 12) asks for (192, 128).
  struct Area {
    const char* what;
    int32_t x1, y1, x2, y2;  // CAMAREA's tile corners
    int32_t cameraX, cameraY;
  } areas[] = {
      {"narrow", 2, 1, 10, 18, 528 - 624, 128},     // bounds 96, 32, 528, 608
      {"low", 1, 2, 18, 9, 192, 320 - 480},         // bounds 48, 64, 912, 320
      {"both", 2, 2, 10, 9, 528 - 624, 320 - 480},  // bounds 96, 64, 528, 320
  };
  struct Command {
    const char* what;
    int32_t opcode;
    std::vector<int32_t> params;
  } commands[] = {{"SCENEEND", 21, {}}, {"MAPIN", 7, {0, 0, 10, 12}}, {"MAPINWALK", 8, {10, 12, 2}}};
  for (const Area& a : areas) {
    for (const Command& m : commands) {
      SCOPED_TRACE(std::string(a.what) + " " + m.what);
      EventBlockWriter w;
      w.Event(1, 1).Cond(1).CmdN(121, {a.x1, a.y1, a.x2, a.y2}).CmdN(22);
      if (m.params.empty()) w.CmdN(m.opcode);
      if (m.params.size() == 3) w.CmdN(m.opcode, {m.params[0], m.params[1], m.params[2]});
      if (m.params.size() == 4) w.CmdN(m.opcode, {m.params[0], m.params[1], m.params[2], m.params[3]});
      Start(w);
      FieldGround.scrollX = FieldGround.scrollY = 0;
      Frame();  // the area, the scene, and the command's first frame
      EXPECT_GT(Until([] { return FieldScene.controlMode == 1; }, 200), 0);
      EXPECT_EQ(FieldGround.scrollX, a.cameraX);
      EXPECT_EQ(FieldGround.scrollY, a.cameraY);
    }
  }
}

// MAPIN: the camera from its tile to the player's target while the screen fades in from black, four levels a
// frame; control comes back once both are done, and the map's music and volume are taken up.
TEST_F(SceneTest, MapInScrollsAndFadesInFrameByFrame) {
  struct Case {
    int32_t camX, camY;
    int frames;
  } cases[] = {{4, 4, 9}, {1, 1, 24}, {10, 6, 48}};
  for (const Case& c : cases) {
    Start(One(7, {c.camX, c.camY, 10, 12}), 3, 3);
    FieldScene.playerActive = 0;
    FieldScene.controlMode = 0;
    MapMusicBytes[0] = MapMusicBytes[1] = 1;
    std::vector<int32_t> levels;
    int n = Until(
        [&] {
          levels.push_back(FieldScene.fade.kind == 1 ? FieldScene.fade.level : -1);
          return FieldScene.controlMode == 1;
        },
        100);
    EXPECT_EQ(n, c.frames) << c.camX;
    EXPECT_EQ(Player->tileX, 10);
    EXPECT_EQ(Player->pixelY, 12 * 32 + 16);
    EXPECT_EQ(FieldGround.scrollX, 192);
    EXPECT_EQ(FieldGround.scrollY, 128);
    EXPECT_EQ(FieldScene.playerActive, 1);
    EXPECT_EQ(FieldScene.fade.kind, 0);
    ASSERT_GE(levels.size(), 9u);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(levels[f], 28 - 4 * f) << f;
    EXPECT_EQ(levels[8], -1) << "the fade is over in its ninth frame";
    EXPECT_EQ(MapMusicBytes[0] + MapMusicBytes[1], 0);
    EXPECT_EQ(MapContents.musicLevel, 31);
    EXPECT_EQ(StoredVolumeLevel, 31) << "the unset stored level becomes 31";
  }
}

// MAPINWALK: on an edge tile facing into the map the player starts outside its tile and walks in once the fade
// is over; anywhere else it stands on its tile. Control comes back when it stands on the tile's centre.
TEST_F(SceneTest, MapInWalkStartsOutsideTheEdgeAndWalksIn) {
  struct Case {
    const char* edge;
    int32_t x, y, facing;
    int32_t startX, startY, walkFacing;
    int frames;
  } cases[] = {
      {"left", 1, 8, 1, 24, 8 * 32 + 16, 5, 25},
      {"right", kW - 2, 8, 3, (kW - 2) * 48 + 72, 8 * 32 + 16, 7, 25},
      {"top", 8, 2, 2, 8 * 48 + 24, 16, 6, 41},
      {"bottom", 8, kH - 2, 0, 8 * 48 + 24, (kH - 2) * 32 + 80, 4, 41},
      {"none", 5, 8, 2, 5 * 48 + 24, 8 * 32 + 16, 2, 10},
      {"top row itself", 8, 1, 2, 8 * 48 + 24, 1 * 32 + 16, 2, 10},
  };
  for (const Case& c : cases) {
    Start(One(8, {c.x, c.y, c.facing}), 3, 3);
    FieldScene.playerActive = 0;
    FieldScene.controlMode = 0;
    int32_t startX = 0, startY = 0, facing = -1;
    int n = Until(
        [&] {
          if (facing < 0) startX = Player->pixelX, startY = Player->pixelY, facing = Player->facing;
          return FieldScene.controlMode == 1;
        },
        100);
    EXPECT_EQ(startX, c.startX) << c.edge;
    EXPECT_EQ(startY, c.startY) << c.edge;
    EXPECT_EQ(facing, c.walkFacing) << c.edge;
    EXPECT_EQ(n, c.frames) << c.edge;
    EXPECT_EQ(Player->pixelX, c.x * 48 + 24) << c.edge;
    EXPECT_EQ(Player->pixelY, c.y * 32 + 16) << c.edge;
    EXPECT_EQ(Player->walkState, kPlayerStanding) << c.edge;
    EXPECT_EQ(Player->facing, c.facing) << c.edge;
    EXPECT_EQ(FieldScene.playerActive, 1) << c.edge;
    EXPECT_EQ(FieldScene.fade.kind, 0) << c.edge;
  }
}

// EDGEOUT: facing off the map the player runs out of sight, the screen fades to black and the next map is
// named; on an edge facing along it the run is given back; on no edge the fade starts at once.
TEST_F(SceneTest, EdgeOutWalksOffTheMapFadesAndNamesTheNextMap) {
  struct Case {
    const char* what;
    int32_t x, y, facing;
    int frames;  // until the slot is free
    bool leaves;
    int32_t runs;  // the event's runs after it finished
  } cases[] = {
      {"left edge facing out", 1, 8, 3, 14, true, 1},
      {"bottom edge facing out", 8, kH - 2, 2, 19, true, 1},
      {"left edge facing up", 1, 8, 0, 1, false, 0},
      {"no edge", 5, 8, 2, 9, true, 1},
  };
  for (const Case& c : cases) {
    EventBlockWriter w;
    w.Event(1, kUnlimitedRuns).Cond(1).CmdS(6, "FL00_S02", {7});
    Start(w, c.x, c.y);
    SetPlayerFacing(c.facing);
    int n = FramesUntilDone(100);
    Frame();  // the event finishes in the frame after
    EXPECT_EQ(n, c.frames) << c.what;
    EXPECT_EQ(EventTable.events[0].runs, c.runs) << c.what;
    EXPECT_EQ(FieldScene.controlMode, c.leaves ? 2 : 1) << c.what;
    EXPECT_STREQ(MapState.nextFieldMap, c.leaves ? "FL00_S02" : "") << c.what;
    EXPECT_EQ(MapState.startEvent, c.leaves ? 7 : -1) << c.what;
    EXPECT_EQ(FieldScene.fade.kind, c.leaves ? 1 : 0) << c.what;
    if (c.leaves) {
      EXPECT_EQ(FieldScene.fade.level, 31) << c.what;
    }
    if (c.facing == 3) {
      EXPECT_EQ(Player->facing, 11) << "running left";
      EXPECT_LT(Player->pixelX, 48 - 24) << "out of sight before the fade";
    }
  }
}

// The map words: each ends in its frame; start events below 200 only, names bounded by their 10 bytes.
TEST_F(SceneTest, MapWordsSetTheMapState) {
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(3, {199}).CmdS(2, "FL01_S09").CmdS(4, "ZONE02").CmdN(23, {4, 6});
  Start(w);
  FieldScene.playerActive = 0;
  Frame();
  EXPECT_EQ(MapState.startEvent, 199);
  EXPECT_STREQ(MapState.nextFieldMap, "FL01_S09");
  EXPECT_STREQ(MapState.destination, "ZONE02");
  EXPECT_EQ(Player->tileX, 4);
  EXPECT_EQ(Player->pixelY, 6 * 32 + 16);
  EXPECT_EQ(FieldScene.playerActive, 1);
  EXPECT_EQ(CommandSlotTable.occupied, 0);

  Start(One(3, {200}));
  Frame();
  EXPECT_EQ(MapState.startEvent, -1);

  // A name that fills its 10 bytes without a NUL is cut there.
  writers::EventItem raw{};
  raw[0] = 2;
  std::memcpy(raw.data() + 4, "ABCDEFGHIJKLMNOP", 16);
  EventBlockWriter w2;
  w2.Event(1, 1).Cond(1).RawCmd(raw);
  Start(w2);
  Frame();
  EXPECT_STREQ(MapState.nextFieldMap, "ABCDEFGHIJ");

  // ZONEEND: the zone is left with every record healed and its gauge emptied.
  GameState.records[3].hp = 1;
  GameState.records[3].maxHp = 90;
  GameState.records[3].mp = 0;
  GameState.records[3].maxMp = 12;
  GameState.records[3].gauge = 70;
  Start(One(5, {}));
  std::strcpy(MapState.nextFieldMap, "X");
  Frame();
  EXPECT_EQ(GameState.records[3].hp, 90);
  EXPECT_EQ(GameState.records[3].mp, 12);
  EXPECT_EQ(GameState.records[3].gauge, 0);
  EXPECT_EQ(FieldScene.controlMode, 2);
  EXPECT_STREQ(MapState.nextFieldMap, "");
}

// The camera and backdrop commands; CAMAREA's corners in either order and cut to the map.
TEST_F(SceneTest, CameraAndBackdropCommands) {
  struct Case {
    int32_t p3;
    int frames;
  } moves[] = {{0, 1}, {1, 1}, {5, 5}, {-3, 1}};
  for (const Case& c : moves) {
    Start(One(102, {3, -2, c.p3}));
    FieldGround.scrollX = 100;
    FieldGround.scrollY = 100;
    EXPECT_EQ(FramesUntilDone(), c.frames) << c.p3;
    EXPECT_EQ(FieldGround.scrollX, 100 + 3 * c.frames) << c.p3;
    EXPECT_EQ(FieldGround.scrollY, 100 - 2 * c.frames) << c.p3;
  }

  Start(One(121, {10, 5, 2, 1}));
  Frame();
  EXPECT_EQ(FieldMap.cameraLeft, 96);
  EXPECT_EQ(FieldMap.cameraTop, 32);
  EXPECT_EQ(FieldMap.cameraRight, 528);
  EXPECT_EQ(FieldMap.cameraBottom, 192);
  Start(One(121, {-4, 3, 40, 99}));
  Frame();
  EXPECT_EQ(FieldMap.cameraLeft, 0);
  EXPECT_EQ(FieldMap.cameraTop, 96);
  EXPECT_EQ(FieldMap.cameraRight, kW * 48) << "cut to the map";
  EXPECT_EQ(FieldMap.cameraBottom, kH * 32);

  Start(One(101, {3, 2}));
  Frame();
  EXPECT_EQ(FieldGround.scrollX, 144);
  EXPECT_EQ(FieldGround.scrollY, 64);

  // The backdrop: its origin set, then moved 3 frames; the parallax fractions start again at 0.
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(103, {40, 20}).CmdN(52).CmdN(104, {5, -1, 3}).CmdN(52).CmdN(105, {2, 4});
  Start(w);
  FieldScene.parallax.accumulatorX = 7.5f;
  Frames(10);
  EXPECT_EQ(FieldScene.parallax.baseX, 55);
  EXPECT_EQ(FieldScene.parallax.baseY, 17);
  EXPECT_EQ(FieldBackdrop.scrollX, 55);
  EXPECT_EQ(FieldBackdrop.scrollY, 17);
  EXPECT_EQ(FieldScene.parallax.accumulatorX, 0.0f);
  EXPECT_EQ(FieldScene.parallax.divisorX, 2);
  EXPECT_EQ(FieldScene.parallax.divisorY, 4);
}

// The fades through their levels: the frames each takes, the levels on the way and what it leaves; a rate of
// 0 or less counts as 1.
TEST_F(SceneTest, FadesRunThroughTheirLevels) {
  struct Case {
    int32_t opcode, rate;
    int frames;
    int32_t kind, firstLevel;  // kind while running
    int32_t endKind, endLevel;
  } cases[] = {
      {151, 4, 9, 1, 28, 0, -1},  {152, 32, 2, 1, 31, 1, 31},   {152, 4, 9, 1, 3, 1, 31},
      {153, 8, 5, 2, 24, 0, -1},  {154, 5, 7, 2, 4, 2, 31},     {151, 0, 33, 1, 31, 0, -1},
      {152, -5, 33, 1, 0, 1, 31}, {154, 1000, 1, 2, 31, 2, 31},
  };
  for (const Case& c : cases) {
    Start(One(c.opcode, {c.rate}));
    int32_t kind = -1, level = -1;
    int n = Until(
        [&] {
          if (kind < 0) kind = FieldScene.fade.kind, level = FieldScene.fade.level;
          return CommandSlotTable.occupied == 0;
        },
        100);
    EXPECT_EQ(n, c.frames) << c.opcode << " " << c.rate;
    EXPECT_EQ(kind, c.kind) << c.opcode << " " << c.rate;
    if (c.frames > 1) {
      EXPECT_EQ(level, c.firstLevel) << c.opcode << " " << c.rate;
    }
    EXPECT_EQ(FieldScene.fade.kind, c.endKind) << c.opcode << " " << c.rate;
    if (c.endLevel >= 0) {
      EXPECT_EQ(FieldScene.fade.level, c.endLevel) << c.opcode << " " << c.rate;
    }
  }
}

// Weather: the amounts are cut to the 500 records; 0 stops it.
TEST_F(SceneTest, WeatherAmountsStayInsideTheRecords) {
  struct Case {
    int32_t opcode, amount;
    int32_t weather, rainLimit, snowLimit;
  } cases[] = {
      {157, 120, 1, 120, 500}, {157, 500, 1, 500, 500},   {157, 501, 1, 500, 500}, {157, 0, 0, 100, 500},
      {155, 80, 2, 100, 80},   {155, 90000, 2, 100, 500}, {155, -4, 2, 100, 0},    {155, 0, 0, 100, 500},
  };
  for (const Case& c : cases) {
    Start(One(c.opcode, {c.amount}));
    ResetWeather();
    FieldMap.header.weather = 1;
    Frame();
    EXPECT_EQ(FieldMap.header.weather, c.weather) << c.opcode << " " << c.amount;
    EXPECT_EQ(RainLimit, c.rainLimit) << c.opcode << " " << c.amount;
    EXPECT_EQ(SnowLimit, c.snowLimit) << c.opcode << " " << c.amount;
  }
  Start(One(156, {-3, 2}));
  Frame();
  EXPECT_EQ(SnowWind, -3);
  EXPECT_EQ(SnowExtraFall, 2);
  ResetWeather();
}

// BLOCK and UNBLOCK: bit 0 of every cell of the rectangle, cut to the map (no other row is touched).
TEST_F(SceneTest, BlockAndUnblockTheRectangleInsideTheMap) {
  Start(One(201, {25, 3, 17, 3}));
  Frame();
  for (int32_t x = 0; x < kW; ++x) {
    EXPECT_EQ(At(x, 3) & 1, x >= 17 || x == 0 ? 1 : 0) << x;
    EXPECT_EQ(At(x, 4) & 1, x == 0 || x == kW - 1 ? 1 : 0) << x << ": no write past the row's end into the next";
  }
  Start(One(202, {0, 0, 3, 1}));
  Frame();
  EXPECT_EQ(At(0, 0) & 1, 0);
  EXPECT_EQ(At(3, 1) & 1, 0);
  EXPECT_EQ(At(4, 0) & 1, 1);
}

// BATTLE: the answer of the battle decides; both buttons and the hidden cursor are as before, and a walker the
// map lacks starts no battle.
TEST_F(SceneTest, BattleAgainstAWalkerAndItsThreeOutcomes) {
  static int calls = 0;
  static int32_t answer = 0;
  static std::string group;
  static int32_t direction = 0;
  struct Case {
    int32_t walker, answer;
    int calls;
    bool defeated, gameOver;
  } cases[] = {{0, 0, 1, false, false},
               {0, 1, 1, true, false},
               {0, 2, 1, false, true},
               {1, 1, 0, false, false},
               {-1, 1, 0, false, false}};
  for (const Case& c : cases) {
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(22).CmdN(181, {c.walker, 3});  // the scene hides the cursor
    MapState = MapStateRecord{};
    Enter({.rows = OpenMap(),
           .areas = {{.group = "E0001",
                      .startX = 14,
                      .startY = 14,
                      .x1 = 9999,
                      .y1 = 9999,
                      .x2 = 9999,
                      .y2 = 9999,
                      .walkers = 1}},
           .events = w.Bytes(),
           .playerX = 10,
           .playerY = 12});
    vyktest::ScopedSwap battle(EventBattle, [](int32_t d, const char* name) {
      ++calls;
      group = name;
      direction = d;
      InputState.left = kButtonHeld;
      InputState.right = kButtonHeld;
      ShowMouseCursor();
      return answer;
    });
    calls = 0;
    answer = c.answer;
    Player->pixelX += 5;
    Frame();
    EXPECT_EQ(InputState.left, kButtonUp) << "the buttons as they were";
    EXPECT_EQ(InputState.right, kButtonUp) << "the buttons as they were";
    EXPECT_EQ(calls, c.calls) << c.walker << " " << c.answer;
    if (c.calls) {
      EXPECT_EQ(group, "E0001");
      EXPECT_EQ(direction, 3);
      EXPECT_FALSE(MouseCursorShown()) << "hidden again";
    }
    EXPECT_EQ(FieldEnemies.walkers[0].state == kWalkerDefeated, c.defeated) << c.answer;
    if (c.defeated) {
      EXPECT_EQ(Player->pixelX, 10 * 48 + 24) << "back on its tile's centre";
    }
    EXPECT_STREQ(MapState.destination, c.gameOver ? "GameOver" : "");
    EXPECT_EQ(FieldScene.controlMode, c.gameOver ? 2 : 0);
    EXPECT_EQ(CommandSlotTable.occupied, 0);
  }
}

}  // namespace
