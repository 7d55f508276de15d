// The map-object commands on a written room with a door, a box, an effect and an animated object: the effect
// played where the command puts it, moves and hiding, a door unlocked, a taken box closed again, and commands
// on an object of the wrong kind or an index the map lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/inventory.h"
#include "event/commands.h"
#include "event/events.h"
#include "field/fieldsave.h"
#include "tests/field/things_fixture.h"
#include "tools/writers/event_block.h"

namespace {

using vyktest::ThingsTest;
using writers::EventBlockWriter;

const std::vector<std::string> kRoom = {"##############", "#............#", "#............#", "#............#",
                                        "#............#", "#............#", "#............#", "##############"};

class ObjectCommandTest : public ThingsTest {
 protected:
  // Objects 0 a locked door (kind 7) at (6, 3), 1 box 1 at (9, 3), 2 an effect at (2, 2), 3 an animated object.
  void Start(uint16_t boxState = 100) {
    objects5_.push_back({"DGATE._OB", DoorFile(7, 2, 3)});
    objects5_.push_back({"OSPARK._OB", ObjectFile(4, 0, {1, 2, 3})});
    objects5_.push_back(
        {"ESPARK._OB", writers::WriteFxDefinitionFile({{.type = 0, .name = "OSPARK", .startFrame = 0}})});
    items_.boxes = {{}, {.state = boxState, .count = 3, .itemId = "POTION"}};
    Enter(kRoom,
          {{.name = "DGATE", .tileX = 6, .tileY = 3},
           {.name = "T001", .tileX = 9, .tileY = 3},
           {.name = "ESPARK", .tileX = 2, .tileY = 2},
           {.name = "OSPARK", .tileX = 11, .tileY = 5}},
          2, 3);
  }
  static void Run(const EventBlockWriter& w) {
    std::vector<uint8_t> bytes = w.Bytes();
    LoadEventBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), "FTOWN._AC");
  }
  static void Command(int32_t opcode, std::initializer_list<int32_t> p) {
    EventBlockWriter w;
    w.Event(1, 1).Cond(1).CmdN(opcode, p);
    Run(w);
  }
  // Frames with the events first, until every slot is free; the frames taken.
  static int UntilDone(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      RunEvents();
      Frame();
      if (CommandSlotTable.occupied == 0) return n;
    }
    return -1;
  }
};

TEST_F(ObjectCommandTest, TheEffectPlaysWhereTheCommandPutsItAndTheSlotWaitsForIt) {
  Start();
  Command(601, {2, 5, 4, 3, -2});
  auto* effect = Object<MapEffect>(2);
  RunEvents();
  EXPECT_EQ(effect->running, 1);
  EXPECT_EQ(effect->tileX, 5);
  EXPECT_EQ(effect->pixelX, 5 * 48 + 3 + 24);
  EXPECT_EQ(effect->pixelY, 4 * 32 - 2 + 16);
  Frame();
  const int n = UntilDone();
  EXPECT_GT(n, 1);
  EXPECT_EQ(effect->running, 0);

  // On a door, or an index the map lacks, nothing plays.
  for (auto p : {std::vector<int32_t>{0, 5, 4}, {9, 5, 4}}) {
    Command(601, {p[0], p[1], p[2], 0, 0});
    EXPECT_EQ(UntilDone(), 1) << p[0] << " " << p[1];
    EXPECT_EQ(Object<MapDoor>(0)->pixelX, 6 * 48 + 24);
    EXPECT_EQ(effect->running, 0);
  }

  // Off the map it is put there and plays all the same, marking no cell; the map's field part then holds it
  // there and takes it back.
  const std::vector<uint8_t> before(FieldMap.terrain, FieldMap.terrain + 14 * 16);
  Command(601, {2, 20, 4, 0, 0});
  RunEvents();
  EXPECT_EQ(effect->tileX, 20);
  EXPECT_EQ(effect->tileY, 4);
  EXPECT_EQ(effect->pixelX, 20 * 48 + 24);
  EXPECT_EQ(effect->running, 1);
  EXPECT_GT(UntilDone(), 1);
  EXPECT_EQ(std::vector<uint8_t>(FieldMap.terrain, FieldMap.terrain + 14 * 16), before);
  const std::vector<uint8_t> field = SavedPlain("field.sav", SaveFieldState);
  effect->tileX = 2;
  ASSERT_TRUE(LoadPlain("field.sav", field, LoadFieldState));
  EXPECT_EQ(effect->tileX, 20);
}

TEST_F(ObjectCommandTest, ObjectsMoveByPixelsForTheirCountAndHide) {
  Start();
  struct Case {
    int32_t count;
    int frames;
  } cases[] = {{3, 3}, {0, 1}, {-1, 1}};
  int32_t x = Object<MapGObj>(3)->pixelX, y = Object<MapGObj>(3)->pixelY;
  for (const Case& c : cases) {
    Command(602, {3, 4, -2, c.count});
    EXPECT_EQ(UntilDone(), c.frames) << c.count;
    x += 4 * c.frames;
    y -= 2 * c.frames;
    EXPECT_EQ(Object<MapGObj>(3)->pixelX, x) << c.count;
    EXPECT_EQ(Object<MapGObj>(3)->pixelY, y) << c.count;
  }
  Command(603, {3});
  UntilDone();
  EXPECT_EQ(Object<MapGObj>(3)->state, WindowState::Hidden);
}

// DOORSET: the locked door opens without the key's question; BOXRESET: a taken box gives its item again. On an
// object of another kind neither touches anything.
TEST_F(ObjectCommandTest, DoorSetUnlocksAndBoxResetRefillsOnlyTheirOwnKind) {
  Start();
  Command(604, {1});  // a box
  UntilDone();
  Command(605, {0});  // a door
  UntilDone();
  EXPECT_EQ(MapDoorBase.entries[Object<MapDoor>(0)->graphicsIndex].kind, 7);
  EXPECT_EQ(TreasureTable.rows[1].state, 100);

  Command(604, {0});
  UntilDone();
  ClickTile(6, 3);
  Frames(60);
  EXPECT_TRUE(Windows().empty()) << "no question about the key";
  EXPECT_EQ(Object<MapDoor>(0)->doorState, kDoorOpen);

  Command(605, {1});
  UntilDone();
  EXPECT_EQ(TreasureTable.rows[1].state, 0);
  ClickTile(9, 3);
  Frames(60);
  EXPECT_EQ(CountItem("POTION"), 3) << "its item taken anew";
  EXPECT_EQ(Windows(), std::vector<std::string>{"薬草 3個を獲得しました。"});
}

}  // namespace
