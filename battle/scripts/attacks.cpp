// The attack scripts of both sides, as timelines of steps (battle/scripts/steps.h).
#include "battle/scripts/attacks.h"

#include <array>

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/loop.h"
#include "battle/state.h"
#include "battle/units.h"

namespace {

// Chooses the timeline of steps for an attack and hands it to RunTimeline together with the
// function that ends the action. Party attacks are looked up by unit kind and attack slot, enemy
// attacks by kind and the row of the loaded attack; the tables point to constant timelines, which
// in turn point to constant step arrays. An enemy attack can first wait in a hold phase, which the
// timeline's hold flag announces. Both end functions put the fighters back at rest, deal with a
// target at 0 HP and set the phase to done. AttackSlot, LoadedAttacks and the phase and frame in
// BattleParams are the shared state, so the slot must be set before a lookup and kept until the
// end.
constexpr int16_t kLoop = 1;
// Serves two purposes: the wildcard in the enemy table, and the row CurrentAttackRow reports when
// no slot is valid. Such a row fits only the wildcard entries, since the ranges in the table hold
// no negative numbers.
constexpr int32_t kAnyRow = -1;

constexpr const char* kWeak = "弱攻撃";
constexpr const char* kStrong = "強攻撃";
constexpr const char* kWaiting = "防御待機";

constexpr EffectSet Four(const char* up, const char* right, const char* down, const char* left,
                         std::array<int16_t, 4> dx, std::array<int16_t, 4> dy, FxPlace place = FxPlace::kActor) {
  // Names and offsets are both indexed by facing, in the order 0 up, 1 right, 2 down, 3 left.
  return {
      {up, right, down, left}, {dx[0], dx[1], dx[2], dx[3]}, {dy[0], dy[1], dy[2], dy[3]}, FxChoice::kFour, place};
}
constexpr EffectSet AtTarget(const char* name) {
  // One name for all facings and zero offsets, so the effect sits on the target's own point.
  return {{name, name, name, name}, {}, {}, FxChoice::kOne, FxPlace::kTarget};
}
// Two names, one for the facings up and right, one for down and left.
constexpr EffectSet Halves(const char* upRight, const char* downLeft, std::array<int16_t, 4> dx = {},
                           std::array<int16_t, 4> dy = {}, FxPlace place = FxPlace::kTarget) {
  // Only the first two names are filled, which is why the choice must be kTwo; the offsets still
  // have one entry for each of the four facings.
  return {{upRight, downLeft, nullptr, nullptr},
          {dx[0], dx[1], dx[2], dx[3]},
          {dy[0], dy[1], dy[2], dy[3]},
          FxChoice::kTwo,
          place};
}
constexpr EffectSet One(const char* name, std::array<int16_t, 4> dx, std::array<int16_t, 4> dy) {
  // The picture is the same for every facing, but its offset still follows the facing.
  return {{name, name, name, name},
          {dx[0], dx[1], dx[2], dx[3]},
          {dy[0], dy[1], dy[2], dy[3]},
          FxChoice::kOne,
          FxPlace::kActor};
}

// ---- the party's effects ----

constexpr EffectSet kFxA1a =
    Four("EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4", {24, 18, -63, -65}, {-39, -19, -33, -31});
// Read by column: an attacker facing right, index 1, shows "EMS8_2" at offset 17, -33.
constexpr EffectSet kFxA1b = Four("EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4", {-2, 17, -18, -18}, {-32, -33, 29, -33});
constexpr EffectSet kFxA2 = Four("EMS1_1", "EMS1_2", "EMS1_3", "EMS1_4", {-24, 5, -34, -5}, {-38, -48, -30, -49});
constexpr EffectSet kFxA3 =
    Four("E1TAN_S1", "E1TAN_S2", "E1TAN_S3", "E1TAN_S4", {0, 16, -10, -17}, {-15, -14, -26, -13});
constexpr EffectSet kFxB1 =
    Four("EGUNFI11", "EGUNFI12", "EGUNFI13", "EGUNFI14", {-5, 44, 2, -36}, {-61, -37, -10, -37});
constexpr EffectSet kFxB2 =
    Four("EGUNFI21", "EGUNFI22", "EGUNFI23", "EGUNFI24", {-5, 44, 2, -36}, {-61, -37, -10, -37});
constexpr EffectSet kFxC1 = Four("EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4", {7, -4, 4, 3}, {-44, -21, -23, -19});
constexpr EffectSet kFxD1 = Four("EMS8_1", "EMS8_2", "EMS8_3", "EMS8_4", {9, 47, -10, -48}, {-17, -7, 14, -7});
constexpr EffectSet kFxD2 = Four("EMS9_1", "EMS9_2", "EMS9_3", "EMS9_4", {-22, 17, -21, 15}, {-12, -33, -24, -33});
constexpr EffectSet kFxD3 =
    Four("E3SAL_S1", "E3SAL_S2", "E3SAL_S3", "E3SAL_S4", {10, 47, -22, -46}, {-26, -40, -28, -60});
constexpr EffectSet kFxE1 =
    Four("EGUNFI11", "EGUNFI12", "EGUNFI13", "EGUNFI14", {-4, 36, 0, -38}, {-58, -36, -9, -35});
constexpr EffectSet kFxF1 =
    Four("E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4", {0, -22, 10, 22}, {0, -2, -66, -2});
// Only the upward facing is shifted, by 7, -76; the other three draw at the actor's point itself.
constexpr EffectSet kFxF2 = Four("EMS2_1", "EMS2_2", "EMS2_3", "EMS2_4", {7, 0, 0, 0}, {-76, 0, 0, 0});
constexpr EffectSet kFxF3 =
    Four("E5TOO_S1", "E5TOO_S2", "E5TOO_S3", "E5TOO_S4", {18, -10, -7, 16}, {-35, -47, -22, -52});
constexpr EffectSet kFxG1 =
    Four("E6ZZI_S1", "E6ZZI_S2", "E6ZZI_S3", "E6ZZI_S4", {-1, -12, 3, 14}, {-10, -40, -37, -30});
constexpr EffectSet kFxG2 = Four("EMS7_1", "EMS7_2", "EMS7_3", "EMS7_4", {22, 23, -18, -23}, {-50, -15, 17, -16});
constexpr EffectSet kFxH1 = Four("EMS8_1", "EMS7_2", "EMS7_3", "EMS7_4", {14, 9, -4, -8}, {-41, -20, 2, -19});
constexpr EffectSet kFxH2 = Four("EMS5_1", "EMS5_2", "EMS5_3", "EMS5_4", {19, 58, -4, -45}, {-70, -35, 33, -37});
constexpr EffectSet kFxH3 =
    Four("E1TAN_S1", "E1TAN_S2", "E1TAN_S3", "E1TAN_S4", {6, 7, 11, 10}, {-23, -20, -16, -22});
constexpr EffectSet kFxI1 = Four("EMS4_1", "EMS4_2", "EMS4_3", "EMS4_4", {26, 36, -23, -36}, {-42, -24, 2, -24});
constexpr EffectSet kFxI2 =
    Four("EMUSKE11", "EMUSKE12", "EMUSKE13", "EMUSKE14", {14, 70, -13, -67}, {-84, -39, 36, -39});
constexpr EffectSet kFxJ1 = Four("EMS1_1", "EMS1_2", "EMS1_3", "EMS1_4", {-17, -6, -28, 6}, {-45, -48, -37, -49});
constexpr EffectSet kFxC2 = AtTarget("E4MUL_S");
// kFxC3a, kFxC3b and kFxC3c are three stages of one attack, which kC3 starts ten frames apart.
constexpr EffectSet kFxC3a = Halves("E4JJ_S11", "E4JJ_S21");
constexpr EffectSet kFxC3b = Halves("E4JJ_S12", "E4JJ_S22");
constexpr EffectSet kFxC3c = Halves("E4JJ_S13", "E4JJ_S23");
// Has a picture for each facing like the actor's effects, but is placed at the target without an
// offset.
constexpr EffectSet kFxG3 = Four("E6NAG_E1", "E6NAG_E2", "E6NAG_E3", "E6NAG_E4", {}, {}, FxPlace::kTarget);

// ---- the party's timelines ----

// The common shape: the pose at 1, one effect, the blow, the number, the end from its frame on.
constexpr std::array<ScriptStep, 5> Strike(const char* pose, int16_t fxFrame, const EffectSet& fx, int16_t hit,
                                           int16_t hp, int16_t end) {
  // The arguments are frame numbers and should not decrease from left to right, so that the steps
  // stand in frame order. kB1, for example, poses at 1, shows its effect at 10, strikes at 15,
  // shows the number at 21 and ends from 31.
  return {Pose(1, pose), Effect(fxFrame, fx), Blow(hit), Hp(hp), EndFrom(end)};
}

constexpr ScriptStep kPlain[] = {Pose(1, kWeak), Blow(16), Hp(26), EndFrom(41)};
// Two effects do not fit the shape of Strike: the first comes one frame before the blow, the
// second one frame before the number.
constexpr ScriptStep kA1[] = {Pose(1, kWeak), Effect(10, kFxA1a), Blow(11), Effect(20, kFxA1b),
                              Hp(21),         EndFrom(41)};
constexpr auto kA2 = Strike(kStrong, 10, kFxA2, 11, 21, 41);
constexpr auto kA3 = Strike("弾剣", 4, kFxA3, 11, 21, 41);
constexpr auto kB1 = Strike(kWeak, 10, kFxB1, 15, 21, 31);
constexpr auto kB2 = Strike("精密射撃", 10, kFxB2, 15, 21, 31);
constexpr auto kC1 = Strike(kStrong, 10, kFxC1, 11, 21, 36);
// Begins like kC1 with the actor's effect at 10, then adds one at the target on the frame of the
// blow, listed after it.
constexpr ScriptStep kC2[] = {Pose(1, kWeak), Effect(10, kFxC1), Blow(15), Effect(15, kFxC2), Hp(21), EndFrom(36)};
// The blow at 25 falls between the second and third stage of the effect, so the last stage at 30
// plays on a target already struck.
constexpr ScriptStep kC3[] = {
    Pose(1, "ゼイゼイ"), Effect(10, kFxC3a), Effect(20, kFxC3b), Blow(25), Effect(30, kFxC3c), Hp(35),
    EndFrom(46)};
constexpr auto kD1 = Strike(kWeak, 6, kFxD1, 11, 21, 36);
constexpr auto kD2 = Strike(kStrong, 10, kFxD2, 11, 21, 36);
constexpr auto kD3 = Strike("殺剣", 10, kFxD3, 11, 21, 36);
constexpr auto kE1 = Strike(kWeak, 10, kFxE1, 15, 21, 31);
constexpr auto kF1 = Strike(kWeak, 10, kFxF1, 11, 21, 36);
constexpr auto kF2 = Strike(kStrong, 10, kFxF2, 11, 21, 36);
constexpr auto kF3 = Strike("投げ槍", 10, kFxF3, 11, 21, 36);
constexpr auto kG1 = Strike(kStrong, 6, kFxG1, 11, 21, 36);
constexpr auto kG2 = Strike(kWeak, 10, kFxG2, 11, 21, 36);
constexpr auto kG3 = Strike("剣", 10, kFxG3, 11, 21, 36);
constexpr auto kH1 = Strike("反撃", 10, kFxH1, 11, 21, 41);
constexpr auto kH2 = Strike(kStrong, 10, kFxH2, 11, 21, 41);
constexpr auto kH3 = Strike("弾剣", 4, kFxH3, 11, 21, 41);
constexpr auto kI1 = Strike(kWeak, 10, kFxI1, 11, 21, 36);
constexpr auto kI2 = Strike(kStrong, 10, kFxI2, 11, 21, 36);
constexpr auto kJ1 = Strike(kWeak, 10, kFxJ1, 11, 21, 36);

template <size_t N>
constexpr Timeline Line(const std::array<ScriptStep, N>& steps, bool hold = false) {
  // The timeline keeps a pointer to the steps and no copy, so the array must outlive it; the
  // constants here do. The last two fields, the separate hold steps, stay empty.
  return {steps.data(), static_cast<int32_t>(N), hold, nullptr, 0};
}
template <size_t N>
constexpr Timeline Line(const ScriptStep (&steps)[N], bool hold = false) {
  return {steps, static_cast<int32_t>(N), hold, nullptr, 0};
}

// Each timeline has a name of its own because the tables below store addresses.
constexpr Timeline kTlPlain = Line(kPlain), kTlA1 = Line(kA1), kTlA2 = Line(kA2), kTlA3 = Line(kA3);
constexpr Timeline kTlB1 = Line(kB1), kTlB2 = Line(kB2);
constexpr Timeline kTlC1 = Line(kC1), kTlC2 = Line(kC2), kTlC3 = Line(kC3);
constexpr Timeline kTlD1 = Line(kD1), kTlD2 = Line(kD2), kTlD3 = Line(kD3);
constexpr Timeline kTlE1 = Line(kE1);
constexpr Timeline kTlF1 = Line(kF1), kTlF2 = Line(kF2), kTlF3 = Line(kF3);
constexpr Timeline kTlG1 = Line(kG1), kTlG2 = Line(kG2), kTlG3 = Line(kG3);
constexpr Timeline kTlH1 = Line(kH1), kTlH2 = Line(kH2), kTlH3 = Line(kH3);
constexpr Timeline kTlI1 = Line(kI1), kTlI2 = Line(kI2);
constexpr Timeline kTlJ1 = Line(kJ1);

// Slots not listed in a row are null: kind 11 names two timelines, so its slot 2 yields null and
// RunPartyAttackScript ends the action at once. The array must have at least kAttackSlots entries,
// as the lookup checks the slot against that constant alone.
struct PartyAttackRow {
  int32_t kind;
  const Timeline* slots[4];
};
// clang-format off
constexpr PartyAttackRow kPartyAttackScripts[] = {
    {1, {&kTlPlain}}, {2, {&kTlPlain}}, {3, {&kTlPlain}}, {31, {&kTlPlain}}, {111, {&kTlPlain}},
    {4, {&kTlA1, &kTlA1, &kTlA2, &kTlA3}}, {5, {&kTlA1, &kTlA1, &kTlA2, &kTlA3}},
    {6, {&kTlA1, &kTlA1, &kTlA2, &kTlA3}}, {7, {&kTlA1, &kTlA1, &kTlA2, &kTlA3}},
    {8, {&kTlA1, &kTlA1, &kTlA2, &kTlA3}},
    {11, {&kTlB1, &kTlB2}},
    {21, {&kTlC1, &kTlC2, &kTlC3}},
    {41, {&kTlD1, &kTlD1, &kTlD2, &kTlD3}},
    {51, {&kTlE1, &kTlE1}},
    {61, {&kTlF1, &kTlF2, &kTlF3}},
    {71, {&kTlG1, &kTlG2, &kTlG3}},
    {81, {&kTlH1, &kTlH1, &kTlH2, &kTlH3}},
    {91, {&kTlI1, &kTlI2}},
    {101, {&kTlJ1}},
};
// clang-format on

// ---- the enemies' effects ----
// The offsets of kind 0 are the game's own; the others are placed to suit their art: where a party attack
// shows the same effect, at its offsets; elsewhere in front of the enemy (kFrontX, kFrontY by facing).
constexpr std::array<int16_t, 4> kFrontX = {4, 28, -4, -28};
// Read together with kFrontX by facing: up gives 4, -56 and right gives 28, -28.
constexpr std::array<int16_t, 4> kFrontY = {-56, -28, 0, -28};

// This and the aliases below share the party's sets, so moving a party effect also moves the
// enemies' use of it.
constexpr EffectSet kFxMusket = kFxI2;  // "EMUSKE11".."EMUSKE14"
constexpr EffectSet kFxEms4 = kFxI1;
constexpr EffectSet kFxEms5 = kFxH2;
// The party has two sets with these pictures. This one takes the offsets of kFxA1b, 17, -33 when
// facing right, and not the 47, -7 of kFxD1.
constexpr EffectSet kFxEms8 = kFxA1b;
constexpr EffectSet kFxGun1 = kFxB1;
constexpr EffectSet kFxGun2 = kFxB2;
constexpr EffectSet kFxEms2 = Four("EMS2_1", "EMS2_2", "EMS2_3", "EMS2_4", kFrontX, kFrontY);
constexpr EffectSet kFxEms3 = Four("EMS3_1", "EMS3_2", "EMS3_3", "EMS3_4", kFrontX, kFrontY);
constexpr EffectSet kFxEms11 = Four("EMS11_1", "EMS11_2", "EMS11_3", "EMS11_4", kFrontX, kFrontY);
constexpr EffectSet kFxEes1 = Four("EES1_1", "EES1_2", "EES1_3", "EES1_4", kFrontX, kFrontY);
constexpr EffectSet kFxEes11 = One("EES11_S", kFrontX, kFrontY);
// The place is given explicitly because Halves would otherwise put the effect at the target.
constexpr EffectSet kFxEes17 =
    Halves("EES17_R", "EES17_L", {20, 24, -20, -24}, {-40, -32, -24, -32}, FxPlace::kActorRaised);
constexpr EffectSet kFxFire = Four("EK_FIR01", "EK_FIR02", "EK_FIR03", "EK_FIR04", kFrontX, kFrontY);
constexpr EffectSet kFxFlame = Four("ED_FIR01", "ED_FIR02", "ED_FIR03", "ED_FIR04", kFrontX, kFrontY);
constexpr EffectSet kFxSlash = Four("E5ZZI_S1", "E5ZZI_S2", "E5ZZI_S3", "E5ZZI_S4", kFrontX, kFrontY);
constexpr EffectSet kFxEls8 = Four("ELS8_1", "ELS8_2", "ELS8_3", "ELS8_4", kFrontX, kFrontY);
constexpr EffectSet kFxEls7 = Four("ELS7_1", "ELS7_2", "ELS7_3", "ELS7_4", kFrontX, kFrontY);
constexpr EffectSet kFxMulti = kFxC2;
constexpr EffectSet kFxHitFire = AtTarget("EHIT_FIR");
constexpr EffectSet kFxHitIce = AtTarget("EHIT_ICE");

// ---- the enemies' timelines ----

constexpr ScriptStep kGeneric[] = {Pose(1, kWeak), Face(1), Blow(11), Hp(31), End(61)};

// The generic timeline with one more step, after the generic steps of its frame.
constexpr std::array<ScriptStep, 6> GenericPlus(ScriptStep extra) {
  // Copies the five generic steps and slips the extra one in before the first step with a later
  // frame. An extra at frame 11 meets Blow(11), which is not later, and so lands between it and
  // Hp(31).
  std::array<ScriptStep, 6> out{};
  size_t n = 0;
  bool placed = false;
  for (const ScriptStep& s : kGeneric) {
    if (!placed && s.frame > extra.frame) out[n++] = extra, placed = true;
    out[n++] = s;
  }
  // Reached when no generic step is later than the extra, that is from frame 61 on; it then goes
  // last.
  if (!placed) out[n++] = extra;
  return out;
}

// A step at frame 1 becomes the third one, after the pose and the facing.
constexpr auto kGenericSword = GenericPlus(Sound(1, "E_SWORD2"));
constexpr auto kGenericMonster = GenericPlus(Sound(1, "MONST11"));
constexpr auto kPlusEms4 = GenericPlus(Effect(10, kFxEms4));
constexpr auto kPlusEms5 = GenericPlus(Effect(10, kFxEms5));
constexpr auto kPlusEms3 = GenericPlus(Effect(10, kFxEms3));
constexpr auto kPlusMulti = GenericPlus(Effect(15, kFxMulti));
constexpr auto kPlusDog = GenericPlus(Sound(20, "DOG1"));
// The same sound as in kPlusDog, kept apart from the main steps; only kTlPlusDog passes it on as
// its hold steps.
constexpr ScriptStep kHoldDog[] = {Sound(20, "DOG1")};
// Frame 11 is also the frame of the generic blow, so this effect starts with the hit, whereas
// kPlusSlash shows its effect three frames ahead of it.
constexpr auto kPlusEes11 = GenericPlus(Effect(11, kFxEes11));
constexpr auto kPlusEms8At14 = GenericPlus(Effect(14, kFxEms8));
constexpr auto kPlusEes17 = GenericPlus(Effect(18, kFxEes17));
constexpr auto kPlusEms8At15 = GenericPlus(Effect(15, kFxEms8));
constexpr auto kPlusEms5At11 = GenericPlus(Effect(11, kFxEms5));
constexpr auto kPlusFlame = GenericPlus(Effect(11, kFxFlame));
constexpr auto kPlusSlash = GenericPlus(Effect(8, kFxSlash));

// The own timelines with the hold.
constexpr ScriptStep kMusket[] = {Pose(1, kStrong), Face(1), Effect(10, kFxMusket), Blow(11), Hp(21), End(35)};
// Has no Face step, unlike kMusket, and ends four frames earlier, at 31.
constexpr ScriptStep kCounterShot[] = {Pose(1, "反撃"), Effect(14, kFxGun2), Blow(15), Hp(21), End(31)};
constexpr ScriptStep kStrongEms2[] = {Pose(1, kStrong), Face(1), Effect(10, kFxEms2), Blow(11), Hp(21), End(35)};
constexpr ScriptStep kStrongEms8[] = {Pose(1, kStrong), Face(1), Effect(10, kFxEms8), Blow(11), Hp(21), End(35)};
constexpr ScriptStep kStrongEms3[] = {Pose(1, kStrong), Face(1), Effect(10, kFxEms3), Blow(11), Hp(21), End(35)};
constexpr ScriptStep kShotAt14[] = {Pose(1, kWeak), Effect(14, kFxGun1), Blow(15), Hp(21), End(31)};
// Differs from kShotAt14 only in the effect, which leads the blow by five frames instead of one.
constexpr ScriptStep kShotAt10[] = {Pose(1, kWeak), Effect(10, kFxGun1), Blow(15), Hp(21), End(31)};
constexpr ScriptStep kAimedShot[] = {Pose(1, kStrong), Effect(10, kFxGun2), Blow(15), Hp(21), End(31)};
constexpr ScriptStep kBite[] = {Pose(1, kStrong), Face(1), Blow(11), Sound(11, "DOG1"), Hp(21), End(35)};
// The effect starts 16 frames before the blow, and the number follows 30 frames after it, so the
// end is later than in the other strong attacks.
constexpr ScriptStep kFireBlow[] = {Pose(1, kStrong), Face(1), Effect(5, kFxFire), Blow(21), Hp(51), End(65)};
constexpr ScriptStep kFireBlowMonster[] = {
    Pose(1, kStrong), Face(1), Sound(1, "MONST11"), Effect(5, kFxFire), Blow(21), Hp(51), End(65)};
// Two complete hits in one timeline, fire at 5 to 7 and ice at 31 to 33, each with its own blow
// and number. There is a single end step, so the action finishes and the pattern advances once.
constexpr ScriptStep kTwoBlows[] = {Pose(1, kStrong), Face(1), Effect(5, kFxHitFire),
                                    Blow(6),          Hp(7),   Effect(31, kFxHitIce),
                                    Blow(32),         Hp(33),  End(65)};
// The own timelines without it (they run in phase 4 alone).
constexpr ScriptStep kLightning24[] = {Pose(1, kWeak), Effect(10, kFxEls8), Blow(11), Effect(20, kFxEls7),
                                       Hp(21),         EndFrom(41)};
// Starts its effects at 3 and 14 where kLightning24 has 10 and 20; pose, blow, number and end
// agree.
constexpr ScriptStep kLightning23[] = {Pose(1, kWeak), Effect(3, kFxEls8), Blow(11), Effect(14, kFxEls7),
                                       Hp(21),         EndFrom(41)};
constexpr ScriptStep kStrongSwing[] = {Pose(1, kStrong), Effect(10, kFxEms8), Blow(11), Hp(21), EndFrom(36)};
constexpr ScriptStep kWeakSwing[] = {Pose(1, kWeak), Effect(10, kFxEms5), Blow(11), Hp(21), EndFrom(36)};
constexpr ScriptStep kHeavySwing[] = {Pose(1, kStrong), Effect(10, kFxEms11), Blow(11), Hp(21), EndFrom(36)};
// The only timeline here whose effect comes before the pose: the spark shows at 1 and the body
// moves at 3.
constexpr ScriptStep kSpark[] = {Effect(1, kFxEes1), Pose(3, kWeak), Blow(11), Hp(21), EndFrom(36)};
// An attack chosen for a kind that has none ends at once.
constexpr ScriptStep kNone[] = {EndFrom(1)};

template <size_t N>
constexpr Timeline Held(const std::array<ScriptStep, N>& steps) {
  // Differs from Line only in the hold flag, which EnemyAttackWaits reports and
  // FastForwardEnemyAttack requires.
  return Line(steps, true);
}
template <size_t N>
constexpr Timeline Held(const ScriptStep (&steps)[N]) {
  return Line(steps, true);
}

constexpr Timeline kTlGeneric = Held(kGeneric);
constexpr Timeline kTlGenericSword = Held(kGenericSword), kTlGenericMonster = Held(kGenericMonster);
constexpr Timeline kTlPlusEms4 = Held(kPlusEms4), kTlPlusEms5 = Held(kPlusEms5), kTlPlusEms3 = Held(kPlusEms3);
constexpr Timeline kTlPlusMulti = Held(kPlusMulti);
// Written out in full because Held has no way to pass hold steps; the final 1 is the length of
// kHoldDog and must follow it.
constexpr Timeline kTlPlusDog = {kPlusDog.data(), static_cast<int32_t>(kPlusDog.size()), true, kHoldDog, 1};
constexpr Timeline kTlPlusEes11 = Held(kPlusEes11), kTlPlusEms8At14 = Held(kPlusEms8At14);
constexpr Timeline kTlPlusEes17 = Held(kPlusEes17), kTlPlusEms8At15 = Held(kPlusEms8At15);
constexpr Timeline kTlPlusEms5At11 = Held(kPlusEms5At11), kTlPlusFlame = Held(kPlusFlame);
constexpr Timeline kTlPlusSlash = Held(kPlusSlash);
constexpr Timeline kTlMusket = Held(kMusket), kTlCounterShot = Held(kCounterShot);
constexpr Timeline kTlStrongEms2 = Held(kStrongEms2), kTlStrongEms8 = Held(kStrongEms8);
constexpr Timeline kTlStrongEms3 = Held(kStrongEms3);
constexpr Timeline kTlShotAt14 = Held(kShotAt14), kTlShotAt10 = Held(kShotAt10), kTlAimedShot = Held(kAimedShot);
constexpr Timeline kTlBite = Held(kBite), kTlFireBlow = Held(kFireBlow);
constexpr Timeline kTlFireBlowMonster = Held(kFireBlowMonster), kTlTwoBlows = Held(kTwoBlows);
// From here on Line is used instead of Held, so EnemyAttackWaits answers false for these attacks.
constexpr Timeline kTlLightning24 = Line(kLightning24), kTlLightning23 = Line(kLightning23);
constexpr Timeline kTlStrongSwing = Line(kStrongSwing), kTlWeakSwing = Line(kWeakSwing);
constexpr Timeline kTlHeavySwing = Line(kHeavySwing), kTlSpark = Line(kSpark);
constexpr Timeline kTlNone = Line(kNone);

// The member table: the first row whose kinds hold the kind and whose rows hold the attack row wins; rows
// kAnyRow .. kAnyRow match every row. Anything else is the generic timeline.
struct EnemyAttackRow {
  int16_t kinds[5];  // ended by 0 after the first
  int16_t firstRow, lastRow;
  const Timeline* timeline;
};
// Entries are tried from the top, so a kind's wildcard entry must stand below its specific ones.
// Kind 46 with row 57 gets the fire blow and any other row the monster sound; with the two
// swapped, the fire blow would never be reached.
constexpr int16_t kAll = kAnyRow;
// clang-format off
constexpr EnemyAttackRow kEnemyAttackScripts[] = {
    {{0, 4, 7, 15, 26}, 21, 22, &kTlMusket},
    {{0, 4, 7, 15, 26}, 28, 32, &kTlPlusEms4},
    {{1, 5, 8, 22, 25}, 21, 22, &kTlCounterShot},
    {{1, 5, 8, 22, 25}, 64, 64, &kTlCounterShot},
    {{1, 5, 8, 22}, 28, 32, &kTlPlusEms5},
    {{25}, 28, 32, &kTlPlusEms3},
    {{1, 8}, 60, 63, &kTlStrongEms2},
    {{5, 22}, 60, 63, &kTlStrongEms8},
    {{25}, 60, 63, &kTlStrongEms3},
    {{8}, kAll, kAll, &kTlGenericSword},
    {{3}, 21, 21, &kTlShotAt14},
    {{18}, 21, 21, &kTlShotAt10},
    {{3, 18}, 22, 22, &kTlAimedShot},
    {{19, 20, 23}, kAll, kAll, &kTlPlusEms3},
    {{21}, kAll, kAll, &kTlPlusMulti},
    {{40}, 28, 32, &kTlPlusDog},
    {{40}, 58, 58, &kTlBite},
    {{41, 42, 61, 65, 74}, kAll, kAll, &kTlPlusEes11},
    {{46}, 57, 57, &kTlFireBlowMonster},
    {{47}, 57, 57, &kTlFireBlow},
    {{46}, kAll, kAll, &kTlGenericMonster},
    {{48, 49}, kAll, kAll, &kTlPlusEms8At14},
    {{52, 53, 54}, kAll, kAll, &kTlPlusEes17},
    {{57}, kAll, kAll, &kTlTwoBlows},
    {{64, 71}, kAll, kAll, &kTlPlusEms8At15},
    {{67}, kAll, kAll, &kTlPlusEms5At11},
    {{69}, kAll, kAll, &kTlPlusFlame},
    {{73}, kAll, kAll, &kTlPlusSlash},
    {{90}, 24, 24, &kTlLightning24},
    {{90}, 23, 23, &kTlLightning23},
    {{91}, 26, 26, &kTlStrongSwing},
    {{91}, 25, 25, &kTlWeakSwing},
    {{97}, 55, 55, &kTlHeavySwing},
    {{97}, 54, 54, &kTlSpark},
    {{98}, kAll, kAll, &kTlNone},
    // The party's own scenes, ended by the enemies' end step.
    {{109}, 12, 12, &kTlC1}, {{109}, 13, 13, &kTlC2}, {{109}, 14, 14, &kTlC3},
    {{110}, 8, 9, &kTlD1}, {{110}, 10, 10, &kTlD2}, {{110}, 11, 11, &kTlD3},
    {{111}, 18, 18, &kTlG1}, {{111}, 19, 19, &kTlG2}, {{111}, 20, 20, &kTlG3},
};
// clang-format on

bool HoldsKind(const EnemyAttackRow& r, int32_t kind) {
  for (size_t i = 0; i < 5; ++i) {
    // A 0 counts as a kind only in first place; later it marks the end. Without this stop, kind 0
    // would match the unused entries of a short list such as {25}.
    if (i > 0 && r.kinds[i] == 0) break;
    if (r.kinds[i] == kind) return true;
  }
  return false;
}

// Returns null when there are no units or the index is out of range. Index UnitCount, where
// FreeBattleUnits looks for the spare unit, is out of range here too.
BattleUnit* Unit(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}
// The subtraction is valid only for a pointer into BattleParams.Units; null gives -1.
int32_t IndexOf(const BattleUnit* u) { return u ? static_cast<int32_t>(u - BattleParams.Units) : -1; }

// Keeps the facing the unit ended with and loops the waiting pose, so the unit does not freeze on
// the last picture of its attack.
void Rest(BattleUnit* u) {
  SetUnitAnimation(u, kWaiting, u->Facing);
  SetAnimationMode(u, kLoop);
}

// The recovery delay of the current attack slot (0 for a slot out of range).
int32_t CurrentRecoveryDelay() {
  if (AttackSlot < 0 || AttackSlot >= kAttackSlots) return 0;
  return LoadedAttacks.records[AttackSlot].recoveryDelay;
}
// The row index of the current attack (byte 13 of its record), kAnyRow for a slot out of range.
int32_t CurrentAttackRow() {
  if (AttackSlot < 0 || AttackSlot >= kAttackSlots) return kAnyRow;
  return LoadedAttacks.records[AttackSlot].family;
}

// The delay is read from the current attack slot, so AttackSlot must still name the attack that
// was just carried out.
void FinishAction(BattleUnit* attacker) {
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = kPhaseDone;
  attacker->RecoveryDelay = CurrentRecoveryDelay();
}

}  // namespace

// ---- the party ----

const Timeline* FindPartyAttackTimeline(int32_t kind, int32_t slot) {
  // Null has three causes: a slot out of range, a kind without a row, or a row that leaves this
  // slot empty. The caller treats them alike.
  if (slot < 0 || slot >= kAttackSlots) return nullptr;
  for (const PartyAttackRow& r : kPartyAttackScripts) {
    if (r.kind == kind) return r.slots[slot];
  }
  return nullptr;
}

void RunPartyAttackScript(int32_t unit) {
  BattleUnit* a = Unit(unit);
  if (!a) return;
  const Timeline* t = FindPartyAttackTimeline(a->Kind, AttackSlot);
  if (!t) {
    // With no timeline there is no end step either, so the end is requested directly; otherwise
    // the action would never reach kPhaseDone.
    ScriptCalls.end(EndPartyAttack, a, ScriptTarget(a));
    return;
  }
  RunTimeline(*t, unit, EndPartyAttack);
}

void EndPartyAttack(BattleUnit* attacker, BattleUnit* target) {
  Rest(attacker);
  if (target) {
    if (target->Sheet.hp != 0) {
      Rest(target);
    } else {
      // The limit is tested before the gain is added and the sum is not clipped to it. The
      // attacker earns this only when its target is at 0 HP.
      if (attacker->Sheet.gauge < kGaugeForKnockOutLimit) attacker->Sheet.gauge += kGaugeForKnockOut;
      RemoveDefeatedEnemy(IndexOf(target));
    }
  }
  FinishAction(attacker);
}

// ---- the enemies ----

const Timeline& FindEnemyAttackTimeline(int32_t kind, int32_t row) {
  // The first entry that fits wins, and both ends of a row range count. Kind 40 gets kTlPlusDog
  // for rows 28 to 32, kTlBite for 58 and the generic timeline for anything else, so there is
  // always a result.
  for (const EnemyAttackRow& r : kEnemyAttackScripts) {
    if (!HoldsKind(r, kind)) continue;
    if (r.firstRow == kAnyRow || (row >= r.firstRow && row <= r.lastRow)) return *r.timeline;
  }
  return kTlGeneric;
}

void RunEnemyAttackScript(int32_t unit) {
  const BattleUnit* a = Unit(unit);
  if (!a) return;
  // The end function is passed in from here, which is why party timelines in the enemy table still
  // finish through EndEnemyAttack.
  RunTimeline(FindEnemyAttackTimeline(a->Kind, CurrentAttackRow()), unit, EndEnemyAttack);
}

void RunGenericEnemyAttack(int32_t unit, const char* sound) {
  if (!sound) {
    RunTimeline(kTlGeneric, unit, EndEnemyAttack);
    return;
  }
  // The sound is known only at run time, so the steps are built in place, in the order GenericPlus
  // would give. The timeline merely points at this local array and must not be kept beyond the
  // call.
  const ScriptStep steps[] = {Pose(1, kWeak), Face(1), Sound(1, sound), Blow(11), Hp(31), End(61)};
  RunTimeline(Held(steps), unit, EndEnemyAttack);
}

// Returns true for as long as the hold phase lasts, including the call that ends it, so the attack
// itself begins with the next call. The frame goes back to 0 because the timeline counts from its
// own start. The counter is not advanced here.
bool WaitBeforeEnemyAttack(int32_t) {
  if (BattleParams.ActionPhase != kPhaseEnemyAttackHold) return false;
  if (BattleParams.ActionFrame >= kEnemyHoldFrames) {
    BattleParams.ActionFrame = 0;
    BattleParams.ActionPhase = kPhaseEnemyAttack;
  }
  return true;
}

void FaceTarget(int32_t unit) {
  BattleUnit* a = Unit(unit);
  const BattleUnit* t = ScriptTarget(a);
  if (!t) return;
  // Later tests override earlier ones, so the vertical direction wins: a target to the right and
  // below sets 1 first and then 2. On the same cell the facing stays unchanged.
  if (t->CellX > a->CellX) a->Facing = 1;
  if (t->CellX < a->CellX) a->Facing = 3;
  if (t->CellY > a->CellY) a->Facing = 2;
  if (t->CellY < a->CellY) a->Facing = 0;
}

void EndEnemyAttack(BattleUnit* attacker, BattleUnit* target) {
  Rest(attacker);
  if (target) {
    if (target->Sheet.hp != 0) {
      Rest(target);
    } else {
      // A party member at 0 HP is knocked out here instead of being removed like an enemy, and the
      // attacker gains no gauge.
      KnockOutPartyUnit(IndexOf(target));
    }
  }
  // Moves to the next entry of the attack pattern whether or not there was a target. With a length
  // of 3 the position runs 0, 1, 2, 0; with a length of 0 it stays at 0.
  if (++attacker->PatternPos >= attacker->PatternLength) attacker->PatternPos = 0;
  FinishAction(attacker);
}

// Makes the same lookup as RunEnemyAttackScript, so the answer fits the attack that will run only
// if AttackSlot is already set. An invalid unit does not wait.
bool EnemyAttackWaits(int32_t unit) {
  const BattleUnit* a = Unit(unit);
  return a && FindEnemyAttackTimeline(a->Kind, CurrentAttackRow()).hold;
}

void FastForwardEnemyAttack(int32_t unit) {
  // Cuts the wait short with the same two changes WaitBeforeEnemyAttack makes when it runs out. In
  // any other phase, or for a timeline without a hold, nothing changes, so a running attack is not
  // restarted.
  if (BattleParams.ActionPhase != kPhaseEnemyAttackHold || !EnemyAttackWaits(unit)) return;
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = kPhaseEnemyAttack;
}
