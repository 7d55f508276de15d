// The step interpreter of the action scripts.
#include "battle/scripts/steps.h"

#include <cstdio>

#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/scripts/attacks.h"
#include "battle/state.h"
#include "battle/units.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "sound/effects.h"
#include "sound/movie.h"

namespace {

// The facing is read at the moment of the call, so a step that turns the unit must stand before
// its pose step in the table.
void SetPose(BattleUnit* unit, const char* pose, int32_t mode) {
  SetUnitAnimation(unit, pose, unit->Facing);
  SetAnimationMode(unit, mode);
}
void Spawn(const char* name, int32_t x, int32_t y) { SpawnEffect(name, x, y); }
void Play(const char* name) { PlaySoundEffect(name); }
// The damage stays in HitResult until a later kHp step takes it from HP; a second blow in between
// would replace it.
void StrikeBlow(BattleUnit* actor, BattleUnit* target, int32_t power) {
  ComputePhysicalDamage(actor, target, power);
  PlayHitReaction(actor, target);
}
void ApplyHp(BattleUnit* target) {
  SubtractDamage(target);
  ShowNumber(target, HitResult.Damage);
}
void CallEnd(EndStep family, BattleUnit* actor, BattleUnit* target) { family(actor, target); }
void StartMovie(const char* name) {
  char path[64];
  // A name too long for the buffer is cut short and still ends in a zero byte.
  std::snprintf(path, sizeof path, "Objs\\%s.avi", name);
  HideMouseCursor();
  UpdatePrimary();
  PlayMovie(path, 1);
  BattleParams.MoviePlaying = 1;
}

void RunCall(int32_t actor, const ScriptStep& step) { step.call(actor, step); }

// The mask keeps the result within 0 to 3, the size of the offset arrays it indexes.
int32_t FacingOf(const BattleUnit& u) { return u.Facing & 3; }

}  // namespace

// The entries are matched to the members of ScriptCallSet by position alone, so the two orders
// must change together.
const ScriptCallSet kBattleScriptCalls = {SetPose, FaceTarget, Spawn,      Play,   StrikeBlow,
                                          ApplyHp, CallEnd,    StartMovie, RunCall};
// A writable copy; assigning kBattleScriptCalls to it puts the battle's own routines back.
ScriptCallSet ScriptCalls = kBattleScriptCalls;

BattleUnit* ScriptTarget(const BattleUnit* actor) {
  if (!actor || !BattleParams.Units) return nullptr;
  const int32_t t = actor->Target;
  if (t < 0 || t >= BattleParams.UnitCount || !UnitInUse(BattleParams.Units[t])) return nullptr;
  return &BattleParams.Units[t];
}

const char* EffectName(const EffectSet& set, int32_t facing) {
  switch (set.choice) {
    case FxChoice::kFour:
      return set.names[facing & 3];
    case FxChoice::kTwo:
      return set.names[(facing & 3) <= 1 ? 0 : 1];
    case FxChoice::kOne:
      break;
  }
  return set.names[0];
}

void EffectPlace(const EffectSet& set, const BattleUnit& actor, const BattleUnit* target, int32_t* x, int32_t* y) {
  const int32_t f = FacingOf(actor);
  switch (set.place) {
    // Without a target the effect falls back to the actor's own pixel position, also without an
    // offset.
    case FxPlace::kTarget:
      *x = target ? target->PixelX : actor.PixelX;
      *y = target ? target->PixelY : actor.PixelY;
      return;
    case FxPlace::kActorRaised:
      *x = actor.PixelX + set.dx[f];
      *y = actor.PixelY + set.dy[f] + actor.OffsetY;
      return;
    case FxPlace::kActor:
      break;
  }
  *x = actor.PixelX + set.dx[f];
  *y = actor.PixelY + set.dy[f];
}

void RunSteps(const ScriptStep* steps, int32_t count, int32_t actor, int32_t frame, EndStep end) {
  if (!BattleParams.Units || actor < 0 || actor >= BattleParams.UnitCount) return;
  BattleUnit* a = &BattleParams.Units[actor];
  // Remembered so that a step which moves the action on can be noticed after it has run.
  const int32_t phase = BattleParams.ActionPhase;
  for (int32_t i = 0; i < count; ++i) {
    const ScriptStep& s = steps[i];
    // The whole table is scanned, so it need not be sorted by frame. A kEndFrom step at 71 is due
    // at 71, 72 and later; another kind at 71 is due only then.
    const bool due = s.kind == StepKind::kEndFrom ? frame >= s.frame : frame == s.frame;
    if (!due) continue;
    // Looked up again for each due step, because an earlier step of the same frame may have
    // changed the actor's Target.
    BattleUnit* t = ScriptTarget(a);
    switch (s.kind) {
      case StepKind::kPose:
        ScriptCalls.pose(a, s.name, s.value);
        break;
      case StepKind::kFaceTarget:
        ScriptCalls.faceTarget(actor);
        break;
      case StepKind::kEffect: {
        int32_t x = 0, y = 0;
        EffectPlace(*s.effect, *a, t, &x, &y);
        ScriptCalls.effect(EffectName(*s.effect, FacingOf(*a)), x, y);
        break;
      }
      case StepKind::kSound:
        ScriptCalls.sound(s.name);
        break;
      case StepKind::kBlow:
        // Blow and number steps are skipped without a target, but the end step still runs, so the
        // action can finish.
        if (t) ScriptCalls.blow(a, t, s.value);
        break;
      case StepKind::kHp:
        if (t) ScriptCalls.hp(t);
        break;
      case StepKind::kEnd:
      case StepKind::kEndFrom:
        ScriptCalls.end(end, a, t);
        break;
      case StepKind::kHook:
        s.hook(actor);
        break;
      case StepKind::kMovie:
        ScriptCalls.movie(s.name);
        break;
      case StepKind::kCall:
        if (s.call) ScriptCalls.call(actor, s);
        break;
    }
    // An end step (or a hook) that moved the action on leaves the rest of the frame's steps to the next phase.
    if (BattleParams.ActionPhase != phase) return;
  }
}

void RunTimeline(const Timeline& timeline, int32_t actor, EndStep end) {
  const int32_t frame = BattleParams.ActionFrame;
  if (timeline.hold && BattleParams.ActionPhase == kPhaseEnemyAttackHold) {
    // The hold steps come first, so those due on this frame run before WaitBeforeEnemyAttack is
    // called.
    RunSteps(timeline.holdSteps, timeline.holdCount, actor, frame, end);
    WaitBeforeEnemyAttack(actor);
    return;
  }
  RunSteps(timeline.steps, timeline.count, actor, frame, end);
}
