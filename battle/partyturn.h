// The party member's turn: a state machine over BattleParams.ActionPhase, driven by the mouse through the zones
// of battle/zones.h. RunPartyTurn runs it as the turn's frame loop.
//
// Phases: 0 start, 1 choose (walk, command icons, list rows), 2/3 a walk's step and slide, 4 an enemy and an
// attack, 5 the attack; magic 7 target cell, 99 area, 8 raise, 9 script; technique 13, 97, 14, 15; personal
// skill 20, 98, 21, 22; item 25 target cell, 26 turn, 27 script; 12 the facing that ends the turn; 30 the
// equipment change; 35 the end of a transformation; 100 done. The right button steps back one level.
//
// Each frame runs the hit test, the input of the phase, the help panel and the phase's handler, one function per
// phase group; one table of the phases says which input, list command, help page, list arrows and handler each
// has. Everything is clicked through the mouse zones: each phase change clears and rebuilds exactly the
// zones it names, so what can be clicked is always what the last builder added. Ground zones move with the view by
// whole rows (ViewTop) and are not hovered under the panel. The roster record behind a member is its RosterIndex,
// never its Kind (which only picks the attack menu). The tests drive a turn one frame at a time with a given
// cursor and buttons (tests/battle/turn_fixture.h); the replay plays one in the demo battle.
#pragma once
#include <cstdint>

enum PartyPhase : int32_t {
  kPhaseStart = 0,
  kPhaseChoose = 1,
  kPhaseWalkStep = 2,
  kPhaseWalkSlide = 3,
  kPhaseAttackMenu = 4,
  kPhaseAttack = 5,
  kPhaseMagicTarget = 7,
  kPhaseMagicRaise = 8,
  kPhaseMagic = 9,
  kPhaseFacing = 12,
  kPhaseTechniqueTarget = 13,
  kPhaseTechniqueTurn = 14,
  kPhaseTechnique = 15,
  kPhaseSkillTarget = 20,
  kPhaseSkillActivate = 21,
  kPhaseSkill = 22,
  kPhaseItemTarget = 25,
  kPhaseItemTurn = 26,
  kPhaseItem = 27,
  kPhaseEquipment = 30,
  kPhaseTechniqueArea = 97,
  kPhaseSkillArea = 98,
  kPhaseMagicArea = 99,
};

// The walk: one cell in 8 frames, by facing 0 up, 1 right, 2 down, 3 left.
extern const int32_t WalkStep[4][2];
extern const int32_t WalkSlide[4][2];

// The party turn's own words between its frames.
struct TurnLocalRecord {
  // 1 when the chosen magic, technique or personal skill lets the player pick its target cell.
  uint8_t needsTargetChoice = 0;
  // The grid cursor point (a cell's centre, ground pixels) and the unit under the cursor (-1 none), for the
  // hover plate.
  int32_t hoverPointX = 0, hoverPointY = 0;
  int32_t hoverUnit = -1;
  // The cell the cell cursor last stood on, -1 none.
  int32_t hoveredCellX = -1, hoveredCellY = -1;

  // As the program starts: no choice pending, nothing hovered.
  void Reset() { *this = TurnLocalRecord{}; }
};
extern TurnLocalRecord TurnLocal;

// One frame of the turn: the input of the phase, the help panel, the phase's handler.
void PartyTurnFrame(int32_t slot);
void HandlePartyTurnInput(int32_t slot);
void HoverCell();
void ChooseMagicRow(int32_t slot, int32_t zone);
void ChooseTechniqueRow(int32_t slot, int32_t zone);
void ChooseSkillRow(int32_t slot, int32_t zone);
void ChooseItemRow(int32_t slot, int32_t zone);
// While the left button is held over a list's arrow: one row up or down; the button then counts as released.
void ScrollListByArrow(int32_t slot, int32_t zone);
// Cursor shape 0, the grid marks cleared, no command, the phase from its first frame.
void SetPartyPhase(int32_t phase);
// The party's escape: 1 escaped (every member leaves the field), 0 not. The chance is the party's average
// DEX against the sum of both sides' averages; with both averages 0 the escape succeeds without a draw.
int32_t RollEscape();

// The turn of a party member: its commands, target choices and action scripts, until the action has ended.
void RunPartyTurn(int32_t slot);
