// Personal skills and the transformation.
#include "battle/skills.h"

#include <cstring>
#include <utility>

#include "battle/commands.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "battle/units.h"

namespace {

constexpr int32_t kPoseOnce = 0;
constexpr int32_t kPoseLoop = 1;
constexpr int32_t kHealRow = 272;  // the party heal's effect row on screen
// What the party heal's roll (rand & 7) gives: 0 nothing, 1 +500 HP, 2 full HP.
constexpr int32_t kPartyHealOutcome[8] = {0, 1, 0, 2, 0, 1, 0, 0};

BattleUnit* UnitAt(int32_t i) {
  if (!BattleParams.Units || i < 0 || i >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[i];
}

BattleUnit* Spare() { return &BattleParams.Units[BattleParams.UnitCount]; }

// The parts a transformation exchanges after its first time.
void ExchangeParts(BattleUnit* a, BattleUnit* b) {
  std::swap(a->SpriteSlot, b->SpriteSlot);
  std::swap(a->Animations, b->Animations);
  std::swap(a->CharTail, b->CharTail);
  std::swap(a->Sheet.equipment[0], b->Sheet.equipment[0]);
  std::swap(a->EquipRows[0], b->EquipRows[0]);  // with its 16-bit copy of the use counter
  std::swap(a->Sheet.durability[0], b->Sheet.durability[0]);
}

// The first transformation of the battle: the spare becomes the user in the transformed form, then the two
// records change places, so that the spare keeps the user as it was.
void FirstTransformation(BattleUnit* u) {
  BattleUnit* spare = Spare();
  *spare = *u;
  LoadUnitCharFile(spare, kTransformedCharFile, false);
  std::memset(spare->Sheet.equipment[0], 0, sizeof spare->Sheet.equipment[0]);
  std::memcpy(spare->Sheet.equipment[0], kTransformedWeapon, std::strlen(kTransformedWeapon));
  LoadEquipmentRow(&spare->EquipRows[0], kTransformedWeapon);
  SetUseCounter(spare, 0, kTransformedWeaponUses);
  std::swap(*u, *spare);
  BattleParams.SpareLoaded = 1;
}

void Pose(BattleUnit* u, const char* name, int32_t mode) {
  SetUnitAnimation(u, name, u->Facing);
  SetAnimationMode(u, mode);
}

void ChangeOfFormPose(BattleUnit* u) {
  Pose(u, HasUnitAnimation(u, "発動", u->Facing) ? "発動" : "基本待機", kPoseOnce);
}

// The flash and the effect of a change of form, by frame.
void ChangeOfFormTimeline(const BattleUnit* u, int32_t f) {
  if (f == 8) SpawnEffect("EASURAA", u->PixelX, u->PixelY - 208);
  if (f >= 11 && f <= 14) BattleParams.FlashLevel = 8 * f - 81;
  if (f >= 18 && f <= 25) BattleParams.FlashLevel = (25 - f) * 4;
}

}  // namespace

int32_t MarkSkillRange(int32_t) {
  return (OpenList.currentSkill >= 0 && OpenList.currentSkill <= 4) || OpenList.currentSkill == 6 ? 9999 : 0;
}

bool CanUseSkill(int32_t unit) {
  const BattleUnit* u = UnitAt(unit);
  if (!u) return false;
  switch (OpenList.currentSkill) {
    case 0:
    case 2:
    case 6:
      return true;
    case 1:
      return !u->Transformed && u->Sheet.gauge >= 100;
    default:
      return false;
  }
}

void RunPersonalSkill(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  switch (OpenList.currentSkill) {
    case 0:
      SkillGaugeUp(unit);
      break;
    case 1:
      SkillTransform(unit);
      break;
    case 2:
      SkillPartyHeal(unit);
      break;
    case 6:
      SkillAgilityUp(unit);
      break;
    default:
      EndSkill(u);
      break;  // 3 to 5 end at once, and so does any skill of no script
  }
}

void SkillGaugeUp(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  const int32_t f = BattleParams.ActionFrame;
  if (f == 1) {
    SpawnEffect("EBERSER", u->PixelX, u->PixelY);
    if (u->Sheet.gauge < 100) u->Sheet.gauge = u->Sheet.gauge + 15 > 100 ? 100 : u->Sheet.gauge + 15;
  }
  if (f == 100) EndSkill(u);
}

void SkillPartyHeal(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  const int32_t f = BattleParams.ActionFrame;
  if (f == 10) SpawnEffect("EGIDO", u->PixelX, kHealRow + BattleParams.ViewTop * kTileHeight);
  if (f == 70) {
    const int32_t outcome = kPartyHealOutcome[BattleRand.Next() & 7];
    for (int32_t i = 0; outcome != 0 && i < kPartyUnits; ++i) {
      BattleUnit& m = BattleParams.Units[i];
      if (!UnitInUse(m) || m.UnitState != kUnitActive || m.Sheet.hp <= 0) continue;
      int32_t amount = outcome == 1 ? 500 : m.Sheet.maxHp - m.Sheet.hp;
      const int32_t hp = m.Sheet.hp + amount;
      m.Sheet.hp = hp > m.Sheet.maxHp ? m.Sheet.maxHp : hp;
      ShowNumber(&m, -amount);
    }
  }
  if (f == 100) EndSkill(u);
}

void SkillAgilityUp(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  const int32_t f = BattleParams.ActionFrame;
  if (f == 1) SpawnEffect("EJIBJUNG", u->PixelX, u->PixelY);
  if (f == 50) {
    u->SpeedUpTimer = kAgilityUpFrames;
    EndSkill(u);
  }
}

void SkillTransform(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  const int32_t f = BattleParams.ActionFrame;
  ChangeOfFormTimeline(u, f);
  if (f == 16) {
    if (BattleParams.SpareLoaded != 1) {
      FirstTransformation(u);
    } else {
      ExchangeParts(u, Spare());
    }
    u->Transformed = 1;
    RecomputeUnitStats(u);
    ChangeOfFormPose(u);
  }
  if (f == 50) EndSkill(u);
}

void EndSkill(BattleUnit* unit) {
  Pose(unit, "防御待機", kPoseLoop);
  BattleParams.ActionFrame = 0;
  BattleParams.ActionPhase = 100;
}

void EndTransformationTurn(int32_t unit) {
  BattleUnit* u = UnitAt(unit);
  if (!u) return;
  const int32_t f = BattleParams.ActionFrame;
  ChangeOfFormTimeline(u, f);
  if (f == 16) {
    EndTransformation(u);
    ChangeOfFormPose(u);
  }
  if (f == 50) EndSkill(u);
}

// Only a transformed unit changes back, so a member knocked out during the turn that ends its transformation
// is not turned a second time.
void EndTransformation(BattleUnit* unit) {
  if (!unit->Transformed) return;
  if (BattleParams.SpareLoaded == 1 && BattleParams.Units) ExchangeParts(unit, Spare());
  unit->Transformed = 0;
  RecomputeUnitStats(unit);
}
