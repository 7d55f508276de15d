// Personal skills: the gauge-up, the transformation, the party heal and the agility-up, and the
// transformation's end.
//
// A transformation keeps the member's own parts in the spare unit record right after the last unit. The first
// time in a battle the transformed graphics are loaded into the spare (BattleParams.SpareLoaded) and the two
// records are exchanged whole; after that only the parts are exchanged (the sprite slot, the animations, the
// battle block, and the first equipment's id, row and use counter). Every battle exit ends a transformation,
// so the roster never keeps the transformed weapon.
//
// Every way out of a transformation (its end turn, a knock-out, the results) goes through EndTransformation, which
// acts only on a transformed unit, so the teardown frees the transformed graphics once, from the spare. The
// transformed character file is loaded with its shadow bank when the map casts shadows.
#pragma once
#include <cstdint>

struct BattleUnit;

inline constexpr const char* kTransformedCharFile = "00cyra6b._ch";
inline constexpr const char* kTransformedWeapon = "0ASURA";
inline constexpr int32_t kTransformedWeaponUses = 100;
inline constexpr int32_t kAgilityUpFrames = 300;

// 9999 (no target choice) for the chosen skill 0 to 4 or 6, else 0.
int32_t MarkSkillRange(int32_t unit);
bool CanUseSkill(int32_t unit);
// One frame of the chosen skill's script (BattleParams.ActionFrame).
void RunPersonalSkill(int32_t unit);
void SkillGaugeUp(int32_t unit);
void SkillTransform(int32_t unit);
void SkillPartyHeal(int32_t unit);
void SkillAgilityUp(int32_t unit);
// Ends the skill: the waiting pose, and the action ends.
void EndSkill(BattleUnit* unit);
// One frame of the animated return to the member's own form (the end of its next turn).
void EndTransformationTurn(int32_t unit);
// Turns a transformed unit back into its own graphics and weapon at once.
void EndTransformation(BattleUnit* unit);
