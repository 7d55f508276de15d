// The demo town as the demo builder writes it: its box gives the master key, its locked door asks for the key
// and opens with it, its sign shows its text and its light post heals the party.
#include <gtest/gtest.h>

#include <string>

#include "data/inventory.h"
#include "platform/drives.h"
#include "tests/field/things_fixture.h"

namespace {

class DemoTownTest : public vyktest::ThingsTest {
 protected:
  void SetUp() override {
    ThingsTest::SetUp();
    const std::string dir = vyktest::MakeTempDir("demo-town");
    vyktest::ToolResult demo = vyktest::RunTool(VYK_DEMO_BINARY, {dir});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    folder_ = dir + "/install";
    ProgramFolder = folder_;
    plat::SetCurrentDirectory(folder_);
    plat::ClearDrives();
    plat::SetDrive('q', dir + "/disc", plat::kDriveCdrom);
    InitDriveTable(&Drives);
    Load("FL00_S01._AC", 1, "00cyra1f", 3, 6);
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

}  // namespace
