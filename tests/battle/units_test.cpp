// Battle units: poses and their continuations, the refused rows, the entry jump and the fade-in, the
// knock-out fade, the actor marker, the poison pulse and the status icons, read back from the draw queue.
#include "battle/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/loop.h"
#include "tests/battle/units_fixture.h"

namespace {

using vyktest::BattleUnitsTest;
using vyktest::Queued;

class BattleUnitAnimationTest : public BattleUnitsTest {
 protected:
  // The pose "基本待機" facing down: 6 frames (sprites 1..6) at 2 ticks each, its continuation 4 frames (7..10).
  BattleUnit& Posed() {
    BattleUnit& u = Party(0);
    Row(u, 3, "基本待機D", {0, 1, 2, 3, 4, 5}, 2);
    Row(u, 4, "基本待機2D", {6, 7, 8, 9}, 9);
    Row(u, 5, "防御待機D", {20, 21});
    return u;
  }
  static std::vector<int> Play(BattleUnit& u, int steps) {
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
      StepUnitAnimation(&u);
      shown.push_back(u.SpriteIndex);
    }
    return shown;
  }
};

TEST_F(BattleUnitAnimationTest, APoseAndItsContinuationPlayTenFramesAndLoop) {
  BattleUnit& u = Posed();
  SetUnitAnimation(&u, "基本待機", 2);
  EXPECT_EQ(u.SpriteIndex, 1);
  EXPECT_EQ(u.FrameCount, 10);
  EXPECT_EQ(Play(u, 3), (std::vector<int>{1, 1, 1})) << "standing still until a mode is set";
  SetAnimationMode(&u, 1);
  EXPECT_EQ(Play(u, 22), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 1, 1}));
  // The same pose while it loops goes on; held after a single play, it starts again.
  SetUnitAnimation(&u, "基本待機", 2);
  EXPECT_EQ(Play(u, 1), (std::vector<int>{2}));
  SetAnimationMode(&u, 0);
  EXPECT_EQ(Play(u, 20).back(), 10);
  EXPECT_EQ(u.AnimMode, 0);
  EXPECT_EQ(Play(u, 2), (std::vector<int>{10, 10}));
  SetUnitAnimation(&u, "基本待機", 2);
  SetAnimationMode(&u, 0);
  EXPECT_EQ(Play(u, 2), (std::vector<int>{1, 1}));
  // A stunned unit shows the first frame while the clock runs on.
  u.StunTimer = 5;
  EXPECT_EQ(Play(u, 4), (std::vector<int>{1, 1, 1, 1}));
  u.StunTimer = 0;
  EXPECT_EQ(Play(u, 1), (std::vector<int>{4}));
}

// A pose the unit lacks leaves its last sprite, runs nothing and leaves AnimMode 0, which is what a hop waits
// for: an enemy without a dash pose for its facing lands at once instead of hanging its turn.
TEST_F(BattleUnitAnimationTest, AMissingPoseKeepsTheLastSpriteAndEndsAtOnce) {
  BattleUnit& u = Posed();
  SetUnitAnimation(&u, "基本待機", 2);
  SetAnimationMode(&u, 1);
  Play(u, 5);
  ASSERT_EQ(u.SpriteIndex, 3);
  for (int facing : {0, 1, 3, 4, -1}) {
    SetUnitAnimation(&u, "ダッシュ", facing);
    SetAnimationMode(&u, 1);
    EXPECT_EQ(u.CurrentAnimation, -1);
    EXPECT_EQ(u.AnimMode, 0) << facing;
    EXPECT_EQ(Play(u, 3), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(HasUnitAnimation(&u, "基本待機", facing), 0);
  }
  EXPECT_EQ(HasUnitAnimation(&u, "基本待機", 2), 1);
  EXPECT_EQ(HasUnitAnimation(&u, "基本待機2", 2), 1) << "the continuation row is a row of its own name";
}

// Rows as the character file stores them: a count of 0 is no animation, a count above 10 plays 10 frames, a
// frame period of 0 steps every frame.
TEST_F(BattleUnitAnimationTest, RowsOutsideTheTableAreRefusedOrCut) {
  struct Case {
    const char* what;
    uint32_t ticks, count;
    bool selected;
    int frames;
    std::vector<int> shown;  // the sprites of 12 steps, looping
  } cases[] = {
      {"count 0", 1, 0, false, 0, std::vector<int>(12, 30)},
      {"count 10", 1, 10, true, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
      {"count 11", 1, 11, true, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
      {"count 4 billion", 1, 0xFFFFFFFF - 1, true, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
      {"ticks 0", 0, 3, true, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"ticks 4 billion", 0xFFFFFFFF, 3, true, 3, std::vector<int>(12, 1)},
  };
  for (const Case& c : cases) {
    BattleUnit& u = Party(1);
    Row(u, 0, "魔法R", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, c.ticks, c.count);
    Row(u, 1, "魔法2R", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 10);
    u.SpriteIndex = 30;
    SetUnitAnimation(&u, "魔法", 1);
    SetAnimationMode(&u, 1);
    EXPECT_EQ(u.CurrentAnimation >= 0, c.selected) << c.what;
    if (c.selected) {
      EXPECT_EQ(u.FrameCount, std::min(20, c.frames + 10)) << c.what;
    }
    Row(u, 1, "", {}, 1, 0);  // without the continuation
    u.AnimMode = 0;
    SetUnitAnimation(&u, "魔法", 1);
    SetAnimationMode(&u, 1);
    if (!c.selected) u.SpriteIndex = 30;
    EXPECT_EQ(Play(u, 12), c.shown) << c.what;
    std::memset(&u, 0, sizeof u);
  }
}

// The party jumps from its start to its formation cell in 16 ticks along the arc, leaving after-images; then
// it stands in the guard wait, looping.
TEST_F(BattleUnitAnimationTest, TheEntryJump) {
  BattleUnit& u = Party(0);
  Row(u, 0, "回避D", {4, 5});
  Row(u, 1, "防御待機D", {20, 21});
  u.ShadowOn = 0;
  u.SlideFromX = 120;
  u.SlideFromY = 240;
  u.TargetCellX = 216;
  u.TargetCellY = 336;
  u.Facing = 2;
  SetUnitAnimation(&u, "回避", 2);
  u.EntryMode = kEntryJump;
  SetAnimationMode(&u, kPlayOnce);
  for (int tick = 0; tick < 8; ++tick) StepPartyUnit(0, 0);
  TakeQueue();
  StepPartyUnit(0, 0);  // tick 8
  EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{2, unitSlot_, 6, 168, 180, 0}}));
  UpdateEffects();  // the after-images of ticks 0 to 8, each where the unit was, from DrawMode 15
  std::vector<Queued> images = TakeQueue();
  ASSERT_EQ(images.size(), 9u);
  EXPECT_NE(std::find(images.begin(), images.end(), Queued{1, unitSlot_, 5, 120, 240, 15}), images.end());
  EXPECT_NE(std::find(images.begin(), images.end(), Queued{1, unitSlot_, 6, 168, 180, 15}), images.end());
  // Each shows 15, 14, 13, 12 and 11, then ends (these nine were all started before the first update).
  for (int k = 0; k < 4; ++k) UpdateEffects();
  images = TakeQueue();
  EXPECT_NE(std::find(images.begin(), images.end(), Queued{1, unitSlot_, 5, 120, 240, 11}), images.end());
  UpdateEffects();
  EXPECT_TRUE(TakeQueue().empty());
  for (int tick = 9; tick <= 16; ++tick) StepPartyUnit(0, 0);
  EXPECT_EQ(u.PixelX, 216);
  EXPECT_EQ(u.PixelY, 336);
  EXPECT_EQ(u.OffsetY, 0);
  EXPECT_EQ(u.Layer, 1);
  EXPECT_EQ(u.EntryMode, 0);
  EXPECT_EQ(u.AnimMode, kAnimationLoop);
  EXPECT_EQ(u.Frames[0], 20);
  EXPECT_EQ(u.CellX, 4);
  EXPECT_EQ(u.CellY, 10);
}

// An enemy fades in over 16 ticks through the translucency levels (its shadow from the second level, on a map
// that casts shadows), then stands in the guard wait.
TEST_F(BattleUnitAnimationTest, TheEnemyFadeIn) {
  FieldMap.header.shadowStyle = 4;
  BattleUnit& u = Enemy(4);
  Row(u, 0, "基本待機L", {2});
  Row(u, 1, "防御待機L", {7, 8});
  u.Facing = 3;
  u.UnitDrawMode = 10;
  SetUnitAnimation(&u, "基本待機", 3);
  u.EntryMode = kEntryFadeIn;
  SetAnimationMode(&u, kPlayOnce);
  std::vector<int> modes, shadows;
  for (int tick = 0; tick <= 16; ++tick) {
    StepEnemyUnit(4, 0);
    modes.push_back(u.UnitDrawMode);
    shadows.push_back(u.ShadowOn);
    ClearDrawQueue();
  }
  EXPECT_EQ(modes, (std::vector<int>{10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 0}));
  EXPECT_EQ(shadows, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(u.AnimMode, kAnimationLoop);
  EXPECT_EQ(u.SpriteIndex, 8);
}

class BattleUnitDrawingTest : public BattleUnitsTest {};

// A knocked-out enemy keeps its last pose, flashes white and fades out over 40 frames with a wait refill in
// each, shows no icon meanwhile, and is gone after them.
TEST_F(BattleUnitDrawingTest, TheKnockOutFade) {
  BattleUnit& u = Enemy(4, 75, 0);
  u.SpriteIndex = 3;
  u.HasteTimer = 9;
  std::vector<int> modes;
  for (int frame = 0; frame < 41; ++frame) {
    StepEnemyUnit(4, 1);
    std::vector<Queued> q = TakeQueue();
    if (q.empty()) continue;
    ASSERT_EQ(q.size(), 1u) << "no icon during the fade";
    EXPECT_EQ(q[0].sprite, 3);
    modes.push_back(q[0].mode);
  }
  EXPECT_EQ(modes,
            (std::vector<int>{27, 27, 28, 28, 27, 27, 18, 18, 18, 18, 17, 17, 17, 17, 16, 16, 16, 16, 15, 15,
                              15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11, 11, 10, 10}));
  EXPECT_EQ(u.UnitState, kUnitKnockedOut);
  EXPECT_EQ(u.FadeCount, 40);
  StepEnemyUnit(4, 1);
  EXPECT_TRUE(TakeQueue().empty());
}

// A party member at 0 HP lies on layer 0, is knocked out at once with its wait refilled, and shows nothing else.
TEST_F(BattleUnitDrawingTest, APartyMemberAtZeroHp) {
  BattleUnit& u = Party(1, 80, 0);
  u.SpriteIndex = 2;
  u.ShadowOn = 1;
  u.HasteTimer = 5;
  BattleParams.CurrentActor = 1;
  BattleParams.BattleState = kBattleActing;
  StepPartyUnit(1, 1);
  EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{0, unitSlot_, 2, u.PixelX, 200, 0}}));
  EXPECT_EQ(u.UnitState, kUnitKnockedOut);
  EXPECT_EQ(u.Wait, 80);
  EXPECT_EQ(u.HasteTimer, 5);
}

// The actor's marker bobs and pulses with BattleFrame while its turn runs, except while it chooses targets; a
// poisoned unit pulses green with the animation clock.
TEST_F(BattleUnitDrawingTest, MarkerAndPoisonPulse) {
  BattleUnit& u = Party(0);
  u.SpriteIndex = 1;
  BattleParams.CurrentActor = 0;
  BattleParams.BattleState = kBattleActing;
  const int x = u.PixelX, w = BattleParams.WindowSlot2;
  struct Case {
    int32_t battleFrame, phase, poison;
    uint32_t quarter;
    std::vector<Queued> queued;
  } cases[] = {
      {0, 1, 0, 0, {{1, unitSlot_, 1, x, 200, 0}, {4, w, 177, x, 200, 20}}},
      {3, 1, 0, 0, {{1, unitSlot_, 1, x, 200, 0}, {4, w, 177, x, 196, 23}}},
      {9, 1, 0, 0, {{1, unitSlot_, 1, x, 200, 0}, {4, w, 177, x, 197, 28}}},
      {17, 1, 0, 0, {{1, unitSlot_, 1, x, 200, 0}, {4, w, 177, x, 196, 20}}},
      {3, 12, 0, 0, {{1, unitSlot_, 1, x, 200, 0}}},
      {0, 12, 9, 4, {{1, unitSlot_, 1, x, 200, 44}}},
      {0, 12, 9, 13, {{1, unitSlot_, 1, x, 200, 43}}},
  };
  for (const Case& c : cases) {
    BattleParams.BattleFrame = c.battleFrame;
    BattleParams.ActionPhase = c.phase;
    u.PoisonTimer = c.poison;
    QuarterFrameCounter = c.quarter;
    StepPartyUnit(0, 0);
    EXPECT_EQ(TakeQueue(), c.queued) << c.battleFrame << " " << c.phase;
  }
}

// The icons that apply take turns, 8 quarter ticks each, bobbing over the unit; none are drawn without one.
TEST_F(BattleUnitDrawingTest, StatusIconsTakeTurns) {
  BattleUnit& u = Enemy(4);
  u.PixelX = 300;
  u.PixelY = 250;
  u.OffsetY = -4;
  EXPECT_TRUE((DrawStatusIcons(&u), TakeQueue()).empty());
  u.HasteTimer = 1;
  u.SilenceTimer = 1;
  const uint16_t broken = 0xFFFF;
  std::memcpy(reinterpret_cast<uint8_t*>(&u.EquipRows[0]) + 86, &broken, 2);
  struct Case {
    uint32_t quarter, frames;
    int icon, y;
  } cases[] = {{0, 0, 187, 250 - 4 - 6 - 48},
               {7, 2, 187, 250 - 4 - 5 - 48},
               {8, 9, 193, 250 - 4 + 0 - 48},
               {16, 16, 195, 250 - 4 + 6 - 48},
               {24, 31, 187, 250 - 4 - 5 - 48}};
  for (const Case& c : cases) {
    QuarterFrameCounter = c.quarter;
    FrameCounter = c.frames;
    DrawStatusIcons(&u);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{7, BattleParams.WindowSlot2, c.icon, 308, c.y, 0}})) << c.quarter;
  }
  // Every icon in its order: the seven timers, then the five equipment words of either row.
  BattleUnit& all = Enemy(5);
  all.HasteTimer = all.SlowTimer = all.DefenceUpTimer = all.DefenceDownTimer = all.BarrierTimer =
      all.SpeedUpTimer = all.SilenceTimer = 1;
  for (int k = 0; k < 5; ++k)
    std::memcpy(reinterpret_cast<uint8_t*>(&all.EquipRows[k % 2]) + 84 + 2 * k, &broken, 2);
  std::vector<int> icons;
  for (uint32_t q = 0; q < 12 * 8; q += 8) {
    QuarterFrameCounter = q;
    DrawStatusIcons(&all);
    icons.push_back(TakeQueue().at(0).sprite);
  }
  EXPECT_EQ(icons, (std::vector<int>{187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198}));
}

// DrawAllUnits steps every unit in use from the last slot to the first, with time running for all.
TEST_F(BattleUnitDrawingTest, AllUnitsFromTheLastSlot) {
  Party(0).Wait = 5;
  Enemy(4).Wait = 5;
  Enemy(5).Wait = 5;
  for (int i : {0, 4, 5}) units_[i].SpriteIndex = i + 1;
  units_[4].PixelY = units_[5].PixelY = units_[0].PixelY = 200;
  DrawAllUnits(0);
  std::vector<Queued> q = TakeQueue();
  ASSERT_EQ(q.size(), 3u);
  // One layer, one y: the queue keeps the order they came in.
  EXPECT_EQ(q[0].sprite, 6);
  EXPECT_EQ(q[1].sprite, 5);
  EXPECT_EQ(q[2].sprite, 1);
  for (int i : {0, 4, 5}) EXPECT_EQ(units_[i].Wait, 4);
}

}  // namespace
