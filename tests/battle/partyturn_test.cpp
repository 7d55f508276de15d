// The party turn driven by the mouse, frame by frame: the walk and the attack menu, the facing that ends a
// turn and its undo, a spell without a target choice, an item on an ally, a personal skill, guard, escape and
// the equipment change; the escape roll by seeded draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rand.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/scripts/steps.h"
#include "data/inventory.h"
#include "gfx/drawqueue.h"
#include "tests/battle/turn_fixture.h"
#include "tests/support/scoped_swap.h"

namespace vyktest {
namespace {

using PartyTurnTest = TurnTest;

// The member at (4, 8) clicks the cell two to the right: it walks there at 8 frames a cell (the release frame
// is the walk's first), the enemy at (8, 8) is in its attack lines, the enemy's click opens the menu beside
// it. At distance 2 the first attack (range 1) is greyed and cannot be clicked; the third is chosen: the member
// faces the enemy and its attack runs with that slot, and the wait is refilled when the turn ends.
TEST_F(PartyTurnTest, WalksThenAttacksTheEnemyWithTheChosenAttack) {
  BattleUnit& u = Member(4, 8);
  u.Facing = 0;
  Foe(4, 8, 8);
  StartTurn();
  ASSERT_EQ(Phase(), kPhaseChoose);
  EXPECT_TRUE(Cell(6, 8) & kCellMoveRange);
  EXPECT_FALSE(Cell(8, 8) & kCellMoveRange);

  Frame(AtCell(6, 8));
  In press = AtCell(6, 8), release = AtCell(6, 8);
  press.left = kButtonPressed;
  release.left = kButtonReleased;
  Frame(press);
  EXPECT_EQ(Phase(), kPhaseChoose) << "a press over a cell does not walk";
  Frame(release);
  EXPECT_EQ(Phase(), kPhaseWalkSlide);
  EXPECT_EQ(u.Facing, 1);
  EXPECT_EQ(u.PixelX, 4 * 48 + 24 + 6);
  Rest(Away(), 14);
  EXPECT_EQ(Phase(), kPhaseWalkSlide) << "two cells take 16 frames";
  Rest(Away());
  ASSERT_EQ(Phase(), kPhaseAttackMenu);
  EXPECT_EQ(u.CellX, 6);
  EXPECT_EQ(u.PixelX, 6 * 48 + 24);
  EXPECT_EQ(ZoneValues(kZoneEnemy), std::vector<int>{4});

  Click(AtGround(8 * 48 + 24, 8 * 32 + 16));
  ASSERT_EQ(u.Target, 4);
  EXPECT_EQ(BattleParams.CurrentTarget, 4);
  // The menu beside the enemy: the first button at (x - 56, y + 47), the others at x, y + 1, 24 and 47.
  const int x = 8 * 48 + 24, y = 8 * 32 + 16 - 28;
  EXPECT_EQ(ZoneValues(kZoneAttackButton), (std::vector<int>{1, 2, 3}));
  Click(AtGround(x - 56 + 4, y + 47 + 4));
  EXPECT_EQ(Phase(), kPhaseAttackMenu) << "the greyed attack cannot be clicked";
  // The attack plays to its end (its effects, which this battle has no files for, are left out).
  vyktest::ScopedSwap effect(ScriptCalls.effect, [](const char*, int32_t, int32_t) {});
  Click(AtGround(x + 4, y + 24 + 4));
  EXPECT_EQ(AttackSlot, 2);
  Rest(Away(), 200);
  EXPECT_TRUE(over_);
  EXPECT_EQ(u.Facing, 1);
  EXPECT_EQ(u.Wait, 90);
  EXPECT_EQ(BattleParams.BattleState, kBattleTimeRuns);
}

// The attack faces the target: the row test wins over the column test.
TEST_F(PartyTurnTest, TheAttackFacesTheTargetRowFirst) {
  struct Case {
    int tx, ty, facing;
  } cases[] = {{7, 8, 1}, {3, 8, 3}, {5, 9, 2}, {5, 6, 0}, {7, 9, 2}, {3, 6, 0}};
  for (const Case& c : cases) {
    BattleUnit& u = Member(5, 8);
    BattleUnit& t = Foe(4, c.tx, c.ty);
    u.Target = 4;
    BattleParams.ActionPhase = kPhaseAttack;
    BattleParams.ActionFrame = 1;
    Frame(Away());
    EXPECT_EQ(u.Facing, c.facing) << c.tx << "," << c.ty;
    t = BattleUnit{};
  }
}

// Nothing in range after the walk: the facing arrows end the turn. A right-click there puts the member back on
// its start cell with its facing and pose and marks the move range again; an arrow then ends the turn facing
// that way.
TEST_F(PartyTurnTest, WithNothingInRangeTheFacingEndsTheTurnAndARightClickUndoesTheWalk) {
  BattleUnit& u = Member(4, 8);
  Foe(4, 11, 3);
  StartTurn();
  const int startFacing = u.Facing, startFrame = u.Frames[0];
  Click(AtCell(4, 6));
  Rest(Away(), 20);
  ASSERT_EQ(Phase(), kPhaseFacing);
  EXPECT_EQ(u.CellY, 6);
  EXPECT_EQ(u.Facing, 0);
  EXPECT_NE(u.Frames[0], startFrame);
  EXPECT_EQ(ZoneValues(kZoneFacingArrow), (std::vector<int>{0, 1, 2, 3}));

  RightClick(Away());
  EXPECT_EQ(Phase(), kPhaseChoose);
  EXPECT_EQ(u.CellX, 4);
  EXPECT_EQ(u.CellY, 8);
  EXPECT_EQ(u.PixelY, 8 * 32 + 16);
  EXPECT_EQ(u.Facing, startFacing);
  EXPECT_EQ(u.Frames[0], startFrame);
  EXPECT_TRUE(Cell(4, 6) & kCellMoveRange);

  RightClick(Away());
  Rest(Away());
  ASSERT_EQ(Phase(), kPhaseFacing);
  // The down arrow stands below the unit's point.
  Click(AtGround(u.PixelX - 8 + 4, u.PixelY + 24 + 4));
  EXPECT_TRUE(over_);
  EXPECT_EQ(u.Facing, 2);
  EXPECT_EQ(PoseOf(u), "防御待機");
  EXPECT_EQ(u.CellY, 8);
}

// A spell that takes no target choice goes from its row straight to the area around the caster's own cell; a
// click over the panel (y 368 and below) does not confirm it, one above does, and the spell runs.
TEST_F(PartyTurnTest, ASpellWithoutTargetChoiceShowsItsAreaOnTheCastersCell) {
  BattleUnit& u = Member(4, 8);
  Foe(4, 11, 3);
  std::snprintf(GameState.records[0].magic[0], kCodeSize, "MAG01");
  std::snprintf(GameState.records[0].magic[1], kCodeSize, "MAG05");
  StartTurn();
  Click(AtIcon(kCommandMagic));
  EXPECT_EQ(BattleParams.ChosenCommand, 2);
  ASSERT_EQ(ZoneValues(kZoneMagicRow), (std::vector<int>{0, 1}));
  Click(AtListRow(1));
  EXPECT_EQ(Phase(), kPhaseMagicArea);
  EXPECT_EQ(u.TargetCellX, 4);
  EXPECT_EQ(u.TargetCellY, 8);
  EXPECT_EQ(CurrentMagic.index, 5);
  EXPECT_EQ(OpenList.selected, 1);
  EXPECT_EQ(TurnLocal.needsTargetChoice, 0);

  Click(AtView(300, 368));
  EXPECT_EQ(Phase(), kPhaseMagicArea);
  Click(AtView(300, 367));
  EXPECT_GE(Finish(), 0);
  EXPECT_EQ(u.Wait, 90);
}

// A spell aimed at a unit within its range: its cells can be clicked; the right button goes back to the open
// list, a second one closes the list, a third one goes to the facing.
TEST_F(PartyTurnTest, RightClicksStepBackOneLevelAtATime) {
  Member(4, 8);
  Place(1, 5, 9);
  Foe(4, 11, 3);
  std::snprintf(GameState.records[0].magic[0], kCodeSize, "MAG01");
  StartTurn();
  Click(AtIcon(kCommandMagic));
  Click(AtListRow(0));
  ASSERT_EQ(Phase(), kPhaseMagicTarget);
  EXPECT_EQ(TurnLocal.needsTargetChoice, 1);
  EXPECT_TRUE(Cell(5, 9) & kCellTargetRange);
  std::vector<int> cells;
  for (int i = 0; i < MouseZoneTable.count; ++i) {
    if (MouseZoneTable.zones[i].kind == kZoneCell)
      cells.push_back(MouseZoneTable.zones[i].value * 100 + MouseZoneTable.zones[i].value2);
  }
  EXPECT_EQ(cells, (std::vector<int>{408, 509})) << "the caster and the ally";

  RightClick(Away());
  EXPECT_EQ(Phase(), kPhaseChoose);
  EXPECT_EQ(BattleParams.ChosenCommand, 2);
  EXPECT_EQ(OpenList.selected, -1);
  EXPECT_EQ(ZoneValues(kZoneMagicRow), std::vector<int>{0});
  EXPECT_TRUE(Cell(6, 8) & kCellMoveRange);
  RightClick(Away());
  EXPECT_EQ(Phase(), kPhaseChoose);
  EXPECT_EQ(BattleParams.ChosenCommand, 0);
  RightClick(Away());
  EXPECT_EQ(Phase(), kPhaseFacing);
}

// An item on an ally within 3 steps: the ally's cell is clicked, the member turns to it and the item's script
// heals it and uses the item up.
TEST_F(PartyTurnTest, AnItemIsUsedOnTheClickedAlly) {
  BattleUnit& u = Member(4, 8);
  BattleUnit& ally = Place(1, 4, 10, 100);
  Centre(ally);
  Foe(4, 11, 3);
  std::snprintf(GameState.inventory[0].id, sizeof GameState.inventory[0].id, "UITEM00");
  GameState.inventory[0].value = 3;
  GameState.inventoryCount = 1;
  StartTurn();
  Click(AtIcon(kCommandItem));
  ASSERT_EQ(ZoneValues(kZoneItemRow), std::vector<int>{0});
  Click(AtListRow(0));
  ASSERT_EQ(Phase(), kPhaseItemTarget);
  Click(AtCell(4, 10));
  EXPECT_EQ(u.TargetCellY, 10);
  EXPECT_GT(Finish(), 0);
  EXPECT_EQ(u.Facing, 2);
  EXPECT_EQ(ally.Sheet.hp, 600);
  EXPECT_EQ(CountItem("UITEM00"), 2);
}

// The gauge-up skill takes no target: its area is confirmed above the panel and the skill raises the gauge.
TEST_F(PartyTurnTest, APersonalSkillIsConfirmedAndRuns) {
  BattleUnit& u = Member(4, 8);
  Foe(4, 11, 3);
  std::snprintf(GameState.records[0].skills[0], kCodeSize, "KSKILL0");
  StartTurn();
  Click(AtIcon(kCommandSkill));
  Click(AtListRow(0));
  ASSERT_EQ(Phase(), kPhaseSkillArea);
  EXPECT_EQ(OpenList.currentSkill, 0);
  Click(AtView(300, 200));
  EXPECT_GT(Finish(), 0);
  EXPECT_EQ(u.Sheet.gauge, 65);
}

// Guard and escape end the turn at once (a failed escape too, with the wait refilled); outside a field
// encounter the escape icon is absent.
TEST_F(PartyTurnTest, GuardAndEscapeEndTheTurn) {
  struct Case {
    const char* what;
    int icon;
    int32_t fieldEncounter;
    int32_t memberDex, enemyDex;
    bool over;
    int32_t state;
  } cases[] = {
      {"guard", kCommandGuard, 0, 100, 100, true, kBattleTimeRuns},
      {"escape fails: 41 % 1010 is above 10", kCommandEscape, 1, 10, 1000, true, kBattleTimeRuns},
      {"escape succeeds: 41 % 101 is not above 100", kCommandEscape, 1, 100, 1, true, kBattleEscaped},
      {"no escape outside a field encounter", kCommandEscape, 0, 100, 1, false, kBattleActing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleUnit& u = Member(4, 8);
    u.Wait = 0;
    u.Sheet.dex = c.memberDex;
    Foe(4, 11, 3).Sheet.dex = c.enemyDex;
    BattleParams.FieldEncounter = c.fieldEncounter;
    BattleParams.BattleState = kBattleTimeRuns;
    GameSrand(1);
    StartTurn();
    Click(AtIcon(c.icon));
    EXPECT_EQ(over_, c.over);
    EXPECT_EQ(BattleParams.BattleState, c.state);
    EXPECT_EQ(u.Guarding, c.icon == kCommandGuard ? 1 : 0);
    if (c.over && c.state != kBattleEscaped) {
      EXPECT_EQ(u.Wait, 90);
    }
  }
}

// The first weapon exchanged with the third entry: both keep their durabilities, the member's first
// equipment row is the new weapon, and the turn goes on with the equipment list open.
TEST_F(PartyTurnTest, ExchangingEquipmentKeepsDurabilitiesAndDoesNotEndTheTurn) {
  BattleUnit& u = Member(4, 8);
  Foe(4, 11, 3);
  std::snprintf(u.Sheet.equipment[0], 12, "0SWORD");
  std::snprintf(u.Sheet.equipment[2], 12, "0AXE");
  u.Sheet.durability[0] = 70000;
  u.Sheet.durability[2] = 25;
  std::snprintf(GameState.records[0].id, 8, "00M");
  StartTurn();
  Click(AtIcon(kCommandEquipment));
  ASSERT_EQ(ZoneValues(kZoneEquipmentRow), std::vector<int>{0});
  Click(AtEquipmentRow(0));
  ASSERT_EQ(Phase(), kPhaseEquipment);
  ASSERT_EQ(ZoneValues(kZoneEquipmentRow), (std::vector<int>{2, 3}));
  Click(AtEquipmentRow(2));
  EXPECT_FALSE(over_);
  EXPECT_EQ(Phase(), kPhaseChoose);
  EXPECT_STREQ(u.Sheet.equipment[0], "0AXE");
  EXPECT_STREQ(u.Sheet.equipment[2], "0SWORD");
  EXPECT_EQ(u.Sheet.durability[0], 25u);
  EXPECT_EQ(u.Sheet.durability[2], 70000u);
  EXPECT_STREQ(u.EquipRows[0].id, "0AXE");
  uint16_t low = 0;
  std::memcpy(&low, reinterpret_cast<const uint8_t*>(&u.EquipRows[0]) + 160, sizeof low);
  EXPECT_EQ(low, 25);
  EXPECT_EQ(OpenList.rows[2].count, static_cast<uint16_t>(70000));
  EXPECT_EQ(BattleParams.ChosenCommand, kCommandEquipment + 1);
}

// The escape roll: fail when rand % (p + e) > p, p and e the sides' average DEX of their units in play (each
// doubled while sped up and capped at 2550). Both averages 0 succeed without a draw. Seed 1 draws 41, then
// 18467.
TEST_F(PartyTurnTest, EscapeRollsBySeededDraws) {
  struct Case {
    const char* what;
    int32_t partyDex, partySpeedUp, enemyDex;
    int skip;
    int32_t escaped;
  } cases[] = {
      {"41 % 200 is not above 100", 100, 0, 100, 0, 1},
      {"41 % 1041 is above 40", 40, 0, 1001, 0, 0},
      {"41 % 1041 is not above 41", 41, 0, 1000, 0, 1},
      {"both averages 0: no draw", 0, 0, 0, 0, 1},
      {"the enemy's DEX capped: 18467 % 2617 is above 67", 67, 0, 3000, 1, 0},
      {"doubled and capped: 18467 % 3644 is not above 2550", 1300, 1, 1094, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Units(8);
    BattleUnit& m = Member(4, 8);
    m.Sheet.dex = c.partyDex;
    m.SpeedUpTimer = c.partySpeedUp;
    m.Sheet.gauge = 150;
    BattleUnit& fallen = Fallen(1, 5, 8);
    fallen.Sheet.dex = 5000;
    fallen.Sheet.gauge = 100;
    Foe(4, 9, 8).Sheet.dex = c.enemyDex;
    Foe(5, 9, 9).Sheet.dex = c.enemyDex;
    GameSrand(1);
    for (int i = 0; i < c.skip; ++i) GameRand();
    EXPECT_EQ(RollEscape(), c.escaped);
    if (c.partyDex == 0 && c.enemyDex == 0) {
      EXPECT_EQ(GameRand(), 41);
    }
    EXPECT_EQ(m.UnitState, c.escaped ? kUnitOutOfPlay : kUnitActive);
    EXPECT_EQ(fallen.UnitState, c.escaped ? kUnitOutOfPlay : kUnitKnockedOut);
    EXPECT_EQ(m.Sheet.gauge, c.escaped ? 0 : 150);
    EXPECT_EQ(fallen.Sheet.gauge, 100);
  }
}

// No enemy in play (the last ones out of play): the enemies' average is 0 and the escape succeeds.
TEST_F(PartyTurnTest, EscapeWithNoEnemyInPlaySucceeds) {
  Member(4, 8);
  Foe(4, 9, 8).UnitState = kUnitOutOfPlay;
  GameSrand(1);
  EXPECT_EQ(RollEscape(), 1);
  Units(8);
  GameSrand(1);
  EXPECT_EQ(RollEscape(), 1) << "no unit in play on either side";
}

}  // namespace
}  // namespace vyktest

namespace vyktest {
namespace {

// Hovering the grid: the unit on the cell under the cursor becomes the hovered one and the cell cursor is
// queued over it, down to the last row above the panel; from screen y 368 (the panel's first row) on, only the
// cursor point follows.
TEST_F(PartyTurnTest, HoveringAUnitStopsAtThePanel) {
  Member(4, 8);
  Foe(4, 7, 11);  // on the screen rows 352 to 383
  Occupy();
  const struct { int y, hovered; } cases[] = {{352, 4}, {367, 4}, {368, -1}, {383, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    ClearDrawQueue();
    InputState.x = AtCell(7, 11).x;
    InputState.y = c.y;
    HoverCell();
    EXPECT_EQ(TurnLocal.hoverUnit, c.hovered);
    EXPECT_EQ(DrawQueue.head[1] != kDrawQueueNone, c.hovered >= 0) << "the cell cursor";
    EXPECT_EQ(TurnLocal.hoverPointX, 7 * 48 + 24);
    EXPECT_EQ(TurnLocal.hoverPointY, 11 * 32 + 16);
  }
  ClearDrawQueue();
}

// In a big-enemy battle the grid cursor over a listed enemy is drawn again above its big sprite (layer 4): the
// turn hands its cursor point and sprite on; nothing is drawn again when the hovered enemy is not listed.
TEST_F(PartyTurnTest, TheGridCursorOverABigEnemyIsDrawnAgainAboveIt) {
  Member(4, 8);
  Foe(4, 7, 8);
  Foe(6, 9, 9);
  Occupy();
  StartTurn();
  BattleParams.ViewLeft = 1;  // as the battle's grid sets it: the grid's first column is off the view
  BigEnemyBattle = FindBigEnemyBattle("21BIG02");  // units 4 and 5 are listed
  const SpriteRecord* sprites = SpriteSlot.records[BattleParams.WindowSlot2];
  const struct {
    int x, y;
    const SpriteRecord* again;
  } cases[] = {{7, 8, &sprites[177]}, {9, 9, nullptr}};
  for (const auto& c : cases) {
    ClearDrawQueue();
    Frame(AtCell(c.x, c.y));
    DrawBigEnemyCursor();
    const int32_t head = DrawQueue.head[4];
    if (!c.again) {
      EXPECT_EQ(head, kDrawQueueNone) << c.x << "," << c.y;
      continue;
    }
    ASSERT_NE(head, kDrawQueueNone) << c.x << "," << c.y;
    EXPECT_EQ(DrawQueue.entries[head].record, c.again);
  }
  BigEnemyBattle = -1;
}

}  // namespace
}  // namespace vyktest
