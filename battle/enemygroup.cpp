/*
 * Checks an enemy group image against its length and tests encounter names, without reading a file
 * itself.
 */
#include "battle/enemygroup.h"

#include <cstdio>
#include <cstring>

#include "base/names.h"

const char* CheckEnemyGroup(const uint8_t* image, uint32_t length, uint32_t* count) {
  // The next failing call overwrites this text, so use or copy it first. *count is set only on
  // success.
  static char why[96];
  if (!image || length < kEnemyGroupRecordsOffset) return "no enemy count";
  const uint32_t n = static_cast<uint32_t>(image[10]) | static_cast<uint32_t>(image[11]) << 8 |
                     static_cast<uint32_t>(image[12]) << 16 | static_cast<uint32_t>(image[13]) << 24;
  // A battle places no more than kMaxEnemies: the enemies after them are dropped unread.
  const uint32_t kept = n < static_cast<uint32_t>(kMaxEnemies) ? n : static_cast<uint32_t>(kMaxEnemies);
  // At most 37 records are counted, so the sum stays within 14 + 37 * 324 = 12002 and cannot wrap
  // for a huge n.
  const uint32_t need = kEnemyGroupRecordsOffset + kept * static_cast<uint32_t>(sizeof(EnemyRecord));
  if (need > length) {
    if (kept < n) {
      std::snprintf(why, sizeof why, "%u enemies, the first %u need %u bytes, %u there", n, kept, need, length);
    } else {
      std::snprintf(why, sizeof why, "%u enemies need %u bytes, %u there", n, need, length);
    }
    return why;
  }
  *count = kept;
  return nullptr;
}

bool ValidEncounterName(const char* name) { return IsPlainFileName(name, kEncounterNameMax); }
