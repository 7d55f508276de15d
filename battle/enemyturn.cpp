// The enemies' turns: the enemy id table and the flying kinds, the action patterns, the move toward the party
// (walk, hop or teleport by kind), and the choice of the action and of its target.
#include "battle/enemyturn.h"

#include <cstring>

#include "base/errors.h"
#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/enemygroup.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/scripts/magic.h"
#include "battle/scripts/targets.h"
#include "battle/scripts/techniques.h"
#include "battle/state.h"
#include "battle/targets.h"
#include "battle/units.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "platform/system.h"

// Runs an enemy's turn as a phase machine over BattleParams.ActionPhase and ActionFrame.
// RunEnemyTurn first asks ChooseEnemyAction for a spell or technique that already has a target;
// without one the turn goes through the move phases, and CheckEnemyAttack then decides between the
// attack script and the end. Targets are found in two steps that share BattleParams.Cells: a
// search sets mark bits, then a pick draws among the marked cells, so old marks must be cleared
// first. The searches also depend on the entry loaded last (LoadedAttacks, CurrentMagic,
// EnemyActionType), which must therefore be loaded before them.
const char EnemyIdTable[kEnemyIdRows + 1][10] = {
    "02EG01",   "02ES01",   "",         "02PO01",   "02BG01",   "02BO01",   "02BM01",   "02FG01",   "02FS01",
    "02FM01",   "",         "",         "",         "",         "",         "02GAD01",  "",         "",
    "02MIB01",  "02BAN01",  "02JAI01",  "02ASSA1",  "02BIF_O1", "02PIR01",  "02TUR01",  "02TUR-02", "02TUR03",
    "02EMPMG1", "02EMPMG2", "",         "",         "",         "",         "",         "",         "",
    "",         "",         "",         "",         "03DOG01",  "03ZMB01",  "03ZMB02",  "03FROG01", "03FROG02",
    "03FROG03", "03KIME01", "03KIME02", "03GBL01",  "03GBL02",  "",         "",         "03HAP01",  "03HAP02",
    "03HAP03",  "03CTP01",  "03BUG01",  "03MDK01",  "03DIEN01", "03SLIM01", "03SLIM02", "03MAN01",  "03NIT01",
    "03NIT02",  "03SPEC01", "03BAT01",  "",         "03BAR01",  "03TEL01",  "03DRA01",  "03RICH01", "03UNDI01",
    "03JWIS01", "03WISP01", "03BAT02",  "03CTP2",   "",         "",         "",         "",         "",
    "",         "",         "",         "",         "",         "",         "",         "",         "",
    "04FREDER", "04KATA",   "04LA3_1F", "04LAM01",  "04RUB1",   "04ISC",    "04IRUS",   "04GARI01", "",
    "04DIABLO", "04ASURA",  "04IRUS02", "04ASURA0", "04ISC02",  "04DBLO02", "04DIST01", "04DIST02", "04ISCA",
    "04LAST",   "04E_SILV", "04E_MEDI", "04E_RHI",  "",         "",         "",         "",         "",
    "",         "",         "END",
};

// Rewritten by each entry load, so it must be read before the next one: RunEnemyTurn uses it
// directly after ChooseEnemyAction, and CheckEnemyAttack loads again later in the same turn.
int32_t EnemyActionType = 0;
// Filled by position, so the order here must stay that of EnemyScriptSet's members.
EnemyScriptSet EnemyScripts = {RunEnemyAttackScript, RunEnemyMagicScript, RunEnemyTechnique, EnemyAttackWaits};

namespace {

// A spell and a technique each own two consecutive phases (6 and 7, 8 and 9), which is why the
// numbers have gaps; EnemyTurnFrame sends both phases of a pair to the same script.
constexpr int32_t kPhaseMovePause = 0, kPhaseStep = 1, kPhaseSlide = 2, kPhaseAttackCheck = 3;
constexpr int32_t kPhaseAttack = 4, kPhaseAttackBlow = 5, kPhaseMagic = 6, kPhaseTechnique = 8, kPhaseSkill = 10;
constexpr int32_t kMovePauseFrames = 29;  // the move range shows for 28 frames
constexpr int32_t kTeleportWaitFrames = 20;
// PlanEnemyMove accepts only step counts below this, so a party member 99 steps away can be the
// target and one 100 steps away cannot.
constexpr int32_t kNearEnough = 100;
constexpr int32_t kMoveCandidates = 4;
constexpr int32_t kFlyingOffset = -15;
constexpr int32_t kPoseOnce = 0, kPoseLoop = 1;
constexpr const char* kDefaultAttack = "ATT_MN01";

// The fixed int32_t base lets these values be stored in EnemyActionType and compared with it
// without casts.
enum ActionKind : int32_t { kAttackEntry = 0, kSpellEntry = 1, kTechniqueEntry = 2, kSkillEntry = 3 };

// Up, right, down, left: one cell and one frame of a move.
constexpr int32_t kCellStep[4][2] = {{0, -kTileHeight}, {kTileWidth, 0}, {0, kTileHeight}, {-kTileWidth, 0}};
// Indexed by Facing, like kCellStep. The walk and the hops notice their arrival by comparing pixel
// positions for equality, so a cell must measure a whole number of these steps: eight frames give
// 48 pixels across or 32 pixels up or down.
constexpr int32_t kFrameStep[4][2] = {{0, -4}, {6, 0}, {0, 4}, {-6, 0}};
// The lines of the line searches: up, down, left, right.
constexpr int32_t kLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// These are row numbers of EnemyIdTable, so inserting or removing a table row shifts their
// meaning: 52 to 54 are 03HAP01 to 03HAP03, 65 is 03BAT01 and 74 is 03BAT02. The kinds in
// MoveEnemy depend on the rows in the same way.
constexpr int32_t kFlyingKinds[] = {52, 53, 54, 65, 67, 69, 74, 75};

BattleUnit& UnitAt(int32_t slot) { return BattleParams.Units[slot]; }
// The -1 that stands for an empty cell is neither an enemy slot nor a party slot, so both tests
// answer false for it.
bool IsEnemySlot(int32_t k) { return k >= kPartyUnits; }
bool IsPartySlot(int32_t k) { return k >= 0 && k < kPartyUnits; }
bool Living(const BattleUnit& u) { return UnitInUse(u) && u.UnitState == kUnitActive && u.Sheet.hp > 0; }

bool OnGrid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kGridColumns && y < kGridRows; }
uint16_t& CellWord(int32_t x, int32_t y) { return BattleParams.Cells[y * kGridColumns + x]; }
// Narrower than OnGrid: the outer border of the grid and the rows past 15 end a line search even
// where their cell words would be readable.
bool InLineBounds(int32_t x, int32_t y) { return x >= 1 && x <= 13 && y >= 1 && y <= 15; }

void SetOccupied(int32_t x, int32_t y, bool on) {
  // Cells off the grid are passed over, so a unit without a valid position cannot cause a write
  // outside the cell array.
  if (!BattleParams.Cells || !OnGrid(x, y)) return;
  uint16_t& w = CellWord(x, y);
  w = on ? static_cast<uint16_t>(w | kCellOccupied) : static_cast<uint16_t>(w & ~kCellOccupied);
}

// The step count to a unit's cell with that cell's occupied bit taken off for the search; the bit is set again
// afterwards, whatever it was.
int32_t StepsToUnitCell(int32_t fromX, int32_t fromY, const BattleUnit& to) {
  // The search tests its goal cell as well as the way there, so a cell still marked as occupied by
  // its own unit would answer kNoPath whatever the distance.
  SetOccupied(to.CellX, to.CellY, false);
  const int32_t d = PathStepCountUnits(fromX, fromY, to.CellX, to.CellY);
  SetOccupied(to.CellX, to.CellY, true);
  return d;
}

void Pose(BattleUnit& u, const char* name, int32_t mode) {
  // The animation is chosen with the Facing of this moment, so callers that turn the unit must set
  // Facing before they pose it.
  SetUnitAnimation(&u, name, u.Facing);
  SetAnimationMode(&u, mode);
}

void AdvancePattern(BattleUnit& u) {
  // Wraps at the pattern's end: with three entries, position 2 goes back to 0. A length of 0 gives
  // position 0 too.
  if (++u.PatternPos >= u.PatternLength) u.PatternPos = 0;
}

// The current pattern entry's code, copied bounded (an entry may fill its 12 bytes without a NUL); empty when
// the enemy has no record.
void EntryCode(int32_t slot, char (&code)[kActionPatternSize + 1]) {
  code[0] = 0;
  const BattleUnit& u = UnitAt(slot);
  // Enemy records are numbered from the first slot after the party: with four party slots, slot 6
  // reads record 2.
  const int32_t record = slot - kPartyUnits;
  if (!BattleParams.EnemyRecords || record < 0 || record >= BattleParams.EnemyCount) return;
  if (u.PatternPos < 0 || u.PatternPos >= kActionPatterns) return;
  std::memcpy(code, BattleParams.EnemyRecords[record].patterns[u.PatternPos], kActionPatternSize);
  code[kActionPatternSize] = 0;
}

void LoadAttackEntry(const char* code) {
  // The entry goes into record 0 as the only loaded attack, with AttackSlot pointing at it;
  // MarkPartyInAttackLines takes its range from that same record.
  LoadAttackRecord(0, code);
  LoadedAttacks.count = 1;
  AttackSlot = 0;
}

// Loads the entry by its first character and sets EnemyActionType; any other character loads nothing and
// counts as an attack with what attack slot 0 holds.
void LoadEntry(const char* code) {
  switch (code[0]) {
    case 'A':
      LoadAttackEntry(code);
      EnemyActionType = kAttackEntry;
      break;
    case 'M':
      LoadMagicRecord(code);
      EnemyActionType = kSpellEntry;
      break;
    case 'S':
      // Uses the same setup as a single attack: slot 0, a count of one, AttackSlot 0.
      LoadTechniqueRecord(0, code);
      LoadedAttacks.count = 1;
      AttackSlot = 0;
      EnemyActionType = kTechniqueEntry;
      break;
    case 'K':
      OpenList.currentSkill = FindSkillRow(code);
      EnemyActionType = kSkillEntry;
      break;
    default:
      EnemyActionType = kAttackEntry;
      break;
  }
}

// Loads the current entry, or the default attack for an enemy without patterns.
void LoadCurrentEntry(int32_t slot) {
  // Set before the early return, so the default attack is typed as an attack even when the last
  // entry loaded was a spell.
  EnemyActionType = kAttackEntry;
  if (UnitAt(slot).PatternLength <= 0) {
    LoadAttackEntry(kDefaultAttack);
    return;
  }
  char code[kActionPatternSize + 1];
  EntryCode(slot, code);
  LoadEntry(code);
}

// ---- the spells' targets ----

enum class Marker : uint8_t {
  kNone,
  kSelf,
  kLines,
  kCross,
  kPartyInRange,
  kNonEnemy,
  kNeighbours,
  kCells,
  kUnits
};
enum class Pick : uint8_t { kNone, kParty, kAlly };
// How a spell finds its target cell: the marker says which cells FindEnemyMagicTarget marks, the
// pick says which side's unit is then drawn from the marked cells.
struct MagicAim {
  Marker marker;
  Pick pick;
};
constexpr MagicAim A(Marker m, Pick p) { return {m, p}; }
// Spells that need no choice: FindEnemyMagicTarget returns before it reads the pick, so kNone
// there has no effect.
constexpr MagicAim kSelfAim = {Marker::kSelf, Pick::kNone};
// Stands both for the table's entry that is never cast and for an index past the end of the table.
constexpr MagicAim kNever = {Marker::kNone, Pick::kNone};
// By magic index: fire 0..9, ice 10..18, thunder 19..27, assist 28..34, light 35..41, dark 42..48.
constexpr MagicAim kMagicAims[kMagicIndices] = {
    A(Marker::kLines, Pick::kParty),
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kCross, Pick::kParty),  // 0
    A(Marker::kPartyInRange, Pick::kParty),
    A(Marker::kNonEnemy, Pick::kParty),
    kSelfAim,  // 3
    A(Marker::kNeighbours, Pick::kParty),
    kSelfAim,
    kSelfAim,
    kSelfAim,  // 6
    A(Marker::kLines, Pick::kParty),
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kCross, Pick::kParty),  // 10
    A(Marker::kPartyInRange, Pick::kParty),
    A(Marker::kNonEnemy, Pick::kParty),
    kSelfAim,  // 13
    A(Marker::kNeighbours, Pick::kParty),
    kSelfAim,
    kSelfAim,  // 16
    A(Marker::kLines, Pick::kParty),
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kCross, Pick::kParty),  // 19
    A(Marker::kPartyInRange, Pick::kParty),
    A(Marker::kNonEnemy, Pick::kParty),
    kSelfAim,  // 22
    A(Marker::kNeighbours, Pick::kParty),
    kSelfAim,
    kSelfAim,  // 25
    A(Marker::kCells, Pick::kParty),
    A(Marker::kCells, Pick::kAlly),
    A(Marker::kUnits, Pick::kParty),  // 28
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kUnits, Pick::kParty),
    A(Marker::kUnits, Pick::kParty),  // 31
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kCells, Pick::kAlly),  // 34
    A(Marker::kUnits, Pick::kAlly),
    A(Marker::kUnits, Pick::kAlly),
    kSelfAim,  // 37
    kNever,
    kSelfAim,
    A(Marker::kPartyInRange, Pick::kParty),
    A(Marker::kUnits, Pick::kAlly),  // 40
    A(Marker::kNonEnemy, Pick::kParty),
    A(Marker::kPartyInRange, Pick::kParty),  // 44
    A(Marker::kPartyInRange, Pick::kParty),
    A(Marker::kPartyInRange, Pick::kParty),
    kSelfAim,  // 46
};

// ---- the moves ----

// The walk's and the hops' arrival at a cell: the cell from the pixel position; the end of the move at the
// target cell, else the next step.
void ArriveAtCell(BattleUnit& u) {
  // The cell follows the pixels only here, at the end of a whole cell; while the unit slides,
  // CellX and CellY still name the cell it left.
  u.CellX = TileOfX(u.PixelX);
  u.CellY = TileOfY(u.PixelY);
  if (u.CellX == u.TargetCellX && u.CellY == u.TargetCellY) {
    Pose(u, "防御待機", kPoseLoop);
    BattleParams.ActionPhase = kPhaseAttackCheck;
    BattleParams.ActionFrame = 0;
  } else {
    // ActionFrame is left running: the walk's step phase does not read it, and Hop's step phase
    // sets it back to 0.
    BattleParams.ActionPhase = kPhaseStep;
  }
}

void StopMove(BattleUnit& u) {
  // Used when no path leads on. The enemy still gets its attack check, made from the cell it has
  // reached, so a blocked way does not by itself cost it the attack.
  Pose(u, "防御待機", kPoseLoop);
  BattleParams.ActionPhase = kPhaseAttackCheck;
  BattleParams.ActionFrame = 0;
}

void SetSlideGoal(BattleUnit& u) {
  // SlideFromX and SlideFromY receive the pixel position one cell ahead, where the slide ends. The
  // mask with 3 keeps the facing inside the four table rows.
  u.SlideFromX = u.PixelX + kCellStep[u.Facing & 3][0];
  u.SlideFromY = u.PixelY + kCellStep[u.Facing & 3][1];
}

void StartMove(int32_t slot, int32_t mode) {
  BattleUnit& u = UnitAt(slot);
  // The plan draws from BattleRand and fixes the target and the destination for the whole move. It
  // runs once, as the pause ends; the steps after it only follow TargetCellX and TargetCellY.
  PlanEnemyMove(slot);
  Pose(u, "ダッシュ", mode);
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = kPhaseStep;
}

void WalkEnemy(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  // The three tests are deliberately not exclusive: the frame that ends the pause also plans,
  // picks the first facing and slides the first 6 or 4 pixels. After an arrival the next frame
  // runs step and slide together as well, so the walk loses no frame between cells.
  if (BattleParams.ActionPhase == kPhaseMovePause) {
    if (BattleParams.ActionFrame < kMovePauseFrames) return;
    StartMove(slot, kPoseLoop);
  }
  if (BattleParams.ActionPhase == kPhaseStep) {
    // The way is searched again at every cell. kNoPath also comes back when the enemy already
    // stands on its target cell, so an enemy that planned to stay goes straight to the attack
    // check.
    const int32_t f = PathFirstFacingUnits(u.CellX, u.CellY, u.TargetCellX, u.TargetCellY);
    if (f == kNoPath) {
      StopMove(u);
      return;
    }
    // The pose is renewed only on a turn; on a straight stretch the looping animation runs on
    // instead of starting over at each cell.
    if (f != u.Facing) {
      u.Facing = f;
      Pose(u, "ダッシュ", kPoseLoop);
    }
    SetSlideGoal(u);
    BattleParams.ActionPhase = kPhaseSlide;
  }
  if (BattleParams.ActionPhase == kPhaseSlide) {
    u.PixelX += kFrameStep[u.Facing & 3][0];
    u.PixelY += kFrameStep[u.Facing & 3][1];
    if (u.PixelX == u.SlideFromX && u.PixelY == u.SlideFromY) ArriveAtCell(u);
  }
}

// One hop per cell, moving only during the frames first..last of its phase 2.
void Hop(int32_t slot, int32_t first, int32_t last) {
  // Unlike the walk, a hop spends a frame of its own on each phase change. Frames 5 to 12 are
  // eight moves, 48 pixels across or 32 down; the range must cover a whole cell, because the
  // arrival needs the exact goal position.
  BattleUnit& u = UnitAt(slot);
  switch (BattleParams.ActionPhase) {
    case kPhaseMovePause:
      if (BattleParams.ActionFrame >= kMovePauseFrames) StartMove(slot, kPoseOnce);
      return;
    case kPhaseStep: {
      const int32_t f = PathFirstFacingUnits(u.CellX, u.CellY, u.TargetCellX, u.TargetCellY);
      if (f == kNoPath) {
        StopMove(u);
        return;
      }
      u.Facing = f;
      Pose(u, "ダッシュ", kPoseOnce);
      SetSlideGoal(u);
      BattleParams.ActionPhase = kPhaseSlide;
      BattleParams.ActionFrame = 0;
      return;
    }
    default:
      // The position test stops the unit at its goal even if frames of the range are left; one
      // step more would miss the equality test below.
      if (BattleParams.ActionFrame >= first && BattleParams.ActionFrame <= last &&
          (u.PixelX != u.SlideFromX || u.PixelY != u.SlideFromY)) {
        u.PixelX += kFrameStep[u.Facing & 3][0];
        u.PixelY += kFrameStep[u.Facing & 3][1];
      }
      // Landing also waits for AnimMode 0, so the next hop does not cut off the pose of this one.
      if (u.AnimMode == 0 && u.PixelX == u.SlideFromX && u.PixelY == u.SlideFromY) ArriveAtCell(u);
      return;
  }
}

void TeleportEnemy(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  switch (BattleParams.ActionPhase) {
    case kPhaseMovePause:
      if (BattleParams.ActionFrame >= kMovePauseFrames) StartMove(slot, kPoseOnce);
      return;
    case kPhaseStep:
      // Two ways out of the wait: AnimMode reaching 0, or the frame count passing 20. A pose that
      // keeps another mode therefore delays the jump until frame 21 at the latest.
      if (u.AnimMode != 0 && BattleParams.ActionFrame <= kTeleportWaitFrames) return;
      Pose(u, "ダッシュ_", kPoseOnce);
      BattleParams.ActionFrame = 0;
      BattleParams.ActionPhase = kPhaseSlide;
      // The jump takes the planned cell without a path search and derives the pixels from it, so
      // cell and picture agree in the same frame.
      u.CellX = u.TargetCellX;
      u.CellY = u.TargetCellY;
      u.PixelX = TileCentreX(u.CellX);
      u.PixelY = TileCentreY(u.CellY);
      return;
    default:
      if (u.AnimMode != 0 && BattleParams.ActionFrame <= kTeleportWaitFrames) return;
      StopMove(u);
      return;
  }
}

}  // namespace

// ---- kinds and patterns ----

void LookUpEnemyId(BattleUnit* unit) {
  // The matching row number becomes the Kind, so 03FROG02 gives 44, which MoveEnemy lets hop.
  // Blank rows are skipped, or an empty id would match the first of them. The closing END row
  // stops the loop and must stay last.
  for (int32_t row = 0; std::strcmp(EnemyIdTable[row], "END") != 0; ++row) {
    if (EnemyIdTable[row][0] != 0 && std::strncmp(unit->Id, EnemyIdTable[row], sizeof EnemyIdTable[row]) == 0) {
      unit->Kind = row;
      SetFlyingOffset(unit);
      return;
    }
  }
  ShowInfoBox("Enemy ID not Found", unit->Id);
  // 999 is no row of the table: such an enemy matches no flying kind and no special move, so it
  // walks.
  unit->Kind = kEnemyKindUnknown;
}

void SetFlyingOffset(BattleUnit* unit) {
  for (int32_t kind : kFlyingKinds) {
    if (unit->Kind == kind) unit->OffsetY = kFlyingOffset;
  }
}

void CountActionPatterns() {
  for (int32_t slot = kPartyUnits; BattleParams.Units && slot < BattleParams.UnitCount; ++slot) {
    BattleUnit& u = UnitAt(slot);
    if (!UnitInUse(u)) continue;
    // Reset before the record test, so an enemy without a record ends with length 0, which the
    // loaders answer with the default attack.
    u.PatternPos = 0;
    u.PatternLength = 0;
    const int32_t record = slot - kPartyUnits;
    if (!BattleParams.EnemyRecords || record >= BattleParams.EnemyCount) continue;
    // Counting stops at the first blank entry: three filled entries, a blank and another filled
    // one give a length of 3, and the last is never reached.
    const EnemyRecord& r = BattleParams.EnemyRecords[record];
    while (u.PatternLength < kActionPatterns && r.patterns[u.PatternLength][0] != 0) ++u.PatternLength;
  }
}

// ---- the turn ----

void RunEnemyTurn(int32_t slot) {
  plat::Trace("enemy-turn %d", slot);
  // Must come before the choice: when ChooseEnemyAction answers 0, it leaves the phase as it
  // stands and the turn goes on from there.
  StartEnemyTurn(slot);
  BattleParams.ActionFrame = 0;
  if (ChooseEnemyAction(slot) == 1) {
    BattleParams.ActionPhase = EnemyActionType == kSpellEntry       ? kPhaseMagic
                               : EnemyActionType == kTechniqueEntry ? kPhaseTechnique
                                                                    : kPhaseSkill;
    BattleParams.ActionFrame = 0;
  }
  RunEnemyTurnFrames(slot, EnemyTurnFrame);
}

void EnemyTurnFrame(int32_t slot) {
  // The fast-forward comes before the frame count was raised: what it restarts sees frame 1.
  const int32_t phase = BattleParams.ActionPhase;
  // May move the phase on before the switch reads it, so a cut pause or wait is followed by the
  // new phase's handler in this same frame.
  FastForwardEnemyTurn(slot);
  if (BattleParams.ActionPhase != phase) BattleParams.ActionFrame = 1;
  switch (BattleParams.ActionPhase) {
    case kPhaseMovePause:
    case kPhaseStep:
    case kPhaseSlide:
      MoveEnemy(slot);
      break;
    case kPhaseAttackCheck:
      // The check takes one frame and decides the rest of the turn: the attack script from its
      // frame 0, or the end.
      BattleParams.ActionPhase = CheckEnemyAttack(slot) == 1 ? kPhaseAttack : kPhaseDone;
      BattleParams.ActionFrame = 0;
      break;
    case kPhaseAttack:
    case kPhaseAttackBlow:
      EnemyScripts.attack(slot);
      break;
    case kPhaseMagic:
    case kPhaseMagic + 1:
      EnemyScripts.magic(slot);
      break;
    case kPhaseTechnique:
    case kPhaseTechnique + 1:
      EnemyScripts.technique(slot);
      break;
    default:
      // No enemy skill has an action, and no other phase belongs to the turn: it ends rather than waits.
      BattleParams.ActionPhase = kPhaseDone;
      BattleParams.ActionFrame = 0;
      break;
  }
}

int32_t ChooseEnemyAction(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  // One pass per entry tried; a special battle passes over the entries without a target, once round at most.
  for (int32_t tried = 1;; ++tried) {
    EnemyActionType = kAttackEntry;
    if (u.PatternLength <= 0) {
      LoadAttackEntry(kDefaultAttack);
      return 0;
    }
    char code[kActionPatternSize + 1];
    EntryCode(slot, code);
    // A silenced enemy passes over its spell and moves instead. Since the position has already
    // advanced, CheckEnemyAttack loads the following entry after the move: with a spell followed
    // by an attack, the attack can still come in this turn.
    if (code[0] == 'M' && u.SilenceTimer != 0) {
      AdvancePattern(u);
      return 0;
    }
    LoadEntry(code);
    // An attack is not aimed from here: its lines are searched after the move, in
    // CheckEnemyAttack.
    if (EnemyActionType == kAttackEntry) return 0;
    ClearGridMarks();
    // ClearGridMarks sets the overlay to none, so the overlay kind has to be given after it, here
    // and wherever the two stand together.
    BattleParams.OverlayKind = kOverlayTurnStart;
    int32_t found = 0;
    if (EnemyActionType == kSpellEntry) found = FindEnemyMagicTarget(slot);
    if (EnemyActionType == kTechniqueEntry) found = ChooseEnemyTechniqueTarget(slot);
    if (found != 0) return 1;
    // Outside a special battle a spell or technique without a target is not replaced, and a skill
    // entry never is. The position stays, so the check after the move loads the same entry, finds
    // no attack and ends the turn.
    if (EnemyActionType == kSkillEntry || BattleParams.SpecialBattle != 1) break;
    AdvancePattern(u);
    // With three entries that all fail, the position has advanced three times and is back where it
    // began when the loop stops.
    if (tried >= u.PatternLength) break;
  }
  // The target searches cleared the grid marks, so the turn is started again before the enemy
  // falls back to moving.
  StartEnemyTurn(slot);
  return 0;
}

int32_t FindEnemyMagicTarget(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  ClearGridMarks();
  // The bound test comes before the table read; an index outside the table finds no target.
  const MagicAim aim = CurrentMagic.index < kMagicIndices ? kMagicAims[CurrentMagic.index] : kNever;
  const int32_t n = CurrentMagic.selectionRange;
  int32_t count = 0;
  switch (aim.marker) {
    case Marker::kNone:
      return 0;
    case Marker::kSelf:
      // The spell is aimed at the caster's own cell. The special result is not 0, so
      // ChooseEnemyAction treats it as a target found.
      u.TargetCellX = u.CellX;
      u.TargetCellY = u.CellY;
      return kNoTargetChoice;
    case Marker::kLines:
      count = MarkPartyInLines(slot, n);
      break;
    case Marker::kCross:
      count = MarkCrossCells(slot, n, 0);
      break;
    case Marker::kPartyInRange:
      count = MarkPartyInRange(slot, n);
      break;
    case Marker::kNonEnemy:
      count = MarkNonEnemyCellsInRange(slot, n);
      break;
    case Marker::kNeighbours:
      count = MarkNeighbourCells(slot, 0);
      break;
    case Marker::kCells:
      count = MarkCellsInRange(slot, n, 0);
      break;
    case Marker::kUnits:
      count = MarkUnitsInRange(slot, n, 0);
      break;
  }
  // Returns before the draw, so a spell with nothing in reach does not use up a random number.
  if (count == 0) return 0;
  const int32_t picked =
      aim.pick == Pick::kAlly ? PickRandomAllyTargetCell(slot) : PickRandomPartyTargetCell(slot);
  // Marked cells need not hold a unit of the wanted side: kNonEnemy marks empty cells too. When
  // the pick finds nobody, the spell counts as having no target although cells were marked.
  return picked == 0 ? 0 : count;
}

namespace {
// The four lines up to n cells; found(x, y, k) is called for the living party unit k that ends a line.
template <class Found>
int32_t SearchLines(int32_t slot, int32_t n, Found found) {
  // Reads cell words without a null test, so both callers check BattleParams.Cells first. Each
  // line yields at most its nearest party unit, so the result lies between 0 and 4.
  const BattleUnit& u = UnitAt(slot);
  int32_t lines = 0;
  for (const auto& d : kLines) {
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t x = u.CellX + d[0] * k, y = u.CellY + d[1] * k;
      // The bounds come first because they guard the cell read behind them.
      if (!InLineBounds(x, y) || (CellWord(x, y) & kCellBlocked)) break;
      const int32_t who = FindLivingUnitAt(x, y);
      // A living enemy shields whoever stands behind it: with a range of 3, a party unit two cells
      // down is found only if no enemy holds the cell between.
      if (IsEnemySlot(who)) break;
      if (IsPartySlot(who)) {
        found(x, y, who);
        ++lines;
        break;
      }
    }
  }
  return lines;
}

void Append(int32_t unit) {
  // A full list drops further units without a sign; the callers' counts still include them.
  if (BattleParams.TargetCount < kTargetListSize) BattleParams.TargetList[BattleParams.TargetCount++] = unit;
}

// The unblocked cells within n path steps, in row order, that accept(k) takes for the living unit k on them
// (-1 none): marked, and listed when list is set.
template <class Accept>
int32_t MarkInRange(int32_t slot, int32_t n, bool list, Accept accept) {
  BattleParams.TargetCount = 0;
  const BattleUnit& u = UnitAt(slot);
  int32_t count = 0;
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      // Tests run from cheap to costly. The path search comes last, only for cells that passed the
      // others, because each one clears the whole distance map and searches afresh.
      if ((CellWord(x, y) & kCellBlocked) || BeyondSteps(u.CellX, u.CellY, x, y, n)) continue;
      const int32_t who = FindLivingUnitAt(x, y);
      if (!accept(who) || PathStepCount(u.CellX, u.CellY, x, y) > n) continue;
      CellWord(x, y) |= kCellTargetRange;
      if (list) Append(who);
      ++count;
    }
  }
  return count;
}
}  // namespace

int32_t MarkPartyInLines(int32_t slot, int32_t n) {
  BattleParams.TargetCount = 0;
  if (!BattleParams.Cells) return 0;
  // The lines are searched up, down, left, right, so TargetList holds the units in that order.
  return SearchLines(slot, n, [](int32_t x, int32_t y, int32_t who) {
    CellWord(x, y) |= kCellTargetRange;
    Append(who);
  });
}

int32_t MarkPartyInRange(int32_t slot, int32_t n) {
  if (!BattleParams.Cells) return BattleParams.TargetCount = 0;
  return MarkInRange(slot, n, true, IsPartySlot);
}

int32_t MarkNonEnemyCellsInRange(int32_t slot, int32_t n) {
  if (!BattleParams.Cells) return BattleParams.TargetCount = 0;
  // The test is for not being an enemy, so empty cells are taken along with party cells. Nothing
  // is listed, and TargetCount stays 0.
  return MarkInRange(slot, n, false, [](int32_t who) { return !IsEnemySlot(who); });
}

int32_t PickRandomAllyTargetCell(int32_t slot) {
  BattleUnit& caster = UnitAt(slot);
  int32_t living = 0;
  for (int32_t k = kPartyUnits; k < BattleParams.UnitCount; ++k) living += Living(UnitAt(k)) ? 1 : 0;
  // With one living enemy left, that one is the caster, so its own cell is taken even though the
  // loop below leaves the caster out.
  if (living == 1) {
    caster.TargetCellX = caster.CellX;
    caster.TargetCellY = caster.CellY;
    return 1;
  }
  // Room for one cell per enemy.
  int32_t candidates[kMaxEnemies];
  int32_t count = 0;
  for (int32_t c = 0; BattleParams.Cells && c < kGridCells && count < kMaxEnemies; ++c) {
    // Depends on marks set beforehand; without a marker call first, no ally would be found and the
    // answer would be 0.
    if (!(BattleParams.Cells[c] & kCellTargetRange)) continue;
    const int32_t who = FindLivingUnitAt(c % kGridColumns, c / kGridColumns);
    if (IsEnemySlot(who) && who != slot) candidates[count++] = c;
  }
  if (count == 0) return 0;
  // A single candidate is taken without a draw. PlanEnemyMove and PickAttackTarget draw even for
  // one; evening this out would shift the sequence of later random numbers.
  const int32_t c = count == 1 ? candidates[0] : candidates[BattleRand.Next() % count];
  caster.TargetCellX = c % kGridColumns;
  caster.TargetCellY = c / kGridColumns;
  return 1;
}

int32_t PlanEnemyMove(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  int32_t best = kNearEnough;
  // The first slot after the party stands for "no party member near enough"; it stays when no
  // count falls below kNearEnough.
  u.Target = kPartyUnits;
  for (int32_t k = 0; k < kPartyUnits && k < BattleParams.UnitCount; ++k) {
    const BattleUnit& m = UnitAt(k);
    if (!Living(m)) continue;
    const int32_t d = StepsToUnitCell(u.CellX, u.CellY, m);
    if (d < best) {
      best = d;
      u.Target = k;
    }
  }
  // The target's own cell counts as free for the searches; its bit is set again after each, even where it was
  // clear (so a target that is the enemy itself makes its own cell occupied, and the enemy stays).
  const BattleUnit& target = UnitAt(u.Target);
  int32_t candidates[kMoveCandidates];
  int32_t count = 0;
  // Starting at kNoPath lets move-range cells without a way to the target be gathered as ties
  // until a reachable one turns up and replaces them.
  int32_t least = kNoPath;
  for (int32_t c = 0; BattleParams.Cells && c < kGridCells; ++c) {
    if (!(BattleParams.Cells[c] & kCellMoveRange)) continue;
    const int32_t steps = StepsToUnitCell(c % kGridColumns, c / kGridColumns, target);
    // Step counts 6, 4, 4, 5, 4 in turn leave the second, third and fifth cell as candidates. The
    // scan ends with the fourth tie, which also keeps the array within its size.
    if (steps == least) {
      candidates[count++] = c;
      if (count == kMoveCandidates) break;
    } else if (steps < least) {
      least = steps;
      candidates[0] = c;
      count = 1;
    }
  }
  if (count == 0) {
    // No move range at all (the enemy's own cell is always in it when the turn marked it): stay.
    candidates[count++] = u.CellY * kGridColumns + u.CellX;
  }
  // count is at least 1 here thanks to the fallback above, so the remainder is defined.
  const int32_t pick = candidates[BattleRand.Next() % count];
  u.TargetCellX = pick % kGridColumns;
  u.TargetCellY = pick / kGridColumns;
  return 1;
}

void MoveEnemy(int32_t slot) {
  // The numbers are rows of EnemyIdTable: 43 to 45 are 03FROG01 to 03FROG03, 55 is 03CTP01 and 68
  // is 03TEL01. Both frame ranges of the hops span eight frames, the first starting two frames
  // later.
  switch (UnitAt(slot).Kind) {
    case 43:
    case 44:
    case 45:
      Hop(slot, 5, 12);
      break;
    case 55:
      Hop(slot, 3, 10);
      break;
    case 68:
      TeleportEnemy(slot);
      break;
    default:
      WalkEnemy(slot);
      break;
  }
}

int32_t CheckEnemyAttack(int32_t slot) {
  // Loaded again because the position may have moved past a silenced spell, and the attack's range
  // is read from the loaded record.
  LoadCurrentEntry(slot);
  // The leftover marks of the move must go: PickAttackTarget goes by mark bits and would take old
  // ones for hits of the line search.
  ClearGridMarks();
  BattleParams.OverlayKind = kOverlayTurnStart;
  if (EnemyActionType != kAttackEntry) return 0;
  if (MarkPartyInAttackLines(slot) == 0) return 0;
  PickAttackTarget(slot);
  return 1;
}

int32_t MarkPartyInAttackLines(int32_t slot) {
  if (!BattleParams.Cells) return 0;
  // Sets both range bits on the cell of each party unit found; PickAttackTarget asks for the pair,
  // so the two functions must change together.
  return SearchLines(slot, LoadedAttacks.records[0].range,
                     [](int32_t x, int32_t y, int32_t) { CellWord(x, y) |= kCellMoveRange | kCellTargetRange; });
}

void PickAttackTarget(int32_t slot) {
  BattleUnit& u = UnitAt(slot);
  int32_t candidates[kPartyUnits];
  int32_t count = 0;
  for (int32_t k = 0; k < kPartyUnits && k < BattleParams.UnitCount; ++k) {
    const BattleUnit& m = UnitAt(k);
    // The grid test has to precede the cell read below, since a unit's position may lie outside
    // the array.
    if (!UnitInUse(m) || m.Sheet.hp <= 0 || !OnGrid(m.CellX, m.CellY)) continue;
    const uint16_t both = kCellMoveRange | kCellTargetRange;
    if ((CellWord(m.CellX, m.CellY) & both) == both) candidates[count++] = k;
  }
  // Leaves target and facing untouched. CheckEnemyAttack calls this only after a line has found
  // someone.
  if (count == 0) return;
  const int32_t k = candidates[BattleRand.Next() % count];
  const BattleUnit& m = UnitAt(k);
  u.TargetCellX = m.CellX;
  u.TargetCellY = m.CellY;
  // The targets stand on a straight line, so one axis differs and one test decides: from (7, 9) to
  // (7, 5) only the last applies and gives 0, up. Were both axes to differ, the vertical one would
  // win.
  if (m.CellX > u.CellX) u.Facing = 1;
  if (m.CellX < u.CellX) u.Facing = 3;
  if (m.CellY > u.CellY) u.Facing = 2;
  if (m.CellY < u.CellY) u.Facing = 0;
  u.Target = k;
  // Once the choice is made, the other candidates' marks go and only the chosen cell is marked
  // again.
  ClearGridMarks();
  BattleParams.OverlayKind = kOverlayTurnStart;
  CellWord(m.CellX, m.CellY) |= kCellTargetRange;
  Pose(u, "防御待機", kPoseLoop);
}

void FastForwardEnemyTurn(int32_t slot) {
  if (InputState.left != kButtonHeld && InputState.right != kButtonHeld) return;
  if (BattleParams.ActionPhase == kPhaseMovePause) {
    // StartMove plans the move here just as the end of the pause would, so the shortcut skips
    // waiting but no decision.
    StartMove(slot, kPoseLoop);
  } else if (BattleParams.ActionPhase == kPhaseAttack && EnemyScripts.attackWaits(slot)) {
    // Only a real wait is cut short: an attack whose timeline runs in phase 4 keeps it.
    BattleParams.ActionFrame = 0;
    BattleParams.ActionPhase = kPhaseAttackBlow;
  }
}
