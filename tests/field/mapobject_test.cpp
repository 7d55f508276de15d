// Doors, treasure boxes, signs and light posts on a written town: what a click, the walk up and the answers do
// to the picture's objects, the terrain, the inventory and the party, and a door's open state over a reload.
#include "field/mapobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "data/inventory.h"
#include "tests/field/things_fixture.h"

namespace {

using vyktest::ThingsTest;

// A room of open ground (x 1..12, y 1..6) inside the wall.
const std::vector<std::string> kRoom = {"##############", "#............#", "#............#", "#............#",
                                        "#............#", "#............#", "#............#", "##############"};

class MapObjectTest : public ThingsTest {};

TEST_F(MapObjectTest, DoorsByKindKeyAndAnswer) {
  struct Case {
    int32_t kind;
    int keys;
    int32_t answer;  // 0: no question is asked
    std::string shown;
    bool opens;
    int keysLeft;
  } cases[] = {
      {1, 0, 0, "", true, 0},
      {1, 1, 0, "", true, 1},
      {7, 0, 0, "扉が閉まっています。", false, 0},
      {7, 1, 1, "扉が閉まっています。/n万能鍵を使いますか？", true, 0},
      {7, 1, 2, "扉が閉まっています。/n万能鍵を使いますか？", false, 1},
      {3, 0, 0, "扉が閉まっています。", false, 0},
      {3, 1, 1, "扉が閉まっています。/n万能鍵を使いますか？", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " keys " + std::to_string(c.keys) + " answer " +
                 std::to_string(c.answer));
    objects5_.push_back({"DGATE._OB", DoorFile(c.kind, 2, 3)});
    Enter(kRoom, {{.name = "DGATE", .tileX = 6, .tileY = 3}}, 2, 3);
    if (c.keys) AddItem(kMasterKey, c.keys);
    MapDoor* door = Object<MapDoor>(0);
    EXPECT_EQ(At(6, 3) & 1, 1);  // a closed door blocks its cell
    ClickTile(6, 3);
    Frames(60);
    ASSERT_EQ(Windows().size(), c.shown.empty() ? 0u : 1u);
    if (!c.shown.empty()) {
      EXPECT_EQ(Windows()[0], c.shown);
    }
    EXPECT_EQ(Player->tileX, 5);  // walked up beside the door
    if (c.answer) {
      ASSERT_TRUE(Answer(door, c.answer));
      Frame();
      if (c.kind == 3) {
        EXPECT_EQ(Windows(), std::vector<std::string>{"扉を開くのに失敗しました。"});
      }
    } else {
      CloseWindows();
    }
    Frames(10);
    EXPECT_EQ(door->doorState, c.opens ? kDoorOpen : kDoorClosed);
    // Three sprites at two frames a step: 1, then 2, where it stays (the last sprite is never shown).
    EXPECT_EQ(door->frame, c.opens ? 2 : 1);
    EXPECT_EQ(At(6, 3) & 1, c.opens ? 0 : 1);
    EXPECT_EQ(CountItem(kMasterKey), c.keysLeft);
    TearDown();
    SetUp();
  }
}

TEST_F(MapObjectTest, TheOpeningShowsEachSpriteButTheLast) {
  objects5_.push_back({"DGATE._OB", DoorFile(1, 3, 4)});
  objects5_.push_back({"DONE._OB", DoorFile(1, 3, 1)});
  Enter(kRoom, {{.name = "DGATE", .tileX = 6, .tileY = 3}, {.name = "DONE", .tileX = 6, .tileY = 5}}, 5, 3);
  MapDoor* door = Object<MapDoor>(0);
  door->armed = 1;
  Player->command = kPlayerWalkToTile;
  Player->targetX = 6;
  Player->targetY = 3;
  std::vector<int32_t> frames;
  for (int i = 0; i < 12; ++i) {
    Frame();
    frames.push_back(door->frame);
  }
  // The frame it acts in counts the opening's first tick; a step every 3 frames; sprite 4 of 4 is never shown.
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(door->doorState, kDoorOpen);
  // A door of one sprite vanishes at once.
  MapDoor* single = Object<MapDoor>(1);
  single->doorState = kDoorOpening;
  Frame();
  EXPECT_EQ(single->frame, -1);
  EXPECT_EQ(At(6, 5) & 1, 0);
}

TEST_F(MapObjectTest, AnOpenedLockedDoorStaysOpenOverASaveAndReload) {
  objects5_.push_back({"DGATE._OB", DoorFile(7, 1, 3)});
  Enter(kRoom, {{.name = "DGATE", .tileX = 6, .tileY = 3}}, 2, 3);
  AddItem(kMasterKey, 2);
  ClickTile(6, 3);
  Frames(60);
  ASSERT_TRUE(Answer(Object<MapDoor>(0), 1));
  Frames(10);
  ASSERT_EQ(Object<MapDoor>(0)->doorState, kDoorOpen);
  ASSERT_EQ(CountItem(kMasterKey), 1);
  int32_t file = CreateForWrite("door.sav");
  ASSERT_TRUE(MapContents.objects[0]->SaveFieldObject(file));
  CloseFile(file);

  // The map comes again (its terrain as the file has it), then the saved part is loaded: the door and the
  // terrain, which has the door's cell free.
  std::vector<uint8_t> terrain(FieldMap.terrain, FieldMap.terrain + 16 * width_);
  LoadMap("FTOWN._AC", 2, &FieldMap, &FieldGround, &FieldBackdrop, FieldRootWindow);
  ASSERT_EQ(At(6, 3) & 1, 1);
  std::memcpy(FieldMap.terrain, terrain.data(), terrain.size());
  file = OpenForRead("door.sav");
  ASSERT_TRUE(MapContents.objects[0]->LoadFieldObject(file));
  CloseFile(file);
  MapDoor* door = Object<MapDoor>(0);
  EXPECT_EQ(door->doorState, kDoorOpen);
  EXPECT_EQ(door->frame, 2);
  EXPECT_EQ(At(6, 3) & 1, 0);
  // The open door takes no click and asks nothing; the key is kept.
  PointAt(6, 3);
  EXPECT_EQ(door->HitTest(), 0);
  door->OnLeftClick();
  Frames(60);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(CountItem(kMasterKey), 1);
}

TEST_F(MapObjectTest, BoxesByState) {
  struct Case {
    uint16_t state;
    int keys;
    int32_t answer;
    std::string shown;  // the first window
    uint16_t stateAfter;
    int32_t frameAfter;
    int potions;
    int keysLeft;
  } cases[] = {
      {0, 0, 0, "薬草 3個を獲得しました。", 100, 2, 3, 0},
      {1, 0, 0, "鍵が掛かっている。", 1, 3, 0, 0},
      {1, 1, 1, "鍵が掛かっている。/n万能鍵を使いますか？", 101, 4, 3, 0},
      {1, 1, 2, "鍵が掛かっている。/n万能鍵を使いますか？", 1, 3, 0, 1},
      {3, 1, 1, "鍵が掛かっている。/n万能鍵を使いますか？", 3, 3, 0, 1},
      {100, 0, 0, "", 100, 2, 0, 0},  // opened: a click does not arm it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " answer " + std::to_string(c.answer));
    items_.boxes = {{}, {.state = c.state, .count = 3, .itemId = "POTION"}};
    Enter(kRoom, {{.name = "T001", .tileX = 6, .tileY = 3}}, 2, 3);
    if (c.keys) AddItem(kMasterKey, c.keys);
    TreasureBox* box = Object<TreasureBox>(0);
    ClickTile(6, 3);
    Frames(60);
    ASSERT_EQ(Windows().size(), c.shown.empty() ? 0u : 1u);
    if (!c.shown.empty()) {
      EXPECT_EQ(Windows()[0], c.shown);
    }
    if (c.answer) {
      ASSERT_TRUE(Answer(box, c.answer));
      Frame();
      if (c.answer == 1) {
        EXPECT_EQ(Windows(), std::vector<std::string>{c.state == 3 ? "箱を開くのに失敗しました。"
                                                                   : "薬草 3個を獲得しました。"});
      }
    }
    CloseWindows();
    Frames(5);
    EXPECT_EQ(TreasureTable.rows[1].state, c.stateAfter);
    EXPECT_EQ(box->frame, c.frameAfter);
    EXPECT_EQ(CountItem("POTION"), c.potions);
    EXPECT_EQ(CountItem(kMasterKey), c.keysLeft);
    EXPECT_EQ(At(6, 3) & 1, 1);  // a box blocks its cell, opened or not
    // Clicked again, an opened box gives nothing more.
    ClickTile(6, 3);
    Frames(30);
    EXPECT_EQ(CountItem("POTION"), c.potions);
    TearDown();
    SetUp();
  }
}

TEST_F(MapObjectTest, AFloorItemIsTakenOnceAndOnlyAtTheCellCentre) {
  items_.boxes = {{}, {}, {.state = 2, .count = 1, .itemId = "0SWORD"}};
  Enter(kRoom, {{.name = "T002", .tileX = 6, .tileY = 3}}, 2, 3);
  TreasureBox* box = Object<TreasureBox>(0);
  EXPECT_EQ(box->frame, 0);
  EXPECT_EQ(At(6, 3) & 1, 0);  // it does not block
  PointAt(6, 3);
  EXPECT_EQ(box->HitTest(), 0);
  // On the cell but a pixel off its centre: nothing.
  Player->tileX = 6;
  Player->pixelX = 6 * 48 + 25;
  Frame();
  EXPECT_TRUE(Windows().empty());
  Player->pixelX = 6 * 48 + 24;
  Frame();
  EXPECT_EQ(Windows(), std::vector<std::string>{"剣 を発見しました。"});
  EXPECT_EQ(TreasureTable.rows[2].state, 102);
  EXPECT_EQ(CountItem("0SWORD"), 1);
  CloseWindows();
  Frames(5);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(CountItem("0SWORD"), 1);
}

TEST_F(MapObjectTest, GiveBoxItemTexts) {
  struct Case {
    const char* id;
    int16_t count;
    int32_t mode;
    std::string text;
    int pieces;
  } cases[] = {
      {"POTION", 3, 0, "薬草 3個を発見しました。", 3}, {"POTION", 3, 1, "薬草 3個を獲得しました。", 3},
      {"UKEYER", 3, 1, "万能鍵 を獲得しました。", 1},  {"0SWORD", 3, 0, "剣 を発見しました。", 1},
      {"NOSUCH", 3, 1, "NOSUCH を獲得しました。", 0},  // an id no table holds shows the id
  };
  items_.boxes = {{}};
  Enter(kRoom, {{.name = "T000", .tileX = 6, .tileY = 3}}, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GameState.inventoryCount = 0;
    TreasureTable.rows[0].count = c.count;
    std::memset(TreasureTable.rows[0].itemId, 0, sizeof TreasureTable.rows[0].itemId);
    std::strncpy(TreasureTable.rows[0].itemId, c.id, sizeof TreasureTable.rows[0].itemId);
    EXPECT_GE(GiveBoxItem(Object<TreasureBox>(0), c.mode), 0);
    EXPECT_EQ(Windows(), std::vector<std::string>{c.text});
    EXPECT_EQ(CountItem(c.id), c.pieces);
    CloseWindows();
  }
  // With all 20 windows in use nothing is given, and the box tries again.
  for (int i = 0; i < kMessageWindowSlots; ++i)
    OpenMessageWindow(0, 0, 0, 0, 10, 10, "x", 1, 30, -1, 0, 0, 0xFFFF);
  GameState.inventoryCount = 0;
  EXPECT_EQ(GiveBoxItem(Object<TreasureBox>(0), 1), -1);
  EXPECT_EQ(CountItem("NOSUCH") + CountItem("POTION"), 0);
}

TEST_F(MapObjectTest, ABoxWithoutARecordStandsShutAndGivesNothing) {
  items_.boxes = {{.state = 0, .count = 1, .itemId = "POTION"}};
  Enter(kRoom, {{.name = "T001", .tileX = 6, .tileY = 3}, {.name = "T-1", .tileX = 8, .tileY = 3}}, 2, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Object<TreasureBox>(i)->Record(), nullptr);
    EXPECT_EQ(Object<TreasureBox>(i)->frame, 1);
  }
  ClickTile(6, 3);
  Frames(60);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(CountItem("POTION"), 0);
}

TEST_F(MapObjectTest, ASignShowsItsTextAndTakesNoClickWhileShown) {
  const std::vector<std::string> texts = {"北の森", "村の広場"};
  Enter(kRoom,
        {{.name = "BWOOD2", .tileX = 6, .tileY = 2, .extra = 1},
         {.name = "BSTONE", .tileX = 9, .tileY = 2, .extra = 7}},
        2, 4, texts);
  Signboard* sign = Object<Signboard>(0);
  EXPECT_EQ(sign->frame, 5);
  EXPECT_EQ(Object<Signboard>(1)->frame, 2);
  ClickTile(6, 2);
  Frames(120);
  EXPECT_EQ(Windows(), std::vector<std::string>{"村の広場"});
  EXPECT_EQ(Player->tileY, 3);  // at the cell below, facing up
  EXPECT_EQ(Player->facing, 0);
  EXPECT_EQ(sign->reading, 1);
  PointAt(6, 2);
  EXPECT_EQ(sign->HitTest(), 0);
  CloseWindows();
  Frame();
  EXPECT_EQ(sign->reading, 0);
  EXPECT_EQ(sign->HitTest(), 1);
  // A text index past the map's table says nothing.
  ClickTile(9, 2);
  Frames(120);
  EXPECT_TRUE(Windows().empty());
}

// A sign whose text offset lies at or past the end of the map's text says nothing, as one whose index the table
// lacks; its map loads, and the sign beside it with a good text reads as ever.
TEST_F(MapObjectTest, ASignWhoseTextLiesPastTheTableSaysNothing) {
  const std::vector<std::string> texts = {"北の森", "村の広場"};  // 7 and 9 bytes with their NULs
  Enter(kRoom,
        {{.name = "BWOOD2", .tileX = 6, .tileY = 2, .extra = 1},
         {.name = "BSTONE", .tileX = 9, .tileY = 2, .extra = 0}},
        2, 4, texts, {16, 7});
  ClickTile(9, 2);
  Frames(120);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(Object<Signboard>(1)->reading, 0);
  ClickTile(6, 2);
  Frames(120);
  EXPECT_EQ(Windows(), std::vector<std::string>{"村の広場"});
}

TEST_F(MapObjectTest, SignKindsAreTheFiveNames) {
  const struct {
    const char* name;
    int32_t frame;
  } kinds[] = {{"BSTEEL", 1}, {"BSTONE", 2}, {"BWOOD", 3}, {"BWOOD2", 5}, {"BGLASS", 6}};
  std::vector<writers::MapObject> objects;
  for (int i = 0; i < 5; ++i) objects.push_back({.name = kinds[i].name, .tileX = 1 + 2 * i, .tileY = 2});
  Enter(kRoom, objects, 2, 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Object<Signboard>(i)->frame, kinds[i].frame) << kinds[i].name;
  TearDown();
  SetUp();
  const std::string box = FatalBox([&] {
    AllocWorkBlock();
    Enter(kRoom, {{.name = "BWOOD3", .tileX = 2, .tileY = 2}}, 2, 4);
  });
  EXPECT_NE(box.find("Unkown Map Object ID"), std::string::npos) << box;
}

TEST_F(MapObjectTest, ALightPostHealsLightsUpAndRests) {
  objects5_ = {{"ELIGHT1._OB", writers::WriteFxDefinitionFile({{.type = 1, .name = "shine", .startFrame = 2}})}};
  Enter(kRoom, {{.name = "H001", .tileX = 6, .tileY = 2}, {.name = "H002", .tileX = 9, .tileY = 2}}, 2, 4);
  for (CharacterRecord& r : GameState.records) {
    r.maxHp = 40;
    r.hp = 3;
    r.maxMp = 12;
    r.mp = 0;
  }
  EXPECT_EQ(Object<LightPost>(0)->frame, 7);
  EXPECT_NE(LightPostSpriteSlot, SignSpriteSlot);
  ClickTile(6, 2);
  int acted = -1;
  for (int i = 0; i < 150 && acted < 0; ++i) {
    Frame();
    if (LightCooldown > 0) acted = i;
  }
  ASSERT_GE(acted, 0);
  for (const CharacterRecord& r : GameState.records) {
    EXPECT_EQ(r.hp, 40);
    EXPECT_EQ(r.mp, 12);
  }
  // The post's own frame: 48 left (the second post's update then takes one), the input lock 53.
  EXPECT_EQ(LightCooldown, 47);
  EXPECT_EQ(EventRunner.inputLock, 53);
  EXPECT_EQ(Player->facing, 0);
  // The light stands on the player's cell, 16 pixels up; "Light1" now, the light's own sound two frames on.
  auto* light = Object<MapEffect>(MapContents.lightEffect);
  EXPECT_EQ(light->tileX, Player->tileX);
  EXPECT_EQ(light->pixelY, Player->pixelY - 16);
  EXPECT_EQ(NewSounds(), std::vector<uint32_t>{SoundBytes(10)});
  Frame();
  EXPECT_TRUE(NewSounds().empty());
  Frame();
  EXPECT_EQ(NewSounds(), std::vector<uint32_t>{SoundBytes(20)});
  // Two posts count the rest down twice a frame.
  EXPECT_EQ(LightCooldown, 43);
  // Used again while it rests, the post waits for the rest to end.
  for (CharacterRecord& r : GameState.records) r.hp = 1;
  EventRunner.inputLock = 0;
  ClickTile(9, 2);
  while (LightCooldown > 1) {
    EXPECT_EQ(GameState.records[0].hp, 1);
    Frame();
  }
  Frames(40);
  EXPECT_EQ(GameState.records[0].hp, 40);
}

TEST_F(MapObjectTest, ObjectsTakeNoMouseWhileTheWorldMapIsShown) {
  items_.boxes = {{}, {.state = 0, .count = 1, .itemId = "POTION"}};
  Enter(kRoom, {{.name = "T001", .tileX = 6, .tileY = 3}}, 2, 3);
  PointAt(6, 3);
  EXPECT_EQ(Object<TreasureBox>(0)->HitTest(), 1);
  WorldMapShown = 1;
  EXPECT_EQ(Object<TreasureBox>(0)->HitTest(), 0);
  WorldMapShown = 0;
}

TEST_F(MapObjectTest, TheDoorTableHoldsSixteenNames) {
  std::vector<writers::MapObject> objects;
  for (int i = 0; i < 16; ++i) {
    const std::string name = "DOOR" + std::to_string(i);
    objects5_.push_back({name + "._OB", DoorFile(1, 1, 2)});
    objects.push_back({.name = name, .tileX = 1 + i % 12, .tileY = 1 + i / 12});
  }
  objects.push_back({.name = "DOOR0", .tileX = 1, .tileY = 5});  // a name again takes no entry
  Enter(kRoom, objects, 6, 6);
  EXPECT_EQ(MapDoorBase.count, 16);
  EXPECT_EQ(Object<MapDoor>(16)->graphicsIndex, 0);
  TearDown();
  SetUp();
  for (int i = 0; i <= 16; ++i) objects5_.push_back({"DOOR" + std::to_string(i) + "._OB", DoorFile(1, 1, 2)});
  objects.push_back({.name = "DOOR16", .tileX = 2, .tileY = 5});
  const std::string box = FatalBox([&] {
    AllocWorkBlock();
    Enter(kRoom, objects, 6, 6);
  });
  EXPECT_NE(box.find("Not Enough MapDoorBase"), std::string::npos) << box;
}

}  // namespace
