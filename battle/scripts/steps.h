// The step interpreter of the action scripts: every action script is a timeline, a table of (frame, step)
// over a small vocabulary, run once per frame of its phase by RunTimeline.
//
// At each frame the steps whose frame equals ActionFrame run in table order (the order of the random draws
// is the order of the steps); an end step marked "from" also runs at every later frame, while the phase
// has not changed. A timeline with a hold first waits in phase 4 (WaitBeforeEnemyAttack) running its hold
// steps, then runs its steps in phase 5; one without a hold runs its steps in whatever phase it is called.
// What the vocabulary cannot say is a hook: a named routine of the actor's index run at its frame.
//
// The vocabulary: a pose, facing the target, an effect set, a sound, a blow at a power, the number, the family's
// end at a frame or from it on, a movie blended over the battle, and the hook. An effect set holds four names by
// facing (or two, or one) with an offset for each facing from the actor, or places its effect on the target. A
// hold waits in phase 4 to frame 29 (running its own hold steps, such as a bark) and strikes in phase 5. The steps
// call through ScriptCalls, where the tests put a recorder. Magic and techniques add their timelines to the same
// vocabulary.
#pragma once
#include <cstdint>

struct BattleUnit;

enum class StepKind : uint8_t {
  kPose,        // the actor's pose name in its facing, animation mode value (0 once, 1 loop)
  kFaceTarget,  // FaceTarget
  kEffect,      // the effect set
  kSound,       // the sound name
  kBlow,        // ComputePhysicalDamage at power value, then PlayHitReaction
  kHp,          // SubtractDamage and ShowNumber of the blow's damage
  kEnd,         // the family's end step at this frame
  kEndFrom,     // the family's end step at this frame and every later one
  kHook,        // hook (actor index)
  kMovie,       // the movie "Objs\\" name ".avi", blended over the running battle
  kCall,        // call (actor, the step): a routine given the step's values, named by its label
};

// Which name of an effect set is spawned: by the actor's facing (four names, up/right/down/left), by the
// two halves of the facings (names[0] for up and right, names[1] for down and left), or the one name.
enum class FxChoice : uint8_t { kFour, kTwo, kOne };
// Where: the actor's pixel position plus the set's offset for its facing, that and the actor's jump height
// (its vertical draw offset), or the target's pixel position without offset.
enum class FxPlace : uint8_t { kActor, kActorRaised, kTarget };

struct EffectSet {
  const char* names[4];
  int16_t dx[4], dy[4];  // by facing: up, right, down, left
  FxChoice choice;
  FxPlace place;
};

struct ScriptStep;
using StepCall = void (*)(int32_t actor, const ScriptStep& step);

struct ScriptStep {
  int16_t frame;
  StepKind kind;
  int16_t value;  // pose: animation mode; blow: power
  const char* name;
  const EffectSet* effect;
  void (*hook)(int32_t actor);
  // kCall: the routine, what it is called (for the recorders), and a second value.
  StepCall call = nullptr;
  const char* label = nullptr;
  int16_t arg = 0;
};

// The family's end step (EndPartyAttack, EndEnemyAttack, ...); target may be null.
using EndStep = void (*)(BattleUnit* attacker, BattleUnit* target);

struct Timeline {
  const ScriptStep* steps;
  int32_t count;
  bool hold;                    // the phase-4 hold to frame 29 first
  const ScriptStep* holdSteps;  // run during the hold, by its frames
  int32_t holdCount;
};

template <int N>
constexpr Timeline MakeTimeline(const ScriptStep (&steps)[N], bool hold = false) {
  return {steps, N, hold, nullptr, 0};
}
template <int N, int M>
constexpr Timeline MakeTimeline(const ScriptStep (&steps)[N], const ScriptStep (&holdSteps)[M]) {
  return {steps, N, true, holdSteps, M};
}

// The step builders the tables are written with.
constexpr ScriptStep Pose(int16_t frame, const char* pose, int16_t mode = 0) {
  return {frame, StepKind::kPose, mode, pose, nullptr, nullptr};
}
constexpr ScriptStep Face(int16_t frame) { return {frame, StepKind::kFaceTarget, 0, nullptr, nullptr, nullptr}; }
constexpr ScriptStep Effect(int16_t frame, const EffectSet& set) {
  return {frame, StepKind::kEffect, 0, nullptr, &set, nullptr};
}
constexpr ScriptStep Sound(int16_t frame, const char* name) {
  return {frame, StepKind::kSound, 0, name, nullptr, nullptr};
}
constexpr ScriptStep Blow(int16_t frame, int16_t power = 100) {
  return {frame, StepKind::kBlow, power, nullptr, nullptr, nullptr};
}
constexpr ScriptStep Hp(int16_t frame) { return {frame, StepKind::kHp, 0, nullptr, nullptr, nullptr}; }
constexpr ScriptStep End(int16_t frame) { return {frame, StepKind::kEnd, 0, nullptr, nullptr, nullptr}; }
constexpr ScriptStep EndFrom(int16_t frame) { return {frame, StepKind::kEndFrom, 0, nullptr, nullptr, nullptr}; }
constexpr ScriptStep Hook(int16_t frame, void (*hook)(int32_t)) {
  return {frame, StepKind::kHook, 0, nullptr, nullptr, hook};
}
// name: the movie's file name without folder and extension ("EFIRE9").
constexpr ScriptStep Movie(int16_t frame, const char* name) {
  return {frame, StepKind::kMovie, 0, name, nullptr, nullptr};
}

// label: what the routine is called; value, name, effect and arg are its own.
constexpr ScriptStep Call(int16_t frame, const char* label, StepCall call, int16_t value = 0, int16_t arg = 0,
                          const char* name = nullptr, const EffectSet* effect = nullptr) {
  return {frame, StepKind::kCall, value, name, effect, nullptr, call, label, arg};
}

// What the steps call (tests put recorders here). The defaults are the battle's own routines.
struct ScriptCallSet {
  void (*pose)(BattleUnit* unit, const char* pose, int32_t mode);  // in the unit's facing
  void (*faceTarget)(int32_t unit);
  void (*effect)(const char* name, int32_t x, int32_t y);
  void (*sound)(const char* name);
  void (*blow)(BattleUnit* actor, BattleUnit* target, int32_t power);
  void (*hp)(BattleUnit* target);
  void (*end)(EndStep family, BattleUnit* actor, BattleUnit* target);
  // The cursor hidden, the frame on screen presented once more, the movie started blended (mode 1) and
  // MoviePlaying set; the battle frame shows it until it ends, then closes it and shows the cursor again.
  void (*movie)(const char* name);
  // A kCall step: the default runs step.call (actor, step).
  void (*call)(int32_t actor, const ScriptStep& step);
};
extern ScriptCallSet ScriptCalls;
extern const ScriptCallSet kBattleScriptCalls;

// The unit the actor aims at (its Target), null when that is no unit in use.
BattleUnit* ScriptTarget(const BattleUnit* actor);
// The name and place an effect set gives for the actor (and its target, for kTarget).
const char* EffectName(const EffectSet& set, int32_t facing);
void EffectPlace(const EffectSet& set, const BattleUnit& actor, const BattleUnit* target, int32_t* x, int32_t* y);

// One frame of the timeline for the actor (BattleParams' ActionPhase and ActionFrame), with the family's end.
void RunTimeline(const Timeline& timeline, int32_t actor, EndStep end);
// The frames of a timeline's steps only (no hold), at frame f.
void RunSteps(const ScriptStep* steps, int32_t count, int32_t actor, int32_t frame, EndStep end);
