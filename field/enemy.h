// Roaming field enemies: invisible walkers that mark their cell with terrain bit 6 and carry the enemy group a
// contact with the player fights.
#pragma once
#include <cstdint>

inline constexpr int32_t kWalkerDefeated = 3;

struct FieldEnemy {
  char group[10];  // the area's enemy group: the encounter name (NUL-padded, maybe without a NUL)
  int32_t tileX, tileY;  // x 9999: not placed
  int32_t state;         // 0 idle, 1 walking, 2 waiting, 3 defeated
};

// The walkers of the current map.
struct FieldEnemyTable {
  FieldEnemy* walkers;
  int32_t count;
};
extern FieldEnemyTable FieldEnemies;

// After a won battle: the walker leaves the field (and comes back later when its area says so).
void DefeatFieldEnemy(FieldEnemy* walker);
