// The player and people commands on a written 30 x 16 map with the real player and people, frame by frame in the
// field loop's order: the marks taken back, warps and the camera, the waits for a tile's centre, the walks and
// the wander rectangle, the animations and the pixel moves, and indexes the map lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/scene.h"
#include "tests/field/actors_fixture.h"

namespace {

using vyktest::ActorsTest;
using writers::EventBlockWriter;

constexpr int32_t kW = 30;

std::vector<std::string> OpenMap() {
  std::vector<std::string> rows(16, "#" + std::string(kW - 2, '.') + "#");
  rows[0] = rows[15] = std::string(kW, '#');
  return rows;
}

class ActorCommandTest : public ActorsTest {
 protected:
  // The map, two people (0 wanders x 2..6, y 2..4; 1 never wanders) and the player, with one auto-start event.
  void Start(const EventBlockWriter& w, int32_t playerX = 10, int32_t playerY = 8) {
    writers::MapPerson wanderer{
        .name = "kana", .number = 1, .tileX = 4, .tileY = 3, .x1 = 2, .y1 = 2, .x2 = 6, .y2 = 4};
    writers::MapPerson stander{
        .name = "kana", .number = 2, .tileX = 12, .tileY = 4, .x1 = 9999, .y1 = 9999, .x2 = 9999, .y2 = 9999};
    Enter({.rows = OpenMap(),
           .people = {wanderer, stander},
           .events = w.Bytes(),
           .playerX = playerX,
           .playerY = playerY});
    GameSrand(7);
  }
  static EventBlockWriter One(int32_t opcode, std::initializer_list<int32_t> p) {
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(opcode, p);
    return w;
  }
  static int FramesUntilDone(int limit = 600) {
    return Until([] { return CommandSlotTable.occupied == 0; }, limit);
  }
};

// Before an actor is placed anew its own mark goes, and while it walks the mark of the cell it is entering,
// from the thresholds of its pixel within the tile.
TEST_F(ActorCommandTest, HidingTakesBackTheMarksOfTheCellsBeingEntered) {
  struct Case {
    int32_t facing, dx, dy;      // the pixel's offset from the tile's corner
    int32_t clearedX, clearedY;  // the neighbour whose mark goes (0, 0: none)
  } cases[] = {
      {4, 24, 15, 0, -1}, {4, 24, 16, 0, 0},  {5, 25, 16, 1, 0},   {5, 24, 16, 0, 0},
      {6, 24, 17, 0, 1},  {6, 24, 16, 0, 0},  {7, 23, 16, -1, 0},  {7, 24, 16, 0, 0},
      {0, 24, 15, 0, 0},  {8, 24, 15, 0, -1}, {11, 23, 16, -1, 0},
  };
  for (const Case& c : cases) {
    Start(One(253, {}));
    FieldScene.playerActive = 0;
    const int32_t x = 10, y = 8;
    Player->facing = c.facing;
    Player->pixelX = x * 48 + c.dx;
    Player->pixelY = y * 32 + c.dy;
    for (auto [nx, ny] : {std::pair{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}})
      FieldMap.terrain[(y + ny) * kW + x + nx] |= 0x80;
    Frame();
    EXPECT_EQ(Player->tileX, kNotPlaced);
    EXPECT_EQ(At(x, y) & 0x80, 0) << c.facing;
    for (auto [nx, ny] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
      const bool cleared = nx == c.clearedX && ny == c.clearedY && (c.clearedX || c.clearedY);
      EXPECT_EQ(At(x + nx, y + ny) & 0x80, cleared ? 0 : 0x80)
          << c.facing << " " << c.dx << "," << c.dy << " " << nx << "," << ny;
    }
  }
}

// MPCWARP: the player on the tile with its mark, the camera on it inside the bounds; a tile off the map is
// taken as it is (9999 takes the player off the map), marking no cell, and a saved game holds it.
TEST_F(ActorCommandTest, WarpMovesTheMarkAndKeepsTheCameraInsideItsBounds) {
  struct Case {
    int32_t x, y;
    int32_t cameraX;
  } cases[] = {{1, 3, 48}, {28, 14, (kW - 1) * 48 - 624}, {10, 12, 192}};
  for (const Case& c : cases) {
    Start(One(252, {c.x, c.y}));
    FieldMap.terrain[8 * kW + 10] |= 0x80;
    Frame();
    EXPECT_EQ(Player->tileX, c.x);
    EXPECT_EQ(Player->pixelY, c.y * 32 + 16);
    EXPECT_EQ(At(c.x, c.y) & 0x80, 0x80);
    EXPECT_EQ(At(10, 8) & 0x80, 0) << "the old cell's mark is gone";
    EXPECT_EQ(FieldGround.scrollX, c.cameraX) << c.x;
  }
  struct OffCase {
    int32_t x, y;
    int32_t cameraX;
  } off[] = {{kW, 3, (kW - 1) * 48 - 624}, {kNotPlaced, kNotPlaced, (kW - 1) * 48 - 624}};
  for (const OffCase& c : off) {
    Start(One(252, {c.x, c.y}));
    FieldMap.terrain[8 * kW + 10] |= 0x80;
    Frame();
    EXPECT_EQ(Player->tileX, c.x);
    EXPECT_EQ(Player->tileY, c.y);
    EXPECT_EQ(Player->pixelX, c.x * 48 + 24);
    EXPECT_EQ(FieldGround.scrollX, c.cameraX) << "the camera stays inside its bounds";
    EXPECT_EQ(At(10, 8) & 0x80, 0) << "the old cell's mark is gone";
    EXPECT_EQ(At(0, 4) & 0x80, 0) << "the cell the tile's index would reach on the next row stays unmarked";
    const std::vector<uint8_t> plain = SavedPlain("player.sav", SavePlayerState);
    EXPECT_EQ(Get(plain, 0), c.x);
    EXPECT_EQ(Get(plain, 4), c.y);
    Player->tileX = 3;
    ASSERT_TRUE(LoadPlain("player.sav", plain, LoadPlayerState)) << c.x;
    EXPECT_EQ(Player->tileX, c.x);
  }
}

// MPCFACE waits for the tile's centre; MPCWALK and MPCWALKBY walk the player there and end standing.
TEST_F(ActorCommandTest, PlayerFacesAtItsTileCentreAndWalksToTiles) {
  Start(One(251, {0}));
  FieldScene.playerActive = 0;
  Player->facing = 5;
  Player->walkState = kPlayerMoving;
  Player->pixelX -= 9;  // three updates from the centre
  EXPECT_EQ(FramesUntilDone(), 4);
  EXPECT_EQ(Player->facing, 0);
  EXPECT_EQ(Player->walkState, kPlayerStanding);

  struct Case {
    int32_t opcode, p1, p2, toX, toY;
  } walks[] = {{254, 15, 10, 15, 10}, {255, -3, 2, 7, 10}};
  for (const Case& c : walks) {
    Start(One(c.opcode, {c.p1, c.p2}));
    FieldScene.controlMode = 0;  // a scene: the walk may leave the screen
    EXPECT_GT(FramesUntilDone(), 16) << c.opcode;
    EXPECT_EQ(Player->tileX, c.toX) << c.opcode;
    EXPECT_EQ(Player->tileY, c.toY) << c.opcode;
    EXPECT_EQ(Player->walkState, kPlayerStanding);
    EXPECT_EQ(Player->route.searchLimit, kRouteSearchLimit) << "the long search only for the walk";
  }
}

// NPCWALK: to its own tile it ends at once; elsewhere the person walks there, also one that never wanders, and
// keeps its own rectangle; NPCSTOP stops the wandering for good; NPCAREA gives a new rectangle.
TEST_F(ActorCommandTest, PeopleWalkStopAndWander) {
  Start(One(274, {0, 4, 3}));
  EXPECT_EQ(FramesUntilDone(), 1);
  EXPECT_EQ(Person(0)->pixelX, 4 * 48 + 24);

  struct Case {
    int32_t opcode, person, p2, p3, toX, toY, x1;
  } walks[] = {{274, 1, 16, 6, 16, 6, 9999}, {275, 1, -2, 3, 10, 7, 9999}, {274, 0, 8, 9, 8, 9, 2}};
  for (const Case& c : walks) {
    Start(One(c.opcode, {c.person, c.p2, c.p3}));
    EXPECT_GT(FramesUntilDone(), 16);
    EXPECT_EQ(Person(c.person)->tileX, c.toX) << c.opcode << " " << c.person;
    EXPECT_EQ(Person(c.person)->tileY, c.toY) << c.opcode << " " << c.person;
    EXPECT_EQ(Person(c.person)->rect.x1, c.x1) << "its rectangle as before";
    EXPECT_EQ(Person(c.person)->route.searchLimit, kRouteSearchLimit);
    if (c.x1 == 9999) {
      Frames(200);
      EXPECT_EQ(Person(c.person)->tileX, c.toX) << "one that never wanders stays";
    }
  }

  Start(One(278, {0}));
  Frame();
  EXPECT_EQ(Person(0)->rect.x1, kNotPlaced);
  const int32_t x = Person(0)->tileX, y = Person(0)->tileY;
  Frames(300);
  EXPECT_EQ(Person(0)->tileX, x);
  EXPECT_EQ(Person(0)->tileY, y);

  Start(One(279, {1, 14, 7, 11, 40}));
  Frame();
  EXPECT_EQ(Person(1)->rect.x1, 11);
  EXPECT_EQ(Person(1)->rect.y1, 7);
  EXPECT_EQ(Person(1)->rect.x2, 14);
  EXPECT_EQ(Person(1)->rect.y2, 15) << "cut to the map";
}

// NPCFACE waits for the tile's centre; NPCWARP and NPCSTEP move the person and its mark; NPCSTEP refuses a tile
// off the map, NPCWARP takes it (9999 takes the person off the map) and marks no cell there; a person the map
// lacks changes nothing.
TEST_F(ActorCommandTest, PeopleFaceWarpAndStep) {
  Start(One(271, {1, 3}));
  Person(1)->facing = 6;
  Person(1)->state = kNpcWalking;
  Person(1)->pixelY -= 4;
  EXPECT_EQ(FramesUntilDone(), 3);
  EXPECT_EQ(Person(1)->facing, 3);

  struct Case {
    int32_t opcode, p2, p3, toX, toY;
  } moves[] = {{272, 20, 9, 20, 9}, {273, 2, -1, 14, 3}, {273, -13, 0, 12, 4}};
  for (const Case& c : moves) {
    Start(One(c.opcode, {1, c.p2, c.p3}));
    Frame();
    EXPECT_EQ(Person(1)->tileX, c.toX) << c.opcode << " " << c.p2;
    EXPECT_EQ(Person(1)->tileY, c.toY) << c.opcode << " " << c.p2;
    EXPECT_EQ(Person(1)->pixelX, c.toX * 48 + 24);
    EXPECT_EQ(At(c.toX, c.toY) & 0x80, 0x80);
    if (c.toX != 12) {
      EXPECT_EQ(At(12, 4) & 0x80, 0) << "the old mark is gone";
    }
  }
  struct OffCase {
    int32_t x, y;
  } off[] = {{kW, 9}, {5, 16}, {kNotPlaced, kNotPlaced}};
  for (const OffCase& c : off) {
    Start(One(272, {1, c.x, c.y}));
    Frame();
    EXPECT_EQ(Person(1)->tileX, c.x);
    EXPECT_EQ(Person(1)->tileY, c.y);
    EXPECT_EQ(Person(1)->pixelX, c.x * 48 + 24);
    EXPECT_EQ(At(12, 4) & 0x80, 0) << "the old mark is gone";
    EXPECT_EQ(At(0, 10) & 0x80, 0) << "the cell the tile's index would reach on the next row stays unmarked";
    // It stays where it was put, and a saved game holds it there and takes it back.
    Frames(30);
    EXPECT_EQ(Person(1)->tileX, c.x);
    const std::vector<uint8_t> plain =
        SavedPlain("npc.sav", [](int32_t file) { return SaveNpc(Person(1), file); });
    EXPECT_EQ(Get(plain, 0), c.x);
    EXPECT_EQ(Get(plain, 4), c.y);
    Person(1)->tileX = 12;
    ASSERT_TRUE(LoadPlain("npc.sav", plain, [](int32_t file) { return LoadNpc(Person(1), file); })) << c.x;
    EXPECT_EQ(Person(1)->tileX, c.x);
  }
  for (int32_t person : {2, -1, 1000}) {
    Start(One(272, {person, 5, 5}));
    EXPECT_EQ(FramesUntilDone(), 1) << person;
    EXPECT_EQ(At(5, 5) & 0x80, 0) << person;
  }
}

// NPCANIM shows the named animation for its frame count, looping it; NPCMOVE moves by pixels for its count; a
// count of 0 or less is one frame; an animation the person's graphics lack changes nothing.
TEST_F(ActorCommandTest, PeopleAnimateAndMoveForTheirCounts) {
  // "歩きR": 8 updates a step, sprites 2 and 3 (frames 3 and 4).
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdAnim(1, "歩きR", 60);
  Start(w);
  std::vector<int32_t> shown;
  const int n = Until(
      [&] {
        shown.push_back(Person(1)->frame);
        return CommandSlotTable.occupied == 0;
      },
      100);
  EXPECT_EQ(n, 60);
  for (int f = 0; f < 60; ++f) EXPECT_EQ(shown[f], (f / 8) % 2 == 0 ? 3 : 4) << f;

  for (int32_t frames : {0, -5, 1}) {
    EventBlockWriter a;
    a.Event(1, 1).Cond(1).CmdAnim(1, "歩きR", frames);
    Start(a);
    EXPECT_EQ(FramesUntilDone(), 1) << frames;
    EXPECT_EQ(Person(1)->frame, 3);
  }
  EventBlockWriter unknown;
  unknown.Event(1, 1).Cond(1).CmdAnim(1, "踊り", 60);
  Start(unknown);
  const int32_t before = Person(1)->frame;
  EXPECT_EQ(FramesUntilDone(), 1);
  EXPECT_EQ(Person(1)->frame, before);

  struct Case {
    int32_t count;
    int frames;
  } moves[] = {{10, 10}, {0, 1}, {-2, 1}};
  for (const Case& c : moves) {
    Start(One(282, {1, 2, -1, c.count}));
    EXPECT_EQ(FramesUntilDone(), c.frames) << c.count;
    EXPECT_EQ(Person(1)->pixelX, 12 * 48 + 24 + 2 * c.frames) << c.count;
    EXPECT_EQ(Person(1)->pixelY, 4 * 32 + 16 - c.frames) << c.count;
  }

  // NPCFRAME: word 10 of the animation sprite words is row 1's first step (standing right: sprite 2), plus 2.
  Start(One(283, {1, 10, 2}));
  Frame();
  EXPECT_EQ(Person(1)->frame, 2 + 2);
  Start(One(283, {1, 2560, 2}));
  const int32_t standing = Person(1)->frame;
  Frame();
  EXPECT_EQ(Person(1)->frame, standing) << "a word past the table changes nothing";
}

}  // namespace
