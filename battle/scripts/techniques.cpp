// The special techniques: the shared opening, hit, reaction and end steps, the collectors, and the member
// tables of both sides (the enemies' derived from the party's).
#include "battle/scripts/techniques.h"

#include <array>
#include <cstddef>

#include "battle/commands.h"
#include "battle/effects.h"
#include "battle/grid.h"
#include "battle/loop.h"
#include "battle/scripts/attacks.h"
#include "battle/state.h"
#include "battle/targets.h"
#include "battle/units.h"

// Runs the special techniques of both sides as tables of timed steps. On each frame the table for
// the loaded technique's id is looked up, the shared opening runs, and RunTimeline carries out the
// steps due. Early steps fill TargetList, later ones strike and keep the damage in the side's
// scratch words, and closing steps take it from HP before EndTechnique sets the phase to done.
// Steps therefore depend on earlier ones having run, since their shared state lives in the target
// list, HitResult, the scratch words and the user's own fields. Enemy tables are compile-time
// copies of party-style tables with routines exchanged by label.
int32_t TechniqueScratch[kTechniqueScratchWords];
int32_t EnemyTechniqueScratch[kTechniqueScratchWords];
// Holds the second row's full attack from frame 1 to frame 200 of technique 24, between
// LoadSupportFire and RestoreSecondPower.
int32_t SavedSecondPower;
// Indexed by ActionFrame: the level climbs to 31 at frame 2 and is back at 0 by frame 5.
const int32_t TechniqueFlashLevels[6] = {0, 16, 31, 21, 11, 0};

namespace {

constexpr int16_t kOnce = 0;
constexpr int16_t kLoop = 1;
constexpr int32_t kFacingDown = 2;
constexpr int32_t kNoFacing = 9999;

constexpr const char* kWaiting = "防御待機";

// ---- units and the list ----

BattleUnit* Unit(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}
// The unit of TargetList entry i, null past the count.
BattleUnit* Entry(int32_t i) {
  if (i < 0 || i >= BattleParams.TargetCount || i >= kTargetListSize) return nullptr;
  return Unit(BattleParams.TargetList[i]);
}

// Goes straight to the unit rather than through ScriptCalls, so a replaced call set does not see
// these poses.
void SetPose(BattleUnit* u, const char* pose, int32_t mode) {
  SetUnitAnimation(u, pose, u->Facing);
  SetAnimationMode(u, mode);
}

const AttackRecord& Technique() { return LoadedAttacks.records[0]; }

// Has no bounds test: x and y must lie on the grid, as they do when taken from a cell index.
bool BlockedCell(int32_t x, int32_t y) {
  return !BattleParams.Cells || (BattleParams.Cells[y * kGridColumns + x] & kCellBlocked) != 0;
}

// The living units the side accepts on the unblocked cells below the technique's range from the unit's
// target cell, in row order, into out (at most max); their number.
template <class Side>
int32_t UnitsInRange(int32_t unit, Side side, int32_t* out, int32_t max) {
  const BattleUnit* u = Unit(unit);
  if (!u || !BattleParams.Cells) return 0;
  const int32_t range = Technique().range;
  int32_t n = 0;
  for (int32_t i = 0; i < kGridCells && n < max; ++i) {
    const int32_t x = i % kGridColumns, y = i / kGridColumns;
    // The blocked test comes first, so no path is worked out for a blocked cell. The range is
    // exclusive, as in MarkTechniqueRadius: range 3 accepts step counts up to 2.
    if (BlockedCell(x, y) || PathStepCount(u->TargetCellX, u->TargetCellY, x, y) >= range) continue;
    const int32_t k = FindLivingUnitAt(x, y);
    // List positions follow row order, which fixes both the striking order and the unit a random
    // draw selects.
    if (k >= 0 && side(k)) out[n++] = k;
  }
  return n;
}
bool IsEnemyIndex(int32_t k) { return k >= kPartyUnits; }
bool IsPartyIndex(int32_t k) { return k >= 0 && k < kPartyUnits; }

// ---- the two sides ----

struct PartySide {
  static int32_t* Scratch() { return TechniqueScratch; }
  static void Finish(BattleUnit* user, int32_t k) { FinishTechniqueHit(user, k); }
};
struct EnemySide {
  static int32_t* Scratch() { return EnemyTechniqueScratch; }
  static void Finish(BattleUnit* user, int32_t k) { FinishEnemyTechniqueHit(user, k); }
};

// ---- the steps of the tables (kCall routines) ----

void LockCell(int32_t actor, const ScriptStep&) { LockTargetOnCell(actor); }
void LockUnit(int32_t actor, const ScriptStep&) { LockOnTargetUnit(actor); }
void CollectEnemies(int32_t actor, const ScriptStep&) { CollectEnemiesInRange(actor); }
void CollectParty(int32_t actor, const ScriptStep&) { CollectPartyInRange(actor); }
void PickEnemies(int32_t actor, const ScriptStep& s) { PickRandomEnemyTargets(actor, s.value); }

// A multi-hit technique: the running sum cleared, the attack saved and divided by the value.
template <class S>
void StartMultiHit(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  int32_t* w = S::Scratch();
  // Word 0 is the sum of the blows, word 1 the effect instance of the number, word 2 the user's
  // full attack.
  w[0] = 0;
  w[1] = kNoFxInstance;
  // Saved rather than multiplied back later, because the division truncates: 100 divided by 8
  // gives 12, and 12 times 8 would restore only 96.
  w[2] = a->Sheet.str;
  if (s.value != 0) a->Sheet.str /= s.value;
}
// One of its blows on the list's unit at power value; the damage joins the sum, HP is not touched yet.
template <class S>
void MultiBlow(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  BattleUnit* t = Entry(0);
  if (!t) return;
  ComputePhysicalDamage(a, t, s.value);
  PlayHitReaction(a, t);
  // Each blow overwrites HitResult, so its damage has to be added here before the next one: blows
  // of 12, 0 and 15 leave 27.
  S::Scratch()[0] += HitResult.Damage;
}
// The number of the first blow, kept to grow.
template <class S>
void FirstNumber(int32_t, const ScriptStep&) {
  const BattleUnit* t = Entry(0);
  // Must run after the first blow and before the second, while HitResult still holds the first
  // one's damage. The instance is remembered for GrowNumber.
  S::Scratch()[1] = t ? ShowNumber(t, HitResult.Damage) : kNoFxInstance;
}
// The number shows the sum and starts again at age value (it stays and flashes again).
template <class S>
void GrowNumber(int32_t, const ScriptStep& s) {
  const int32_t* w = S::Scratch();
  // The instance may have ended or been reused since, so its kind is checked before its fields are
  // overwritten.
  if (w[1] < 0 || w[1] >= kFxInstances || FxInstances[w[1]].kind != kFxNumber) return;
  FxInstances[w[1]].age = s.value;
  FxInstances[w[1]].value = w[0];
}
// The sum taken from HP at once; the attack restored.
template <class S>
void MultiHitHp(int32_t actor, const ScriptStep&) {
  BattleUnit* a = Unit(actor);
  const int32_t* w = S::Scratch();
  // The sum is put into HitResult because SubtractDamage is given only the unit and takes the
  // amount from there.
  HitResult.Damage = w[0];
  if (BattleUnit* t = Entry(0)) SubtractDamage(t);
  // Outside the target test, so the user gets the full attack back even when nobody was struck.
  a->Sheet.str = w[2];
}
template <class S>
void FinishFirst(int32_t actor, const ScriptStep&) {
  // The list is empty when the lock step found nobody, and then there is no unit to finish.
  if (BattleParams.TargetCount > 0) S::Finish(Unit(actor), BattleParams.TargetList[0]);
}

// Each listed unit: the blow, its damage kept, the reaction, the number delayed by arg.
template <class S, bool kDoubled>
void StrikeEach(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  for (int32_t i = 0; i < BattleParams.TargetCount && i < kTargetListSize; ++i) {
    BattleUnit* u = Entry(i);
    if (!u) continue;
    if (kDoubled) {
      // Set again before each unit, because ComputeTechniqueHit reads it as an input and doubles
      // the damage.
      HitResult.Double = 1;
      TechniqueHit(a, u);
    } else {
      ComputePhysicalDamage(a, u, s.value);
    }
    // Kept under the unit's list position. HpAndFinishEach reads the same position many frames
    // later, so the list must stay unchanged in between.
    S::Scratch()[i] = HitResult.Damage;
    PlayTechniqueHitReaction(a, u);
    ShowNumberDelayed(u, HitResult.Damage, s.arg);
  }
}
// The random blows: list entry value (when the list is not empty) with the effect name at it, power 75, the
// number delayed 5.
template <class S>
void RandomBlow(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  BattleUnit* u = Entry(s.value);
  if (!u) return;
  ScriptCalls.effect(s.name, u->PixelX, u->PixelY);
  ComputePhysicalDamage(a, u, 75);
  // The same unit can fill several list positions, and each position keeps its own damage.
  S::Scratch()[s.value] = HitResult.Damage;
  PlayTechniqueHitReaction(a, u);
  ShowNumberDelayed(u, HitResult.Damage, 5);
}
// Each listed unit: its kept damage taken from HP, then the side's finishing step.
template <class S>
void HpAndFinishEach(int32_t actor, const ScriptStep&) {
  BattleUnit* a = Unit(actor);
  for (int32_t i = 0; i < BattleParams.TargetCount && i < kTargetListSize; ++i) {
    BattleUnit* u = Entry(i);
    if (!u) continue;
    // HitResult by now holds only the last blow, so each unit's own kept damage is put back before
    // it is taken from HP.
    HitResult.Damage = S::Scratch()[i];
    SubtractDamage(u);
    S::Finish(a, BattleParams.TargetList[i]);
  }
}

// The pose name (mode value) for facing 2, the user's facing kept.
void PoseDown(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  // The pose call reads the facing from the unit, so it is changed just for that call and then put
  // back. TurnDown, in contrast, leaves the user facing down.
  const int32_t facing = a->Facing;
  a->Facing = kFacingDown;
  ScriptCalls.pose(a, s.name, s.value);
  a->Facing = facing;
}
void TurnDown(int32_t actor, const ScriptStep&) { Unit(actor)->Facing = kFacingDown; }
// The pose name once, or "弱攻撃" for a user without it.
void PoseOrWeak(int32_t actor, const ScriptStep& s) {
  BattleUnit* a = Unit(actor);
  ScriptCalls.pose(a, HasUnitAnimation(a, s.name, a->Facing) ? s.name : "弱攻撃", kOnce);
}
// Mode 0 plays once, which ends a looping pose such as the one in kT17.
void StopPose(int32_t actor, const ScriptStep&) { Unit(actor)->AnimMode = 0; }

// Support fire: the ammunition changes by (targets - 3) and the second row's power is halved for the run.
void LoadSupportFire(int32_t actor, const ScriptStep&) {
  BattleUnit* a = Unit(actor);
  // Reads TargetCount, so it must follow the collecting step. A counter of 10 becomes 9 with two
  // targets and 12 with five.
  SetUseCounter(a, 1, UseCounter(*a, 1) + BattleParams.TargetCount - 3);
  SavedSecondPower = a->EquipRows[1].attack;
  // An odd power loses its half: 45 becomes 22. The restore uses the saved 45, not twice the
  // halved value.
  a->EquipRows[1].attack = static_cast<int16_t>(SavedSecondPower / 2);
}
void RestoreSecondPower(int32_t actor, const ScriptStep&) {
  Unit(actor)->EquipRows[1].attack = static_cast<int16_t>(SavedSecondPower);
}
// An explosion at a random listed unit, drawn in this order: the unit, dy in -60..59, dx in -100..99. With
// nobody listed there is no unit to place it at, and nothing is drawn or shown.
void Explode(int32_t, const ScriptStep& s) {
  const int32_t n = BattleParams.TargetCount;
  if (n <= 0) return;
  const BattleUnit* u = Entry(BattleRand.Next() % n);
  // Separate statements fix the order of the draws; inside one call's arguments the order would be
  // unspecified.
  const int32_t dy = BattleRand.Next() % 120 - 60;
  const int32_t dx = BattleRand.Next() % 200 - 100;
  if (u) ScriptCalls.effect(s.name, u->PixelX + dx, u->PixelY + dy);
}

// Fits EndTechnique to the end-step signature, which also passes a target that is not needed here.
void EndStepOf(BattleUnit* attacker, BattleUnit*) { EndTechnique(attacker); }

// ---- effect sets ----

constexpr EffectSet Four(const char* stem1, const char* stem2, const char* stem3, const char* stem4,
                         std::array<int16_t, 4> dx, std::array<int16_t, 4> dy) {
  // Names and offsets share one order, up, right, down, left, the order in which a facing indexes
  // them.
  return {{stem1, stem2, stem3, stem4},
          {dx[0], dx[1], dx[2], dx[3]},
          {dy[0], dy[1], dy[2], dy[3]},
          FxChoice::kFour,
          FxPlace::kActor};
}
constexpr EffectSet One(const char* name, std::array<int16_t, 4> dx, std::array<int16_t, 4> dy) {
  // The name fills the four places, though with kOne only the first is read.
  return {{name, name, name, name},
          {dx[0], dx[1], dx[2], dx[3]},
          {dy[0], dy[1], dy[2], dy[3]},
          FxChoice::kOne,
          FxPlace::kActor};
}
constexpr EffectSet AtTarget(const char* name) {
  // The offsets stay zero and are not read, since an effect placed on the target ignores them.
  return {{name, name, name, name}, {}, {}, FxChoice::kOne, FxPlace::kTarget};
}

// The sets live at namespace scope because the steps store their addresses, and Replace recognises
// a set by its address, not its contents.
constexpr EffectSet kFxJin =
    Four("E1JIN_S1", "E1JIN_S2", "E1JIN_S3", "E1JIN_S4", {6, 13, -10, -14}, {-28, -10, -5, -7});
constexpr EffectSet kFxEms7Of2 =
    Four("EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4", {25, 18, -63, -65}, {-39, -19, -33, -31});
constexpr EffectSet kFxEms8Of2 =
    Four("EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4", {-2, 17, -18, -18}, {-32, -33, -29, -33});
constexpr EffectSet kFxEms7Of7 =
    Four("EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4", {33, 24, -24, -16}, {-52, -36, -34, -4});
constexpr EffectSet kFxEms8Of7 = Four("EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4", {14, 9, -4, -8}, {-41, -20, 2, -19});
constexpr EffectSet kFxJun = One("E3JUN_S", {0, 30, 6, -30}, {-40, -10, 0, -10});
constexpr EffectSet kFxSun =
    Four("E4SUN_S1", "E4SUN_S2", "E4SUN_S3", "E4SUN_S4", {15, 11, 0, -74}, {-16, -24, -12, -17});
constexpr EffectSet kFxEms8Of15 =
    Four("EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4", {19, 20, -32, -18}, {-18, -32, 0, -44});
constexpr EffectSet kFxWol = AtTarget("E4WOL_S");
constexpr EffectSet kFxWon = One("E6WON_S", {30, 30, 30, 30}, {15, 15, 15, 15});
constexpr EffectSet kFxZziOf18 =
    Four("E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4", {0, -22, 10, 22}, {0, -2, -66, -2});
constexpr EffectSet kFxZziOf21 =
    Four("E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4", {-1, -12, 3, 14}, {-10, -40, -37, -30});
constexpr EffectSet kFxBomb = One("E7BOMB_S", {}, {});
constexpr EffectSet kFxPun8 =
    Four("E8PUN_S1", "E8PUN_S2", "E8PUN_S3", "E8PUN_S4", {-49, 15, 50, -16}, {-19, -18, -22, -21});
constexpr EffectSet kFxChu8 =
    Four("E8CHU_S1", "E8CHU_S2", "E8CHU_S3", "E8CHU_S4", {-36, 0, 29, 13}, {-43, -43, -12, 0});
constexpr EffectSet kFxPun9 =
    Four("E9PUN_S1", "E9PUN_S2", "E9PUN_S3", "E9PUN_S4", {6, 0, -5, 0}, {-39, -19, -35, -19});
constexpr EffectSet kFxGun =
    Four("EGUNFI21", "EGUNFI22", "EGUNFI23", "EGUNFI24", {6, 62, -9, -62}, {-71, -40, 5, -40});

// The labels of the steps the enemy side replaces (the twins find the steps by them).
constexpr const char* kLock = "LockTargetOnCell";
constexpr const char* kCollect = "CollectEnemiesInRange";
constexpr const char* kDivide = "attack divided";
constexpr const char* kMultiBlow = "multi-hit blow";
constexpr const char* kNumber = "number";
constexpr const char* kGrown = "number grown";
constexpr const char* kSumHp = "hp of the sum, attack restored";
constexpr const char* kFinishFirst = "FinishTechniqueHit";
constexpr const char* kBlows = "blows";
constexpr const char* kDoubled = "doubled TechniqueHit";
constexpr const char* kHpFinish = "hp, FinishTechniqueHit";

// ---- table builders (all written on the party's side) ----

using P = PartySide;
using E = EnemySide;

template <class... S>
constexpr std::array<ScriptStep, sizeof...(S)> Seq(S... steps) {
  return {steps...};
}
template <size_t N, size_t M>
constexpr std::array<ScriptStep, N + M> Join(const std::array<ScriptStep, N>& a,
                                             const std::array<ScriptStep, M>& b) {
  // The result keeps the order of its parts and is not sorted by frame. Among steps due on the
  // same frame, the earlier part runs first.
  std::array<ScriptStep, N + M> out{};
  for (size_t i = 0; i < N; ++i) out[i] = a[i];
  for (size_t i = 0; i < M; ++i) out[N + i] = b[i];
  return out;
}
template <size_t N, size_t M, class... More>
constexpr auto Join(const std::array<ScriptStep, N>& a, const std::array<ScriptStep, M>& b, const More&... more) {
  // Joins the first two and repeats with the rest, so the order of the arguments is the order of
  // the table.
  return Join(Join(a, b), more...);
}
template <class... F>
constexpr std::array<int16_t, sizeof...(F)> Frames(F... frames) {
  return {static_cast<int16_t>(frames)...};
}
// One step at each frame.
template <size_t N>
constexpr std::array<ScriptStep, N> At(const std::array<int16_t, N>& frames, ScriptStep step) {
  std::array<ScriptStep, N> out{};
  for (size_t i = 0; i < N; ++i) {
    // The step serves as a pattern: the frame it was built with, 0 in the tables below, is
    // overwritten.
    out[i] = step;
    out[i].frame = frames[i];
  }
  return out;
}

constexpr ScriptStep Lock = Call(1, kLock, LockCell);
constexpr ScriptStep Collect = Call(1, kCollect, CollectEnemies);
constexpr ScriptStep Blows(int16_t frame, int16_t delay, int16_t power = 100) {
  // The step's value carries the power and its arg the delay of the number, as StrikeEach expects.
  return Call(frame, kBlows, StrikeEach<P, false>, power, delay);
}
constexpr ScriptStep DoubledHits(int16_t frame, int16_t delay) {
  // The power is left at 0 because a doubled hit takes its power from the technique record
  // instead.
  return Call(frame, kDoubled, StrikeEach<P, true>, 0, delay);
}
constexpr ScriptStep FacingTwoPose(int16_t frame, const char* pose, int16_t mode = kOnce) {
  return Call(frame, "pose facing 2", PoseDown, mode, 0, pose);
}
constexpr ScriptStep Explosion(int16_t frame, const char* name) {
  return Call(frame, "explosion", Explode, 0, 0, name);
}
// The end frame: each kept damage applied and finished, then the end step.
constexpr std::array<ScriptStep, 2> Close(int16_t end) {
  // Damage must come first: the end step changes the phase, and RunSteps then drops whatever is
  // left of the frame.
  return Seq(Call(end, kHpFinish, HpAndFinishEach<P>), End(end));
}

// The multi-hit timeline: the attack divided at 1, the pose at 15, the blows (the sum growing in one number),
// HP at 56, the end from 71.
template <size_t X, size_t B, size_t G>
constexpr auto MultiHit(const char* pose, int16_t divisor, const std::array<ScriptStep, X>& effects,
                        const std::array<int16_t, B>& blows, int16_t power, int16_t numberAt,
                        const std::array<int16_t, G>& grows, int16_t age) {
  // HP is taken at 56, before the finishing step at 71 reads it to tell standing from fallen. Each
  // table below gives a divisor equal to its number of blows, as 8 for eight in kT0, so the attack
  // is shared out among them.
  return Join(Seq(Lock, Call(1, kDivide, StartMultiHit<P>, divisor), Pose(15, pose)), effects,
              At(blows, Call(0, kMultiBlow, MultiBlow<P>, power)), Seq(Call(numberAt, kNumber, FirstNumber<P>)),
              At(grows, Call(0, kGrown, GrowNumber<P>, age)),
              Seq(Call(56, kSumHp, MultiHitHp<P>), Call(71, kFinishFirst, FinishFirst<P>), EndFrom(71)));
}
// The random blows of techniques 2 and 7.
constexpr auto RandomBlows(const char* pose, const EffectSet& first, const EffectSet& second) {
  // Four targets are drawn at frame 1, and the blows at 20, 26, 32 and 38 take list positions 0 to
  // 3, each three frames after its slash effect. HP is left alone until 70.
  return Join(Seq(Call(1, "PickRandomEnemyTargets", PickEnemies, 4), Pose(15, pose), Effect(17, first),
                  Effect(23, second), Effect(29, first), Effect(35, second)),
              Seq(Call(20, "random blow", RandomBlow<P>, 0, 0, "E1JIL_S"),
                  Call(26, "random blow", RandomBlow<P>, 1, 0, "E1JIL_S"),
                  Call(32, "random blow", RandomBlow<P>, 2, 0, "E1JIL_S"),
                  Call(38, "random blow", RandomBlow<P>, 3, 0, "E1JIL_S")),
              Close(70));
}
// An area technique with a movie at 30 and its pose at 15 for facing 2.
constexpr auto AreaMovie(const char* pose, const char* movie, int16_t delay, int16_t end) {
  return Join(Seq(Collect, FacingTwoPose(15, pose), Movie(30, movie), Blows(45, delay)), Close(end));
}
// The enemies' movie template: no pose of its own, the movie at 15, the blows at 20, the end delay + 60.
constexpr auto MovieTemplate(const char* movie, int16_t delay) {
  // A delay of 160 puts the end at frame 220. The sum is an int, so it is cast back to the frame
  // type.
  return Join(Seq(Collect, Movie(15, movie), Blows(20, delay)), Close(static_cast<int16_t>(delay + 60)));
}

// ---- the party's techniques ----

constexpr auto kT0 = MultiHit("真攻守ライン", 8, Seq(Effect(30, kFxJin)), Frames(25, 28, 31, 34, 37, 40, 43, 46),
                              75, 27, Frames(29, 33, 36, 39, 42, 45, 48), 5);
constexpr auto kT2 = RandomBlows("疾風馬影斬", kFxEms7Of2, kFxEms8Of2);
constexpr auto kT5 = MultiHit("真攻守ライン", 6, Seq(Effect(30, kFxJin)), Frames(25, 29, 33, 37, 41, 45), 75, 27,
                              Frames(31, 35, 39, 43, 47), 4);
constexpr auto kT7 = RandomBlows("疾風馬影斬", kFxEms7Of7, kFxEms8Of7);
constexpr auto kT10 = Join(Seq(Collect, Pose(15, "雷撃斬"), Effect(19, kFxJun), Blows(20, 50)), Close(100));
constexpr auto kT11 = Join(Seq(Lock, Pose(15, "落日刀"), Movie(30, "E3NAK_S"), Blows(45, 50)), Close(130));
constexpr auto kT12 =
    Join(Seq(Lock, Pose(15, "雷電爆裂剣"), Movie(30, "E3NOI_S"), DoubledHits(45, 80)), Close(160));
// The turn stands before the pose on frame 15, because the pose is searched for and set in the
// facing the user then has.
constexpr auto kT13 =
    Join(Seq(Collect, Call(15, "facing 2", TurnDown), Call(15, "pose or 弱攻撃", PoseOrWeak, 0, 0, "塵霧天地"),
             Movie(30, "E3JIN_S"), Blows(45, 120)),
         Close(200));
constexpr auto kT14 =
    MultiHit("旋風熱斬", 10, Seq(Effect(16, kFxSun)), Frames(19, 22, 25, 28, 31, 34, 37, 40, 43, 46), 75, 21,
             Frames(24, 29, 30, 33, 36, 39, 42, 45, 48), 5);
constexpr auto kT15 =
    Join(Seq(Lock, Pose(15, "月影印"), Effect(19, kFxEms8Of15), Effect(25, kFxWol), Blows(25, 20)), Close(75));
// The pose loops from 15 and is stopped at 75, ahead of the end at 100. The party's techniques 17
// and 20 both run this table.
constexpr auto kT17 = Join(Seq(Collect, FacingTwoPose(15, "円円殺法", kLoop), Effect(16, kFxWon), Blows(20, 50),
                               Call(75, "pose stopped", StopPose)),
                           Close(100));
constexpr auto kT18 = MultiHit("天人影極", 5, At(Frames(16, 21, 26, 31, 36), Effect(0, kFxZziOf18)),
                               Frames(19, 27, 33, 39, 45), 75, 23, Frames(29, 35, 41, 47), 5);
// Differs from kT18 only in the effect set.
constexpr auto kT21 = MultiHit("天人影極", 5, At(Frames(16, 21, 26, 31, 36), Effect(0, kFxZziOf21)),
                               Frames(19, 27, 33, 39, 45), 75, 23, Frames(29, 35, 41, 47), 5);
// Order matters twice. At frame 1 the units are collected before the counter is changed by their
// number. At 200 the power is restored before the end step, because nothing after that step would
// run and the second row would stay halved.
constexpr auto kT24 =
    Join(Seq(Collect, Call(1, "ammunition and power", LoadSupportFire), Pose(15, "支援射撃"), Effect(20, kFxBomb)),
         At(Frames(50, 70, 90, 110, 130), Explosion(0, "EEXPO3")),
         At(Frames(60, 75, 91, 105, 120), Explosion(0, "EEXPO1")),
         Seq(Blows(55, 105), Call(200, kHpFinish, HpAndFinishEach<P>),
             Call(200, "power restored", RestoreSecondPower), End(200)));
constexpr auto kT32 = AreaMovie("アシュラ", "E0ASU_S", 60, 120);
constexpr auto kT33 = AreaMovie("真アシュラ", "E0JIN_S", 120, 200);
constexpr auto kT34 = AreaMovie("弱攻撃", "E0CHU_S", 60, 140);
constexpr auto kT35 = AreaMovie("弱攻撃", "E0MET_S", 120, 200);
constexpr auto kT36 = AreaMovie("弱攻撃", "E0STA_S", 80, 160);

// ---- the enemies' own, written as the party would have them ----

constexpr auto Single(const char* pose, int16_t fxFrame, const EffectSet& fx) {
  // Only the pose, the effect and its frame vary; the doubled hit at 45 and the end at 100 are
  // common to the three that use it.
  return Join(Seq(Lock, Pose(15, pose), Effect(fxFrame, fx), DoubledHits(45, 30)), Close(100));
}
constexpr auto kOwn26 = Single("風月斬", 22, kFxPun8);
constexpr auto kOwn27 = Single("千波万人撃", 30, kFxChu8);
constexpr auto kOwn28 = Single("風児熱攻斬", 22, kFxPun9);
// The lasting turn comes first on frame 15, so the pose after it is set facing down.
constexpr auto kOwn29 =
    Join(Seq(Collect, Call(15, "facing 2", TurnDown), Pose(15, "落花無魂剣"), Movie(50, "E9NAK_S"), Blows(55, 60)),
         Close(160));
constexpr auto kOwn37 = MultiHit("強攻撃", 3, At(Frames(21, 29, 37), Effect(0, kFxGun)), Frames(25, 33, 41), 100,
                                 27, Frames(35, 43), 5);
constexpr auto kOwn41 = MovieTemplate("EBSPC50", 160);
constexpr auto kOwn44 = MovieTemplate("EBSPC53", 130);
constexpr auto kOwn47 = MovieTemplate("EBSPC56", 110);
constexpr auto kOwn49 = MovieTemplate("EBSPC58", 100);
constexpr auto kOwn50 = MovieTemplate("EBSPC59", 30);
constexpr auto kOwn53 = MovieTemplate("EBSPC62", 140);
constexpr auto kOwn54 = MovieTemplate("EBSPC63", 140);
constexpr auto kOwn55 = MovieTemplate("EBSPC64", 140);

// ---- the replacement that turns a party timeline into the enemy's ----

struct SideTwin {
  const char* party;  // the party step's label
  StepCall enemy;
  const char* enemyLabel;  // null: the party's
};
// A label without a row, such as a pose or an explosion, keeps its routine on both sides. The
// steps for random blows and support fire have none either, and no twin is built from kT2, kT7 or
// kT24; a new step that depends on the side needs a row here.
constexpr SideTwin kSideTwins[] = {
    {kLock, LockUnit, "LockOnTargetUnit"},
    {kCollect, CollectParty, "CollectPartyInRange"},
    {kDivide, StartMultiHit<E>, nullptr},
    {kMultiBlow, MultiBlow<E>, nullptr},
    {kNumber, FirstNumber<E>, nullptr},
    {kGrown, GrowNumber<E>, nullptr},
    {kSumHp, MultiHitHp<E>, nullptr},
    {kFinishFirst, FinishFirst<E>, "FinishEnemyTechniqueHit"},
    {kBlows, StrikeEach<E, false>, nullptr},
    {kDoubled, StrikeEach<E, true>, nullptr},
    {kHpFinish, HpAndFinishEach<E>, "hp, FinishEnemyTechniqueHit"},
};

// What else differs in a twin, matched on the party's steps: a pose name, a routine (and its label), the power
// of the multi-hit blows, an effect set.
struct Difference {
  const char* pose = nullptr;
  const char* newPose = nullptr;
  const char* call = nullptr;  // the step's label
  StepCall newCall = nullptr;
  const char* newLabel = nullptr;
  int16_t newPower = 0;
  const EffectSet* effect = nullptr;
  const EffectSet* newEffect = nullptr;
};
// Written out so that it can run at compile time; a null matches only another null.
constexpr bool Same(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

template <size_t N, size_t D>
constexpr std::array<ScriptStep, N> Replace(const std::array<ScriptStep, N>& party,
                                            const std::array<Difference, D>& differences) {
  std::array<ScriptStep, N> out = party;
  for (ScriptStep& s : out) {
    for (const Difference& d : differences) {
      if (d.pose && s.kind == StepKind::kPose && Same(s.name, d.pose)) s.name = d.newPose;
      if (d.call && s.kind == StepKind::kCall && Same(s.label, d.call)) {
        // The routine, label and value change together, while arg stays, so a doubled blow keeps
        // the number delay of the step it replaces.
        if (d.newLabel) s.call = d.newCall, s.label = d.newLabel, s.value = d.newPower;
        // With a power alone the routine stays, and only the strength of the blow changes.
        if (!d.newLabel && d.newPower) s.value = d.newPower;
      }
      if (d.effect && s.effect == d.effect) s.effect = d.newEffect;
    }
    if (s.kind != StepKind::kCall) continue;
    // Runs after the differences and looks at the label as it now stands. A blow turned into a
    // doubled one is thus found under its new label and given the enemy's doubled routine; the
    // other order would leave the party's routine in place.
    for (const SideTwin& t : kSideTwins) {
      if (!Same(s.label, t.party)) continue;
      s.call = t.enemy;
      if (t.enemyLabel) s.label = t.enemyLabel;
      // Stops at the first match, so a label that has just been renamed is not compared again.
      break;
    }
  }
  return out;
}
// With no differences given, only the exchange of sides takes place.
template <size_t N, class... D>
constexpr std::array<ScriptStep, N> Twin(const std::array<ScriptStep, N>& party, D... differences) {
  return Replace(party, std::array<Difference, sizeof...(D)>{differences...});
}

constexpr Difference PoseNamed(const char* pose, const char* newPose) {
  Difference d;
  d.pose = pose;
  d.newPose = newPose;
  return d;
}
constexpr Difference MultiHitPower(int16_t power) {
  Difference d;
  // No new label is set, so Replace changes just the power of the matching steps.
  d.call = kMultiBlow;
  d.newPower = power;
  return d;
}
constexpr Difference DoubledBlows() {
  Difference d;
  d.call = kBlows;
  // Names the party's version on purpose: the side exchange that follows replaces it by the new
  // label.
  d.newCall = StrikeEach<P, true>;
  d.newLabel = kDoubled;
  return d;
}
constexpr Difference EffectOf(const EffectSet& from, const EffectSet& to) {
  Difference d;
  // Must be the very set the party's table points to; an equal copy would not match.
  d.effect = &from;
  d.newEffect = &to;
  return d;
}

constexpr auto kE10 = Twin(kT10, PoseNamed("雷撃斬", "雷電斬"));
constexpr auto kE11 = Twin(kT11, DoubledBlows());
// The timing and strength stay the party's here; only the routines in kSideTwins change.
constexpr auto kE12 = Twin(kT12);
constexpr auto kE13 = Twin(kT13);
constexpr auto kE14 = Twin(kT14, MultiHitPower(100));
constexpr auto kE15 = Twin(kT15);
constexpr auto kE20 = Twin(kT17);
// Uses the effect offsets of technique 18 and raises the blow power from 75 to 100.
constexpr auto kE21 = Twin(kT21, MultiHitPower(100), EffectOf(kFxZziOf21, kFxZziOf18));
constexpr auto kE26 = Twin(kOwn26);
constexpr auto kE27 = Twin(kOwn27);
constexpr auto kE28 = Twin(kOwn28);
constexpr auto kE29 = Twin(kOwn29);
constexpr auto kE37 = Twin(kOwn37);
constexpr auto kE41 = Twin(kOwn41), kE44 = Twin(kOwn44), kE47 = Twin(kOwn47), kE49 = Twin(kOwn49);
constexpr auto kE50 = Twin(kOwn50), kE53 = Twin(kOwn53), kE54 = Twin(kOwn54), kE55 = Twin(kOwn55);

// ---- the dispatch ----

template <size_t N>
constexpr Timeline Line(const std::array<ScriptStep, N>& steps) {
  // Stores a pointer into the array, which is valid because the tables are constants that last for
  // the whole run. Without a hold the steps run in whatever phase the caller is in.
  return {steps.data(), static_cast<int32_t>(N), false, nullptr, 0};
}
struct TechniqueRow {
  int32_t id;
  Timeline timeline;
};
// clang-format off
constexpr TechniqueRow kPartyTechniques[] = {
    {0, Line(kT0)}, {2, Line(kT2)}, {5, Line(kT5)}, {7, Line(kT7)}, {10, Line(kT10)}, {11, Line(kT11)},
    {12, Line(kT12)}, {13, Line(kT13)}, {14, Line(kT14)}, {15, Line(kT15)}, {17, Line(kT17)}, {18, Line(kT18)},
    {20, Line(kT17)}, {21, Line(kT21)}, {24, Line(kT24)}, {32, Line(kT32)}, {33, Line(kT33)}, {34, Line(kT34)},
    {35, Line(kT35)}, {36, Line(kT36)},
};
// Neighbouring ids share a table, as 41 to 43 do. These are the same ids that
// ChooseEnemyTechniqueTarget can choose a target for, so the two must be extended together.
constexpr TechniqueRow kEnemyTechniques[] = {
    {10, Line(kE10)}, {11, Line(kE11)}, {12, Line(kE12)}, {13, Line(kE13)}, {14, Line(kE14)}, {15, Line(kE15)},
    {20, Line(kE20)}, {21, Line(kE21)}, {26, Line(kE26)}, {27, Line(kE27)}, {28, Line(kE28)}, {29, Line(kE29)},
    {37, Line(kE37)},
    {41, Line(kE41)}, {42, Line(kE41)}, {43, Line(kE41)}, {44, Line(kE44)}, {45, Line(kE44)}, {46, Line(kE44)},
    {47, Line(kE47)}, {48, Line(kE47)}, {49, Line(kE49)}, {50, Line(kE50)}, {51, Line(kE50)}, {52, Line(kE50)},
    {53, Line(kE53)}, {54, Line(kE54)}, {55, Line(kE55)},
};
// clang-format on

template <size_t N>
const Timeline* Find(const TechniqueRow (&rows)[N], int32_t id) {
  for (const TechniqueRow& r : rows) {
    // An unknown id gives null, which RunTechnique turns into an immediate end.
    if (r.id == id) return &r.timeline;
  }
  return nullptr;
}

// One frame of the technique of either side: the opening, then its timeline; none: the end at once.
void RunTechnique(int32_t unit, const Timeline* timeline) {
  BattleUnit* a = Unit(unit);
  if (!a) return;
  // Ending at once keeps an id without a table from holding the battle in the action phase.
  if (!timeline) {
    EndTechnique(a);
    return;
  }
  // The opening runs first, so on a frame they share, the table's own steps come after its sound,
  // pose and flash.
  StartTechnique(unit);
  RunTimeline(*timeline, unit, EndStepOf);
}

void Rest(BattleUnit* u) { SetPose(u, kWaiting, kLoop); }

}  // namespace

const Timeline* FindPartyTechnique(int32_t id) { return Find(kPartyTechniques, id); }
const Timeline* FindEnemyTechnique(int32_t id) { return Find(kEnemyTechniques, id); }

void RunPartyTechnique(int32_t unit) { RunTechnique(unit, FindPartyTechnique(Technique().family)); }

void RunEnemyTechnique(int32_t unit) {
  RunTechnique(unit, FindEnemyTechnique(Technique().family));
  BattleUnit* a = Unit(unit);
  // Only the frame on which the end step has set the phase to done moves the attack pattern on.
  if (!a || BattleParams.ActionPhase != kPhaseDone) return;
  // With a length of 3, position 2 is followed by 0.
  if (++a->PatternPos >= a->PatternLength) a->PatternPos = 0;
}

void StartTechnique(int32_t unit) {
  BattleUnit* a = Unit(unit);
  if (!a) return;
  const int32_t frame = BattleParams.ActionFrame;
  if (frame == 1) {
    ScriptCalls.sound("BANAGURD");
    // A user without the opening animation in its current facing takes the basic waiting pose
    // instead.
    ScriptCalls.pose(a, HasUnitAnimation(a, "発動", a->Facing) ? "発動" : "基本待機", kOnce);
  }
  // The range test guards the table of six. From frame 6 on the level is left as it is, at the 0
  // written on frame 5.
  if (frame >= 0 && frame < 6) BattleParams.FlashLevel = TechniqueFlashLevels[frame];
}

void ComputeTechniqueHit(BattleUnit* a, BattleUnit* t, const AttackRecord& technique, RandSource rand,
                         HitResultRecord* result) {
  // Double is left alone, because the caller sets it beforehand as an input.
  result->Guard = 0;
  result->Spare = 0;
  result->Damage = 0;
  const bool partyAttacker = IsPartyUnit(*a);
  const WeaponRecord& first = a->EquipRows[0];
  // A party user whose first counter is 0 does no damage, and no random number is drawn.
  if (partyAttacker && UseCounter(*a, 0) == 0) return;

  const int32_t B = a->Sheet.str / 10 + technique.power;
  // With strength 125 and a technique power of 20, B is 12 + 20 = 32; a weapon attack of 40 makes
  // the base 1280. A weapon attack of 0 leaves B itself instead of wiping out the damage.
  int32_t base = first.attack != 0 ? B * first.attack : B;
  const bool gun = first.id[0] == '2';
  if (gun) {
    if (partyAttacker && UseCounter(*a, 1) == 0) return;
    // Replaces the base worked out from the first row, since this kind of weapon takes its power
    // from the second.
    base = B * a->EquipRows[1].attack;
    if (partyAttacker) {
      // One is used for each unit struck, and only by the party; the row is dropped once the
      // counter is used up.
      SetUseCounter(a, 1, UseCounter(*a, 1) - 1);
      if (UseCounter(*a, 1) <= 0) DropSecondEquipment(a);
    }
  }
  const int32_t gauge = a->Sheet.gauge < 100 ? a->Sheet.gauge : 100;
  // A gauge of 0 multiplies the base by 100, 30 by 130, and 100 or more by 200.
  int32_t dmg = (gauge + 100) * base;

  // The guard roll. An accuracy of 0 gives no ratio to roll against: no guard, and no draw.
  int32_t evasion = (BlowAgility(*t) / 10 + t->EquipRows[0].guardBonus) * 1000;
  if (t->Guarding == 1) evasion *= 2;
  const int32_t accuracy = BlowAgility(*a) / 10 + technique.hitBonus + first.hitBonus;
  if (accuracy != 0) {
    const int32_t ratio = evasion / accuracy;
    // An evasion sum of 8 against an accuracy of 40 gives 8000 / 40 = 200, so draws 0 to 199
    // guard; a guarding target has 400. From 1000 up the guard is certain and nothing is drawn.
    result->Guard = ratio >= 1000 || rand.Next() % 1000 < ratio ? 1 : 0;
  }
  if (result->Double) dmg *= 2;

  // As a physical blow from here on, but a guard that breaks the target's equipment shows no mark.
  ScaleBlowByDefence(a, t, dmg, gun ? a->EquipRows[1] : first, false, rand, result);
}

void TechniqueHit(BattleUnit* attacker, BattleUnit* target) {
  ComputeTechniqueHit(attacker, target, Technique(), BattleRand, &HitResult);
}

void PlayTechniqueHitReaction(BattleUnit* user, BattleUnit* target) {
  const int32_t f = PathFirstFacing(target->CellX, target->CellY, user->CellX, user->CellY);
  // The target turns first because its reaction pose is looked up in the new facing. When the path
  // gives no direction, it stays as it was.
  if (f != kNoFacing) target->Facing = f;
  if (HitResult.Guard) {
    ScriptCalls.sound("BANAGAR2");
    // A guarding unit without a guard animation falls through and reacts according to the damage.
    if (HasUnitAnimation(target, "防御", target->Facing)) {
      SetPose(target, "防御", kOnce);
      return;
    }
  }
  if (HitResult.Damage == 0) {
    SetPose(target, kWaiting, kLoop);
  } else {
    SetPose(target, "ダメージ", kOnce);
  }
}

namespace {
// A struck unit still standing goes back to waiting; a fallen one raises the user's gauge and is knocked out by
// its side's routine.
void FinishHit(BattleUnit* user, int32_t target, void (*knockOut)(int32_t)) {
  BattleUnit* t = Unit(target);
  if (!t) return;
  // HP must already have been reduced, since this is what tells a standing unit from a fallen one.
  if (t->Sheet.hp != 0) {
    Rest(t);
    return;
  }
  // A gauge already at the limit or above gains nothing from the knock-out.
  if (user->Sheet.gauge < kGaugeForKnockOutLimit) user->Sheet.gauge += kGaugeForKnockOut;
  knockOut(target);
}
}  // namespace

void FinishTechniqueHit(BattleUnit* user, int32_t target) { FinishHit(user, target, RemoveDefeatedEnemy); }

void FinishEnemyTechniqueHit(BattleUnit* user, int32_t target) { FinishHit(user, target, KnockOutPartyUnit); }

void EndTechnique(BattleUnit* user) {
  // A user with no HP left is not put back into the waiting pose.
  if (user->Sheet.hp != 0) Rest(user);
  BattleParams.ActionFrame = 0;
  // This change of phase makes RunSteps stop and tells RunEnemyTechnique to advance the pattern.
  BattleParams.ActionPhase = kPhaseDone;
  // Read from the loaded record, which therefore has to stay loaded until the technique ends.
  user->RecoveryDelay = Technique().recoveryDelay;
}
void EndEnemyTechnique(BattleUnit* user) { EndTechnique(user); }

void CollectEnemiesInRange(int32_t unit) {
  // Replaces the old list entirely; with nobody in range the count becomes 0 and the later
  // striking steps do nothing.
  BattleParams.TargetCount = UnitsInRange(unit, IsEnemyIndex, BattleParams.TargetList, kTargetListSize);
}
void CollectPartyInRange(int32_t unit) {
  BattleParams.TargetCount = UnitsInRange(unit, IsPartyIndex, BattleParams.TargetList, kTargetListSize);
}

void PickRandomEnemyTargets(int32_t unit, int32_t n) {
  int32_t candidates[kTechniqueCandidates];
  const int32_t c = UnitsInRange(unit, IsEnemyIndex, candidates, kTechniqueCandidates);
  BattleParams.TargetCount = 0;
  // Without candidates there is no draw, and the remainder by zero below is avoided.
  if (c == 0) return;
  if (n > kTargetListSize) n = kTargetListSize;
  // Units are drawn with repetition: with two candidates, draws of 5, 8, 3 and 4 give positions 1,
  // 0, 1, 0, and a lone candidate is struck n times.
  for (int32_t k = 0; k < n; ++k)
    BattleParams.TargetList[BattleParams.TargetCount++] = candidates[BattleRand.Next() % c];
}

void LockOnTargetUnit(int32_t unit) {
  BattleUnit* a = Unit(unit);
  if (!a) return;
  for (int32_t k = 0; k < BattleParams.UnitCount; ++k) {
    const BattleUnit& u = BattleParams.Units[k];
    // A unit out of play is passed over even if it still carries these coordinates, so a petrified
    // one is not locked on.
    if (!UnitInUse(u) || u.UnitState != kUnitActive || u.CellX != a->TargetCellX || u.CellY != a->TargetCellY) {
      continue;
    }
    // The actor's Target and the list of one are set together, so steps that use ScriptTarget and
    // steps that use the list strike the same unit.
    a->Target = k;
    BattleParams.CurrentTarget = k;
    BattleParams.TargetList[0] = k;
    BattleParams.TargetCount = 1;
    TargetListPosition = 0;
    FaceTargetCell(unit);
    return;
  }
  // Nobody there: no stale list to strike.
  BattleParams.TargetCount = 0;
}

void FaceTargetCell(int32_t unit) {
  BattleUnit* a = Unit(unit);
  if (!a) return;
  // The later tests win, so a vertical difference beats a horizontal one: from (5,5) to (7,4) the
  // unit first turns right and then up. On its own cell the facing stays.
  if (a->TargetCellX > a->CellX) a->Facing = 1;
  if (a->TargetCellX < a->CellX) a->Facing = 3;
  if (a->TargetCellY > a->CellY) a->Facing = 2;
  if (a->TargetCellY < a->CellY) a->Facing = 0;
}
