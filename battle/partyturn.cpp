// The party member's turn: the phases, their input and their per-frame handlers.
#include "battle/partyturn.h"

#include <array>
#include <cstring>

#include "base/rand.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/items.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/scripts/magic.h"
#include "battle/scripts/targets.h"
#include "battle/scripts/techniques.h"
#include "battle/setup.h"
#include "battle/skills.h"
#include "battle/state.h"
#include "battle/targets.h"
#include "battle/units.h"
#include "battle/zones.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"

// Runs a party member's turn as a machine of phases, one PartyTurnFrame per battle frame: the
// mouse zones are hit-tested, the phase's input function may change the phase, the help panel
// follows, and then the handler of the phase now current runs. kPhaseRules ties each phase to its
// input and handler, and kRules holds what differs between magic, techniques, skills and items, so
// they share one path from list row to target cell to area. The choices made on the way live in
// TurnLocal, OpenList, the unit's target cell and BattleParams. The turn ends when a phase sets
// kPhaseDone.
const int32_t WalkStep[4][2] = {{0, -kTileHeight}, {kTileWidth, 0}, {0, kTileHeight}, {-kTileWidth, 0}};
// Pixels moved per frame for each facing: 0 up, 1 right, 2 down, 3 left, in the order of WalkStep.
// A step must be a whole multiple of its slide, because WalkSlideHandler waits for the exact end
// position.
const int32_t WalkSlide[4][2] = {{0, -4}, {6, 0}, {0, 4}, {-6, 0}};

TurnLocalRecord TurnLocal{};

namespace {

constexpr int32_t kCellWidth = kTileWidth;  // the grid's cells are the map's tiles
constexpr int32_t kCursorFirst = 178, kCursorStay = 180;
constexpr int32_t kCursorLayer = 1;
constexpr int32_t kLoop = 1, kOnce = 0;
// The cap applies after the doubling for speed: a DEX of 1500 becomes 3000 and counts as 2550.
constexpr int32_t kMaxDex = 2550;

const char* const kDash = "ダッシュ";
const char* const kGuardWait = "防御待機";
const char* const kBasicWait = "基本待機";
const char* const kMagicPose = "魔法";
const char* const kActivatePose = "発動";
const char* const kItemPose = "アイテム";

BattleUnit& UnitAt(int32_t slot) { return BattleParams.Units[slot]; }

void Pose(BattleUnit& u, const char* name, int32_t facing, int32_t mode) {
  SetUnitAnimation(&u, name, facing);
  SetAnimationMode(&u, mode);
}

// Sets phase and frame together. The turn loop adds 1 at the end of the frame, so work keyed to
// frame 1 runs in the next one.
void GoTo(int32_t phase) {
  BattleParams.ActionPhase = phase;
  BattleParams.ActionFrame = 0;
}

const CharacterRecord* RecordOf(const BattleUnit& u) {
  // Units without a roster record get this empty one, so the list builders are handed a record for
  // them too.
  static const CharacterRecord kNone{};
  return u.RosterIndex >= 0 && u.RosterIndex < kRosterSize ? &GameState.records[u.RosterIndex] : &kNone;
}

bool LeftPressed() { return InputState.left == kButtonPressed; }
bool RightPressed() { return InputState.right == kButtonPressed; }

// Points into the live zone table, so its values must be read before the zones are cleared or
// rebuilt.
const MouseZone* Hovered() {
  return MouseZoneTable.hovered >= 0 ? &MouseZoneTable.zones[MouseZoneTable.hovered] : nullptr;
}

// The commands that choose from a list and then a target cell.
enum ListCommand { kMagic, kTechnique, kSkill, kItem };
// What sets one list command apart from the others; the input functions below take the command and
// look up the rest here.
struct ListCommandRule {
  int32_t listKind;
  int32_t targetPhase;
  int32_t areaPhase;      // -1: the item shows no area
  int32_t areaCursor;     // the cursor over the target cells
  int32_t ownCellCursor;  // the cursor of the turn zones once the own cell is the target
  // Marks the target cells. kNoTargetChoice means that the entry takes no choice and the unit's
  // own cell becomes the target.
  int32_t (*marker)(int32_t);
  // Null for items; TargetChosen returns before it would call it.
  void (*area)(int32_t);
  BattleHelpPage help;  // the help panel's page while the target or area is chosen
};
int32_t MarkTechniqueTargetsOf(int32_t unit) { return MarkTechniqueTargets(unit); }
int32_t MarkItemRangeOf(int32_t unit) { return MarkItemRange(unit); }
// Indexed by ListCommand, so the rows must keep the order magic, technique, skill, item.
constexpr ListCommandRule kRules[4] = {
    {kZoneMagicRow, kPhaseMagicTarget, kPhaseMagicArea, kCursorMagicTarget, kCursorMagicTarget, MarkMagicRange,
     MarkMagicArea, kHelpMagic},
    {kZoneTechniqueRow, kPhaseTechniqueTarget, kPhaseTechniqueArea, kCursorTechniqueTarget, kCursorTechniqueTarget,
     MarkTechniqueTargetsOf, MarkTechniqueArea, kHelpTechnique},
    {kZoneSkillRow, kPhaseSkillTarget, kPhaseSkillArea, kCursorTechniqueTarget, kCursorTechniqueTarget,
     MarkSkillRange, MarkSkillArea, kHelpSkill},
    {kZoneItemRow, kPhaseItemTarget, -1, kCursorMagicTarget, kCursorMoveRange, MarkItemRangeOf, nullptr,
     kHelpItem},
};

// Declared ahead because a press on another row during the target or area choice starts the choice
// over from that row.
void ChooseRow(int32_t slot, int32_t zone, int32_t command);

// Back to phase 1 with the list still open and no row selected.
void BackToList(int32_t slot, int32_t command) {
  // Replaces the target marks with the move range, since phase 1 lets the member walk again.
  StartPartyTurn(slot);
  if (command == kTechnique) BuildAttackMenu(slot);  // the technique took attack slot 0
  ClearMouseZones();
  SetListZones(slot, kRules[command].listKind);
  SetTurnZones(slot, kCursorMoveRange);
  OpenList.selected = -1;
  GoTo(kPhaseChoose);
}

// Marks the target cells again and goes back to their choice.
void BackToTargetChoice(int32_t slot, int32_t command) {
  StartPartyTurn(slot);
  const ListCommandRule& r = kRules[command];
  // If the marker finds no choice the zones stay, and TargetChoiceInput takes the own cell on the
  // phase's first counted frame.
  if (r.marker(slot) != kNoTargetChoice) {
    ClearMouseZones();
    SetListZones(slot, r.listKind);
    SetAreaZones(slot, r.areaCursor);
  }
  GoTo(r.targetPhase);
}

// The target cell is chosen (the unit's own cell when the entry takes no choice): the area, or the item's use.
void TargetChosen(int32_t slot, int32_t command, bool clicked) {
  BattleUnit& u = UnitAt(slot);
  const ListCommandRule& r = kRules[command];
  ClearGridMarks();
  const bool keepZones = clicked && (command == kTechnique || command == kItem);
  if (!keepZones && command != kItem) ClearMouseZones();
  SetListZones(slot, r.listKind);
  // Adds the zones of the turn itself, so the command icons can be pressed beside the list.
  SetTurnZones(slot, r.ownCellCursor);
  // Items have no area to confirm: the choice of a target is already the decision to use the item.
  if (command == kItem) {
    Pose(u, kBasicWait, u.Facing, kLoop);
    SetMouseCursorShape(0);
    BattleParams.ChosenCommand = -1;
    GoTo(kPhaseItemTurn);
    return;
  }
  if (clicked && command == kTechnique) SetMouseCursorShape(0);
  // The phase is set before the area is marked; the marks from the target choice were cleared at
  // the top.
  GoTo(r.areaPhase);
  r.area(slot);
}

void TargetChoiceInput(int32_t slot, int32_t command) {
  BattleUnit& u = UnitAt(slot);
  const ListCommandRule& r = kRules[command];
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    if (command == kSkill && TurnLocal.needsTargetChoice == 1) {
      BackToTargetChoice(slot, command);
    } else {
      BackToList(slot, command);
    }
    return;
  }
  // Entries without a choice pass through this phase unclicked: on frame 1 the own cell becomes
  // the target and the next phase follows at once.
  if (BattleParams.ActionFrame == 1 && r.marker(slot) == kNoTargetChoice) {
    u.TargetCellX = u.CellX;
    u.TargetCellY = u.CellY;
    TargetChosen(slot, command, false);
    return;
  }
  // Presses outside the zones do nothing here, while in AreaInput a press anywhere above the panel
  // confirms.
  if (!LeftPressed() || !z) return;
  if (z->kind == kZoneCell) {
    u.TargetCellX = z->value;
    u.TargetCellY = z->value2;
    TargetChosen(slot, command, true);
  } else if (z->kind == r.listKind) {
    // Another row of the open list replaces the chosen entry without going back first.
    ChooseRow(slot, MouseZoneTable.hovered, command);
  }
}

void AreaInput(int32_t slot, int32_t command) {
  BattleUnit& u = UnitAt(slot);
  const ListCommandRule& r = kRules[command];
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    if (command != kSkill && TurnLocal.needsTargetChoice == 1) {
      BackToTargetChoice(slot, command);
    } else {
      StartPartyTurn(slot);
      ClearMouseZones();
      SetListZones(slot, r.listKind);
      SetTurnZones(slot, kCursorMoveRange);
      OpenList.selected = -1;
      GoTo(kPhaseChoose);
    }
    return;
  }
  if (!LeftPressed()) return;
  if (z && z->kind == r.listKind) {
    ChooseRow(slot, MouseZoneTable.hovered, command);
    return;
  }
  // A press in the panel that hit no row of the list is ignored; above the panel it confirms the
  // area.
  if (InputState.y >= kPanelTop) return;
  switch (command) {
    case kMagic:
      Pose(u, kActivatePose, u.Facing, kLoop);
      SetPartyPhase(kPhaseMagicRaise);
      break;
    case kTechnique:
      SetPartyPhase(kPhaseTechniqueTurn);
      break;
    // Just skills are left: items have no area phase and never come here.
    default:
      Pose(u, kBasicWait, u.Facing, kLoop);
      SetPartyPhase(kPhaseSkillActivate);
      break;
  }
}

void ChooseRow(int32_t slot, int32_t zone, int32_t command) {
  switch (command) {
    case kMagic:
      ChooseMagicRow(slot, zone);
      break;
    case kTechnique:
      ChooseTechniqueRow(slot, zone);
      break;
    case kSkill:
      ChooseSkillRow(slot, zone);
      break;
    default:
      ChooseItemRow(slot, zone);
      break;
  }
}

// The row a list zone stands for, -1 when the zone is none of the list's.
int32_t RowOfZone(int32_t zone) {
  // A zone index can be out of date once the zones were rebuilt, and not every zone stands for a
  // row, so both the index and the row number are checked.
  if (zone < 0 || zone >= MouseZoneTable.count) return -1;
  const int32_t row = MouseZoneTable.zones[zone].value;
  return row >= 0 && row < OpenList.count ? row : -1;
}

void ChooseListRow(int32_t slot, int32_t zone, int32_t command) {
  const int32_t row = RowOfZone(zone);
  if (row < 0) return;
  const ListRow& entry = OpenList.rows[row];
  // Set before the record is tested, so a row without a record is selected but leaves the phase as
  // it is.
  OpenList.selected = row;
  switch (command) {
    case kMagic: {
      if (!entry.record) return;
      // A code that fills its field has no NUL.
      char code[sizeof(MagicRecord::code) + 1] = {};
      std::memcpy(code, static_cast<const MagicRecord*>(entry.record)->code, sizeof(MagicRecord::code));
      LoadMagicRecord(code);
      break;
    }
    case kTechnique: {
      if (!entry.record) return;
      char code[sizeof(AttackRecord::code) + 1] = {};
      std::memcpy(code, static_cast<const AttackRecord*>(entry.record)->code, sizeof(AttackRecord::code));
      // The technique takes attack slot 0 as the one loaded attack, in place of the attacks
      // BuildAttackMenu had put there.
      LoadTechniqueRecord(0, code);
      LoadedAttacks.count = 1;
      AttackSlot = 0;
      break;
    }
    case kSkill:
      OpenList.currentSkill = entry.tableRow;
      break;
    default:
      // Just the table row is kept; MarkItemRange and later RunItemScript read the item from here.
      OpenList.currentItem = entry.tableRow;
      break;
  }
  const ListCommandRule& r = kRules[command];
  // Remembers for a right press in the area phase whether there was a target choice to return to.
  // Items have no such phase and leave the flag alone.
  if (command != kItem) TurnLocal.needsTargetChoice = 0;
  if (r.marker(slot) != kNoTargetChoice) {
    ClearMouseZones();
    SetListZones(slot, r.listKind);
    SetAreaZones(slot, r.areaCursor);
    if (command != kItem) TurnLocal.needsTargetChoice = 1;
  }
  // Taken with or without a choice; without one, the target phase moves on by itself.
  GoTo(r.targetPhase);
}

// Opens a command icon's list (or acts at once: guard, escape).
void CommandInput(int32_t slot, int32_t icon) {
  BattleUnit& u = UnitAt(slot);
  if (icon < kCommandTechnique || icon > kCommandEscape) return;
  // Escape is open just in battles where FieldEncounter is 1; in others the icon does nothing.
  if (icon == kCommandEscape && BattleParams.FieldEncounter != 1) return;
  if (BattleParams.ChosenCommand == icon + 1) return;
  // Stored as icon + 1, because 0 stands for no open command. The test above keeps a second press
  // on the same icon from building its list again.
  BattleParams.ChosenCommand = icon + 1;
  switch (icon) {
    case kCommandTechnique:
    case kCommandMagic:
    case kCommandSkill:
    case kCommandItem: {
      // Indexed by the icon, so the technique, magic, skill and item icons must be numbered 0 to 3
      // in this order.
      static constexpr int32_t kListKind[4] = {kZoneTechniqueRow, kZoneMagicRow, kZoneSkillRow, kZoneItemRow};
      if (icon == kCommandTechnique) BuildTechniqueList(slot, RecordOf(u));
      if (icon == kCommandMagic) BuildMagicList(slot, RecordOf(u));
      if (icon == kCommandSkill) BuildSkillList(slot, RecordOf(u));
      if (icon == kCommandItem) BuildItemList(slot);
      ClearMouseZones();
      SetListZones(slot, kListKind[icon]);
      SetTurnZones(slot, kCursorMoveRange);
      break;
    }
    case kCommandEquipment:
      BuildEquipmentRows(slot);
      ClearMouseZones();
      SetEquipmentZones(slot);
      SetTurnZones(slot, kCursorMoveRange);
      break;
    case kCommandGuard:
      // Stays set through the turns of others until TurnStart clears it at this member's next
      // turn.
      u.Guarding = 1;
      BattleParams.ChosenCommand = -1;
      GoTo(kPhaseDone);
      break;
    default:
      // A failed roll costs the turn as well. A successful one sets the state that EndPartyTurn
      // leaves in place.
      if (RollEscape()) BattleParams.BattleState = kBattleEscaped;
      BattleParams.ChosenCommand = -1;
      GoTo(kPhaseDone);
      break;
  }
}

void PressInChoose(int32_t slot, const MouseZone& z) {
  switch (z.kind) {
    case kZoneCommand:
      CommandInput(slot, z.value);
      break;
    case kZoneTechniqueRow:
      ChooseTechniqueRow(slot, MouseZoneTable.hovered);
      break;
    case kZoneMagicRow:
      ChooseMagicRow(slot, MouseZoneTable.hovered);
      break;
    case kZoneSkillRow:
      ChooseSkillRow(slot, MouseZoneTable.hovered);
      break;
    case kZoneItemRow:
      ChooseItemRow(slot, MouseZoneTable.hovered);
      break;
    case kZoneEquipmentRow:
      // The zone's value is taken before ClearMouseZones below, as z refers to an entry of that
      // table.
      OpenList.selected = z.value;
      EquipmentGate(slot);
      ClearMouseZones();
      SetEquipmentZones(slot);
      SetTurnZones(slot, kCursorMoveRange);
      GoTo(kPhaseEquipment);
      break;
    default:
      break;
  }
}

void ChooseInput(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    // The first right press drops the open command; a second one, with none open, goes on to the
    // choice of facing.
    if (BattleParams.ChosenCommand > 0) {
      BattleParams.ChosenCommand = 0;
    } else {
      GoTo(kPhaseFacing);
    }
    return;
  }
  // Walking starts when the button is released, while lists and commands react to the press.
  if (InputState.left == kButtonReleased && z && z->kind == kZoneCell) {
    u.TargetCellX = z->value;
    u.TargetCellY = z->value2;
    Pose(u, kDash, u.Facing, kLoop);
    SetMouseCursorShape(0);
    BattleParams.ChosenCommand = -1;
    // ScrollListByArrow still runs after this input in the same frame, and with -1 it finds no
    // zone.
    MouseZoneTable.hovered = -1;
    GoTo(kPhaseWalkStep);
    return;
  }
  if (LeftPressed() && z) PressInChoose(slot, *z);
}

void AttackMenuInput(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    BattleParams.ChosenCommand = -1;
    GoTo(kPhaseFacing);
    return;
  }
  if (!LeftPressed() || !z) return;
  if (z->kind == kZoneEnemy) {
    // A press on an enemy just picks it: the attack menu and the zones are built again for that
    // target, and the attack itself starts with a press on one of the buttons.
    u.Target = BattleParams.CurrentTarget = z->value;
    BuildAttackMenu(slot);
    ClearMouseZones();
    SetTargetZones(slot);
  } else if (z->kind == kZoneAttackButton) {
    SetMouseCursorShape(0);
    BattleParams.ChosenCommand = -1;
    // The button's value is the attack slot that the script of the attack phase works from.
    AttackSlot = z->value;
    ClearGridMarks();
    GoTo(kPhaseAttack);
  }
}

// Exchanges equipment entries s and v (ids and durabilities) and recomputes the member.
void ExchangeEquipment(BattleUnit& u, int32_t s, int32_t v) {
  // Ids are moved as whole fields, not as strings, since one may fill its field without a NUL.
  char id[sizeof u.Sheet.equipment[0]];
  std::memcpy(id, u.Sheet.equipment[s], sizeof id);
  std::memcpy(u.Sheet.equipment[s], u.Sheet.equipment[v], sizeof id);
  std::memcpy(u.Sheet.equipment[v], id, sizeof id);
  // The durability belongs to the item, so it moves along with the id.
  const uint32_t durability = u.Sheet.durability[s];
  u.Sheet.durability[s] = u.Sheet.durability[v];
  u.Sheet.durability[v] = durability;
  // Both worn rows are loaded again from their ids, and the stats are computed after that, when
  // the two rows match the new equipment.
  for (int k = 0; k < 2; ++k) {
    char code[sizeof id + 1] = {};
    std::memcpy(code, u.Sheet.equipment[k], sizeof id);
    LoadEquipmentRow(&u.EquipRows[k], code);
    SetUseCounter(&u, k, UseCounter(u, k));  // the fresh row takes its copy of the counter
  }
  RecomputeUnitStats(&u);
}

void ReopenEquipment(int32_t slot) {
  // Marks the move range again for phase 1, where the member may still walk after an exchange.
  StartPartyTurn(slot);
  BuildEquipmentRows(slot);
  ClearMouseZones();
  SetEquipmentZones(slot);
  SetTurnZones(slot, kCursorMoveRange);
  OpenList.selected = -1;
  GoTo(kPhaseChoose);
}

void EquipmentInput(int32_t slot) {
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    ReopenEquipment(slot);
    return;
  }
  if (!LeftPressed() || !z) return;
  const int32_t s = OpenList.selected;
  // An exchange needs entry 0 or 1 selected and entry 2 or 3 pressed: with 0 selected, a press on
  // 3 swaps 0 and 3. Picked the other way round, 2 and then 0, the second press just makes a new
  // selection.
  if (z->kind == kZoneEquipmentRow && (z->value == 2 || z->value == 3) && (s == 0 || s == 1)) {
    ExchangeEquipment(UnitAt(slot), s, z->value);
    ReopenEquipment(slot);
    return;
  }
  OpenList.selected = -1;
  GoTo(kPhaseChoose);
  // Other presses count as if made in phase 1, so a command icon or another equipment row works at
  // once. That may set a new phase, so it must come after GoTo.
  PressInChoose(slot, *z);
}

void FacingInput(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  const MouseZone* z = Hovered();
  if (RightPressed()) {
    // Takes back the walk. It must come before kPhaseStart, where TurnStart marks the range from
    // the unit's cell and takes a new snapshot.
    StoreActorTurnState(&u);
    GoTo(kPhaseStart);
    return;
  }
  if (LeftPressed() && z && z->kind == kZoneFacingArrow) {
    u.Facing = z->value;
    Pose(u, kGuardWait, u.Facing, kLoop);
    // Choosing a direction ends the turn, also when the member did nothing else.
    GoTo(kPhaseDone);
  }
}

// ---- the per-frame handlers ----

// The cell's centre also becomes the grid cursor point that a big enemy's sprite draws the cursor again at.
void QueueGridCursor(int32_t cx, int32_t cy, bool first) {
  const int32_t x = TileCentreX(cx), y = TileCentreY(cy);
  const int32_t sprite = first ? kCursorFirst : kCursorStay;
  QueueSprite(x, y, BattleParams.WindowSlot2, sprite, kCursorLayer);
  RememberHoverCursor(x, y, sprite);
}

void CellCursor() {
  const MouseZone* z = Hovered();
  if (z && z->kind == kZoneCell) {
    // The old point is dropped first; QueueGridCursor then remembers the new one.
    ForgetHoverCursor();
    // The first frame over a new cell shows sprite 178, and the following ones over the same cell
    // show 180.
    const bool first = z->value != TurnLocal.hoveredCellX || z->value2 != TurnLocal.hoveredCellY;
    TurnLocal.hoveredCellX = z->value;
    TurnLocal.hoveredCellY = z->value2;
    QueueGridCursor(z->value, z->value2, first);
    TurnLocal.hoverPointX = TileCentreX(z->value);
    TurnLocal.hoverPointY = TileCentreY(z->value2);
  } else {
    HoverCell();
    TurnLocal.hoveredCellX = TurnLocal.hoveredCellY = -1;
  }
}

void TurnStart(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  ForgetHoverCursor();
  BattleParams.CurrentTarget = 0;
  // Slot 0 belongs to the party, so AttackMenuFrame draws no buttons until an enemy slot is
  // picked.
  u.Target = 0;
  StartPartyTurn(slot);
  BattleParams.ChosenCommand = 0;
  u.Guarding = 0;
  BuildAttackMenu(slot);
  ClearMouseZones();
  SetTurnZones(slot, kCursorMoveRange);
  // Taken before the member can move, so a right press in the facing phase returns it to where the
  // turn began.
  LoadActorTurnState(&u);
  GoTo(kPhaseChoose);
}

void Arrive(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  Pose(u, kGuardWait, u.Facing, kLoop);
  MarkAttackLines(slot);
  BuildAttackMenu(slot);
  ClearMouseZones();
  SetTargetZones(slot);
  BattleParams.OverlayKind = kOverlayTurnStart;
  // The zones were cleared just above, so a count of 0 means that SetTargetZones found nothing to
  // offer; the attack menu is then skipped.
  GoTo(MouseZoneTable.count == 0 ? kPhaseFacing : kPhaseAttackMenu);
}

void WalkStepHandler(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  // Asked again at each cell for the next step alone, with the path rules that StartPartyTurn used
  // for the range.
  const int32_t f = BattleParams.SpecialBattle == 1
                        ? PathFirstFacingSpecial(u.CellX, u.CellY, u.TargetCellX, u.TargetCellY)
                        : PathFirstFacingUnits(u.CellX, u.CellY, u.TargetCellX, u.TargetCellY);
  // With no further step to take, the walk ends on the cell reached so far; this also keeps f
  // within the tables below.
  if (f == kNoPath || f < 0 || f > 3) {
    Arrive(slot);
    return;
  }
  if (f != u.Facing) {
    u.Facing = f;
    Pose(u, kDash, f, kLoop);
  }
  // Despite its name this holds the pixel position where the step ends: for facing 1 it is PixelX
  // + kTileWidth, approached by 6 pixels a frame.
  u.SlideFromX = u.PixelX + WalkStep[f][0];
  u.SlideFromY = u.PixelY + WalkStep[f][1];
  // Set without GoTo, so ActionFrame runs on; neither walking handler reads it.
  BattleParams.ActionPhase = kPhaseWalkSlide;
}

void WalkSlideHandler(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  const int32_t f = u.Facing >= 0 && u.Facing <= 3 ? u.Facing : 0;
  u.PixelX += WalkSlide[f][0];
  u.PixelY += WalkSlide[f][1];
  // The cell changes just when the slide ends exactly on its goal; until then CellX and CellY
  // still name the cell being left.
  if (u.PixelX != u.SlideFromX || u.PixelY != u.SlideFromY) return;
  u.CellX = TileOfX(u.PixelX);
  u.CellY = TileOfY(u.PixelY);
  if (u.CellX == u.TargetCellX && u.CellY == u.TargetCellY) {
    Arrive(slot);
  } else {
    GoTo(kPhaseWalkStep);
  }
}

// Turns toward the target cell and strikes a pose once, then the next phase.
void FaceAndPose(int32_t slot, const char* pose, int32_t next) {
  BattleUnit& u = UnitAt(slot);
  ForgetHoverCursor();
  // A column of -1 stands for no target cell, and the unit then keeps its facing.
  if (u.TargetCellX != -1) {
    const int32_t f = PathFirstFacing(u.CellX, u.CellY, u.TargetCellX, u.TargetCellY);
    if (f != kNoPath) u.Facing = f;
  }
  Pose(u, pose, u.Facing, kOnce);
  GoTo(next);
}

void AttackHandler(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  if (BattleParams.ActionFrame == 1 && u.Target >= 0 && u.Target < BattleParams.UnitCount) {
    const BattleUnit& t = UnitAt(u.Target);
    // The row tests come last and win on a diagonal: a target 2 columns right and 1 row down first
    // gives 1, then 2, so the unit faces down.
    if (t.CellX > u.CellX) u.Facing = 1;
    if (t.CellX < u.CellX) u.Facing = 3;
    if (t.CellY > u.CellY) u.Facing = 2;
    if (t.CellY < u.CellY) u.Facing = 0;
  }
  RunPartyAttackScript(slot);
}

void FacingHandler(int32_t slot) {
  // The zones are built once, on frame 1, while the arrows are drawn on each frame of the phase.
  if (BattleParams.ActionFrame == 1) {
    ClearGridMarks();
    ClearMouseZones();
    SetFacingZones(slot);
  }
  DrawFacingArrows(slot);
}

void AttackMenuFrame(int32_t slot) {
  const BattleUnit& u = UnitAt(slot);
  if (u.Target >= kPartyUnits && u.Target < BattleParams.UnitCount) {
    const BattleUnit& t = UnitAt(u.Target);
    // The buttons show just while the target's cell is marked as in range; the bounds are tested
    // first because the mark is read from the grid.
    if (BattleParams.Cells && t.CellX >= 0 && t.CellX < kGridColumns && t.CellY >= 0 && t.CellY < kGridRows &&
        (BattleParams.Cells[t.CellY * kGridColumns + t.CellX] & kCellTargetRange)) {
      DrawMenuButtons(slot);
    }
  }
}

void SkillActivateFrame(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  ForgetHoverCursor();
  // Units without the activation animation for this facing use the basic stance instead.
  Pose(u, HasUnitAnimation(&u, kActivatePose, u.Facing) ? kActivatePose : kBasicWait, u.Facing, kOnce);
  GoTo(kPhaseSkill);
}

// What each phase of the turn does: the input it reads, the list command whose target or area it chooses (which
// also names the help page shown), whether the open list's arrows scroll in it, and its per-frame handler.
struct PhaseRule {
  void (*input)(int32_t slot, int32_t command) = nullptr;  // null: the phase reads no input
  int32_t command = -1;                                    // kMagic .. kItem; -1 none (the help panel hidden)
  bool listArrows = false;
  void (*frame)(int32_t slot) = nullptr;  // null: nothing runs in the phase's frame
};
// The table ends at kPhaseMagicArea, so that must stay the highest phase with a rule. A higher
// index would fail to compile, because the table is built as a constant.
constexpr int32_t kPhaseRuleCount = kPhaseMagicArea + 1;
constexpr std::array<PhaseRule, kPhaseRuleCount> kPhaseRules = [] {
  std::array<PhaseRule, kPhaseRuleCount> t{};
  constexpr auto target = [](int32_t slot, int32_t command) { TargetChoiceInput(slot, command); };
  constexpr auto area = [](int32_t slot, int32_t command) { AreaInput(slot, command); };
  constexpr auto cellCursor = [](int32_t) { CellCursor(); };
  constexpr auto hoverCell = [](int32_t) { HoverCell(); };
  t[kPhaseStart] = {.frame = TurnStart};
  t[kPhaseChoose] = {
      .input = [](int32_t slot, int32_t) { ChooseInput(slot); }, .listArrows = true, .frame = cellCursor};
  t[kPhaseWalkStep] = {.frame = [](int32_t slot) {
    WalkStepHandler(slot);
    // The slide starts in the frame that chose the step, so the unit does not stand still for a
    // frame between cells. The test is needed because WalkStepHandler may have arrived and set
    // another phase.
    if (BattleParams.ActionPhase == kPhaseWalkSlide) WalkSlideHandler(slot);
  }};
  t[kPhaseWalkSlide] = {.frame = WalkSlideHandler};
  t[kPhaseAttackMenu] = {.input = [](int32_t slot, int32_t) { AttackMenuInput(slot); }, .frame = AttackMenuFrame};
  t[kPhaseAttack] = {.frame = AttackHandler};
  t[kPhaseMagicTarget] = {.input = target, .command = kMagic, .listArrows = true, .frame = cellCursor};
  t[kPhaseMagicArea] = {.input = area, .command = kMagic, .listArrows = true, .frame = hoverCell};
  t[kPhaseMagicRaise] = {.frame = [](int32_t slot) { FaceAndPose(slot, kMagicPose, kPhaseMagic); }};
  t[kPhaseMagic] = {.frame = RunPartyMagicScript};
  t[kPhaseTechniqueTarget] = {.input = target, .command = kTechnique, .listArrows = true, .frame = cellCursor};
  t[kPhaseTechniqueArea] = {.input = area, .command = kTechnique, .listArrows = true, .frame = hoverCell};
  t[kPhaseTechniqueTurn] = {.frame = [](int32_t slot) { FaceAndPose(slot, kBasicWait, kPhaseTechnique); }};
  t[kPhaseTechnique] = {.frame = RunPartyTechnique};
  t[kPhaseSkillTarget] = {.input = target, .command = kSkill, .listArrows = true, .frame = cellCursor};
  t[kPhaseSkillArea] = {.input = area, .command = kSkill, .listArrows = true, .frame = hoverCell};
  t[kPhaseSkillActivate] = {.frame = SkillActivateFrame};
  t[kPhaseSkill] = {.frame = RunPersonalSkill};
  t[kPhaseItemTarget] = {.input = target, .command = kItem, .listArrows = true, .frame = cellCursor};
  t[kPhaseItemTurn] = {.frame = [](int32_t slot) { FaceAndPose(slot, kItemPose, kPhaseItem); }};
  t[kPhaseItem] = {.frame = RunItemScript};
  t[kPhaseFacing] = {.input = [](int32_t slot, int32_t) { FacingInput(slot); }, .frame = FacingHandler};
  t[kPhaseEquipment] = {.input = [](int32_t slot, int32_t) { EquipmentInput(slot); }};
  t[kPhaseEndTransformation] = {.frame = EndTransformationTurn};
  return t;
}();

// The phase's rule; a phase without one (done, or none of the turn's) does nothing.
const PhaseRule& RuleOf(int32_t phase) {
  static constexpr PhaseRule kNone{};
  return phase >= 0 && phase < kPhaseRuleCount ? kPhaseRules[phase] : kNone;
}

void PhaseHandler(int32_t slot) {
  if (const auto frame = RuleOf(BattleParams.ActionPhase).frame) frame(slot);
}

void HelpPanel() {
  // Read after the input, so the page matches a phase that was entered in this same frame.
  const int32_t command = RuleOf(BattleParams.ActionPhase).command;
  if (command >= 0) {
    ShowBattleHelp(kRules[command].help);
  } else {
    HideBattleHelp();
  }
}

}  // namespace

void ChooseMagicRow(int32_t slot, int32_t zone) { ChooseListRow(slot, zone, kMagic); }
void ChooseTechniqueRow(int32_t slot, int32_t zone) { ChooseListRow(slot, zone, kTechnique); }
void ChooseSkillRow(int32_t slot, int32_t zone) { ChooseListRow(slot, zone, kSkill); }
void ChooseItemRow(int32_t slot, int32_t zone) { ChooseListRow(slot, zone, kItem); }

// Used on leaving the choices for an action: the cursor shape, marks and open command are reset
// before the phase starts.
void SetPartyPhase(int32_t phase) {
  SetMouseCursorShape(0);
  ClearGridMarks();
  BattleParams.ChosenCommand = -1;
  GoTo(phase);
}

void ScrollListByArrow(int32_t slot, int32_t zone) {
  if (InputState.left != kButtonHeld || zone < 0 || zone >= MouseZoneTable.count) return;
  const MouseZone& z = MouseZoneTable.zones[zone];
  if (z.kind < kZoneTechniqueArrow || z.kind > kZoneItemArrow) return;
  const int32_t before = OpenList.top;
  if (z.value == 0 && OpenList.top > 0) OpenList.top -= 1;
  // Stops when the last row has come into view, so the list never scrolls past its end.
  if (z.value == 1 && OpenList.top + kListRowsShown < OpenList.count) OpenList.top += 1;
  if (OpenList.top != before) {
    // Each arrow kind lies 15 above the row kind of its list.
    const int32_t listKind = z.kind - 15;
    // The zones are rebuilt because the list now starts at another row.
    ClearMouseZones();
    SetListZones(slot, listKind);
    SetTurnZones(slot, kCursorMoveRange);
    SetAreaZones(slot, listKind == kZoneTechniqueRow || listKind == kZoneSkillRow ? kCursorTechniqueTarget
                                                                                  : kCursorMagicTarget);
  }
  // The held button is used up here even if the list was already at its end and did not move.
  InputState.left = kButtonReleased;
}

void HoverCell() {
  // Turns the cursor's screen position into a ground position by adding the scroll, so the tile
  // functions can be used on it.
  const int32_t gx = InputState.x - kPlayAreaLeft + kCellWidth, gy = InputState.y + BattleGround.scrollY;
  const int32_t cx = TileOfX(gx), cy = TileOfY(gy);
  TurnLocal.hoverPointX = TileCentreX(cx);
  TurnLocal.hoverPointY = TileCentreY(cy);
  TurnLocal.hoverUnit = -1;
  // The hover point and the reset of hoverUnit above apply even when the cursor is over the panel
  // or off the grid.
  if (InputState.y >= kPanelTop) return;  // the panel
  if (!BattleParams.Cells || cx < 0 || cy < 0 || cx >= kGridColumns || cy >= kGridRows) return;
  // Empty cells get no cursor, and neither does the cell the acting member started from, since
  // StartTurn cleared its occupied bit.
  if (!(BattleParams.Cells[cy * kGridColumns + cx] & kCellOccupied)) return;
  const bool first = cx != TurnLocal.hoveredCellX || cy != TurnLocal.hoveredCellY;
  TurnLocal.hoveredCellX = cx;
  TurnLocal.hoveredCellY = cy;
  QueueGridCursor(cx, cy, first);
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = UnitAt(i);
    // Compares with the exact centre of the cell, so a unit between two cells is not found.
    if (UnitInUse(u) && u.PixelX == TurnLocal.hoverPointX && u.PixelY == TurnLocal.hoverPointY) {
      TurnLocal.hoverUnit = i;
      break;
    }
  }
}

int32_t RollEscape() {
  // The average DEX of a side's units in play (each doubled while sped up, then capped); 0 for a side with none.
  auto average = [](int32_t from, int32_t to) {
    int32_t sum = 0, n = 0;
    for (int32_t i = from; i < to && i < BattleParams.UnitCount; ++i) {
      const BattleUnit& u = UnitAt(i);
      if (!UnitInUse(u) || u.UnitState != kUnitActive) continue;
      int32_t dex = u.SpeedUpTimer > 0 ? u.Sheet.dex * 2 : u.Sheet.dex;
      if (dex > kMaxDex) dex = kMaxDex;
      sum += dex;
      ++n;
    }
    return n == 0 ? 0 : sum / n;
  };
  const int32_t p = average(0, kPartyUnits), e = average(kPartyUnits, BattleParams.UnitCount);
  // With averages of 60 and 40 the roll is 0 to 99 and succeeds up to 60, in 61 cases of 100. If
  // both averages are 0 the escape succeeds, and the test for that also keeps the modulo from
  // dividing by 0.
  if (p + e > 0 && GameRand() % (p + e) > p) return 0;
  for (int32_t i = 0; i < kPartyUnits && i < BattleParams.UnitCount; ++i) {
    BattleUnit& u = UnitAt(i);
    // Knocked-out members leave as well: each party unit in use goes out of play.
    if (!UnitInUse(u)) continue;
    u.UnitState = kUnitOutOfPlay;
    u.FadeCount = 0;
    if (u.Sheet.gauge > 100) u.Sheet.gauge = 0;
  }
  return 1;
}

void HandlePartyTurnInput(int32_t slot) {
  HitTestMouseZones();
  // Looked up before the input, which may change the phase, so the arrows follow the rule of the
  // phase the frame began with.
  const PhaseRule& rule = RuleOf(BattleParams.ActionPhase);
  if (rule.input) rule.input(slot, rule.command);
  // The zone still hovered after the phase's input (none once that rebuilt the zones).
  if (rule.listArrows) ScrollListByArrow(slot, MouseZoneTable.hovered);
}

void PartyTurnFrame(int32_t slot) {
  HandlePartyTurnInput(slot);
  HelpPanel();
  // If the input changed the phase, the new handler already runs in this frame with ActionFrame 0,
  // and sees 1 in the next.
  PhaseHandler(slot);
}

void RunPartyTurn(int32_t slot) {
  // An invalid slot returns without running a frame. The phase is not set here; PickNextActor has
  // put it to 0 beforehand.
  if (!BattleParams.Units || slot < 0 || slot >= BattleParams.UnitCount) return;
  UnitAt(slot).Target = 0;
  RunPartyTurnFrames(slot, PartyTurnFrame);
}
