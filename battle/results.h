// A battle's results and its teardown.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle/state.h"

// The results. BattleVictory is its accounting (SettleVictory: the gauges, EXP, ELD, drops, level-ups and
// their log lines), the result loop, and the return to the field (ReturnFromVictory).
void BattleVictory();
void SettleVictory();
void ReturnFromVictory();
void BattleDefeatOrEscape();
// The defeat's or escape's change to the party, after its result loop.
void SettleDefeatOrEscape();
// The level-up log line of each party slot, -1 for none (set by SettleVictory).
extern int32_t LevelUpLines[kPartyUnits];

inline constexpr size_t kLearnedSnapshotSize = 600;
struct LearnedSnapshot {
  char ids[kTechniqueSlots + kMagicSlots + kSkillSlots][kCodeSize];
};
static_assert(sizeof(LearnedSnapshot) == kLearnedSnapshotSize);
void SnapshotLearnedIds(int32_t rosterIndex, LearnedSnapshot* snapshot);
void AnnounceNewlyLearned(int32_t rosterIndex, const BattleUnit* unit, const LearnedSnapshot* snapshot);
bool WasLearnedBefore(const LearnedSnapshot* snapshot, const char* id);

// Teardown.
void EndBattle();
void FreeBattleUnits();
