// The demo town as the demo builder writes it: its box gives the master key, its locked door asks for the key
// and opens with it, its sign shows its text and its light post heals the party; its people stand at their
// places, and the woman answers a click with her balloon lines in turn.
#include <gtest/gtest.h>

#include <string>

#include "data/inventory.h"
#include "field/npc.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/mapchip.h"
#include "gfx/text.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "tests/field/things_fixture.h"
#include "tests/support/golden.h"
#include "ui/message.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

namespace {

class DemoTownTest : public vyktest::ThingsTest {
 protected:
  void SetUp() override {
    ThingsTest::SetUp();
    UseDemoDataSet("demo-town");
    Load("FL00_S01._AC", 1, "00cyra1f", 3, 6);
  }
  // A field frame with the town's people taking their steps.
  static void PeopleFrame() {
    Frame();
    for (int32_t i = 0; i < MapContents.peopleCount; ++i) NpcStep(MapContents.people[i]);
  }
  // Clicks the tile and lets the player walk up and the object act.
  void Use(int32_t x, int32_t y) {
    ClickTile(x, y);
    Frames(200);
  }
};

TEST_F(DemoTownTest, TheBoxTheLockedDoorTheSignAndTheLightPostWork) {
  // The door is locked and nobody has the key yet.
  Use(6, 1);
  EXPECT_EQ(Windows(), std::vector<std::string>{"扉が閉まっています。"});
  CloseWindows();
  // The box holds the master key.
  Use(1, 8);
  EXPECT_EQ(Windows(), std::vector<std::string>{"万能鍵 を獲得しました。"});
  EXPECT_EQ(CountItem(kMasterKey), 1);
  CloseWindows();
  // Now the door asks, and opens with the key, which it uses up.
  Use(6, 1);
  auto* door = static_cast<MapDoor*>(MapContents.objects[2]);
  ASSERT_TRUE(Answer(door, 1));
  Frames(20);
  EXPECT_EQ(door->doorState, kDoorOpen);
  EXPECT_EQ(At(6, 1) & 1, 0);
  EXPECT_EQ(CountItem(kMasterKey), 0);
  // The sign.
  Use(5, 4);
  EXPECT_EQ(Windows(), std::vector<std::string>{"立て札：村の広場"});
  CloseWindows();
  // The light post heals every record and plays its chime.
  for (CharacterRecord& r : GameState.records) {
    r.maxHp = 30;
    r.hp = 1;
  }
  NewSounds();
  Use(8, 3);
  EXPECT_EQ(GameState.records[0].hp, 30);
  EXPECT_EQ(GameState.records[11].hp, 30);
  EXPECT_FALSE(NewSounds().empty());
}

// A press in the very frame the pointer comes onto a thing from the ground is no click on the thing: the ground,
// under the pointer the frame before and now covered, starts a drag with that press, and the release over the
// thing drops it there. A press a frame after the pointer has come is a click. Each press here is a quick one,
// both halves at once, as a synthesised click comes.
TEST_F(DemoTownTest, APressInTheFrameThePointerComesOntoTheSignIsNoClickOnIt) {
  for (const bool waited : {false, true}) {
    SCOPED_TRACE(waited ? "pressed a frame after the pointer came" : "pressed as the pointer comes");
    Apply("mouse 630 470");  // over the ground
    Frame();
    Apply("mouse " + std::to_string(5 * 48 + 24 + 8) + " " + std::to_string(4 * 32 + 16));  // the sign
    if (waited) Frame();
    Apply("button left down");
    Apply("button left up");
    Frames(200);
    EXPECT_EQ(Windows(), waited ? std::vector<std::string>{"立て札：村の広場"} : std::vector<std::string>{});
    CloseWindows();
  }
}

// The door's question with the key in the bag, its two answers shown: both stand inside the window's frame.
TEST_F(DemoTownTest, TheDoorsQuestionHoldsBothAnswersInsideItsWindow) {
  // The text system, the skin and a wallpaper, as the game's start-up makes them.
  InitTextSystem();
  ASSERT_EQ(InitWindowSkin(), 1);
  AllocWallpaper();
  LoadWallpaper(1);
  Use(1, 8);
  CloseWindows();
  Use(6, 1);
  auto* door = static_cast<MapDoor*>(MapContents.objects[2]);
  ASSERT_TRUE(door->WindowOpen());
  ASSERT_EQ(LockFrame(), 1);
  DrawMapGround(&FieldGround, 0);
  FlushDrawQueue();
  DrawWindows();
  UnlockFrame();
  ASSERT_EQ(UpdatePrimary(), 1);
  plat::Picture shot;
  ASSERT_TRUE(plat::headless::CaptureScreen(&shot));
  EXPECT_TRUE(vyktest::MatchesGolden(std::string(VYK_SOURCE_DIR) + "/tests/field/golden/door_question.png", shot));
}

TEST_F(DemoTownTest, ThePeopleStandAtTheirPlacesAndSheAnswersWithHerBalloonLines) {
  // She, the shop keeper and the inn keeper: none wanders, each stays on its tile (she in the upper left, the
  // keepers below the pond) frame after frame.
  ASSERT_EQ(MapContents.peopleCount, 3);
  auto* kana = static_cast<FieldNpc*>(MapContents.people[0]);
  const int32_t tiles[3][2] = {{3, 3}, {9, 15}, {13, 15}};
  for (int i = 0; i < 600; ++i) {
    PeopleFrame();
    for (int32_t k = 0; k < 3; ++k) {
      const FieldNpc& p = *static_cast<FieldNpc*>(MapContents.people[k]);
      ASSERT_FALSE(p.Wanders()) << k;
      ASSERT_EQ(p.tileX, tiles[k][0]) << k << " at frame " << i;
      ASSERT_EQ(p.tileY, tiles[k][1]) << k << " at frame " << i;
      ASSERT_EQ(p.pixelX, TileCentreX(tiles[k][0])) << k;
      ASSERT_EQ(p.pixelY, TileCentreY(tiles[k][1])) << k;
    }
  }
  // Clicked, she waits for the player to come up and says her lines in turn: the second shows the way out of
  // the town, through the gap in its south wall.
  for (const char* line : {"ようこそ、東の村へ。", "南の門を出ると森の小道です。", "ようこそ、東の村へ。"}) {
    for (int n = 0; kana->state != kNpcIdle && n < 600; ++n) PeopleFrame();
    ASSERT_EQ(kana->state, kNpcIdle) << line;
    Apply("mouse " + std::to_string(kana->pixelX - FieldGround.scrollX + 8) + " " +
          std::to_string(kana->pixelY - FieldGround.scrollY - 10));
    PeopleFrame();
    Apply("button left down");
    PeopleFrame();
    Apply("button left up");
    for (int n = 0; kana->talkWindow == -1 && n < 600; ++n) PeopleFrame();
    ASSERT_NE(kana->talkWindow, -1) << line;
    EXPECT_EQ(Windows(), std::vector<std::string>{line});
    CloseWindows();
    PeopleFrame();
  }
}

}  // namespace
