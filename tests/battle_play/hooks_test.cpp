// The battles the field and the events start through the hooks the program installs: the field's player, its
// map's music track and the present-skip count lent to the battle, and no battle without a player.
#include <gtest/gtest.h>

#include <vector>

#include "app/battles.h"
#include "event/scene.h"
#include "field/loop.h"
#include "field/player.h"
#include "tests/battle_play/fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

class BattleHookTest : public vyktest::FieldBattleTest {};

// A field contact's battle (its party turns escape at once here) plays the map's track again; an event's leaves
// the music to its event and holds four presents back.
TEST_F(BattleHookTest, TheFieldAndTheEventsLendTheirPlayerTrackAndPresents) {
  vyktest::TrackRecorder recorder;
  AddCharacter("E1");
  writers::EnemyGroupContent g;
  g.enemies = {{.id = "E1"}};
  LooseGroup("G", g);
  WriteData();
  Field(Open(15, 17), 1, 1, 7, 10);
  PlaceFieldPlayer(7, 10);
  vyktest::ScopedSwap player(FieldPlayerObject, fieldPlayer_);
  FieldScene.musicTrack = 7;
  FieldScene.presentSkipCount = 0;
  EscapeAtOnce();
  EXPECT_EQ(FieldBattle(0, "G"), 1);
  EXPECT_EQ(recorder.played, (std::vector<int32_t>{14, 7}));
  EXPECT_EQ(FieldScene.presentSkipCount, 0);
  EXPECT_EQ(CurrentMapChipSet, &ground_);
  recorder.played.clear();
  EXPECT_EQ(EventBattle(0, "G"), 1);
  EXPECT_EQ(recorder.played, (std::vector<int32_t>{14}));
  EXPECT_EQ(FieldScene.presentSkipCount, 4);
  // No player on the field: no battle.
  FieldPlayerObject = nullptr;
  EXPECT_EQ(FieldBattle(0, "G"), 0);
  EXPECT_EQ(EventBattle(0, "G"), 0);
}

}  // namespace
