#include "battle/enemygroup.h"

#include <cstdio>
#include <cstring>

const char* CheckEnemyGroup(const uint8_t* image, uint32_t length, uint32_t* count) {
  static char why[96];
  if (!image || length < kEnemyGroupRecordsOffset) return "no enemy count";
  const uint32_t n = static_cast<uint32_t>(image[10]) | static_cast<uint32_t>(image[11]) << 8 |
                     static_cast<uint32_t>(image[12]) << 16 | static_cast<uint32_t>(image[13]) << 24;
  if (n > static_cast<uint32_t>(kMaxEnemies)) {
    std::snprintf(why, sizeof why, "%u enemies, more than %d", n, kMaxEnemies);
    return why;
  }
  const uint32_t need = kEnemyGroupRecordsOffset + n * static_cast<uint32_t>(sizeof(EnemyRecord));
  if (need > length) {
    std::snprintf(why, sizeof why, "%u enemies need %u bytes, %u there", n, need, length);
    return why;
  }
  *count = n;
  return nullptr;
}

bool ValidEncounterName(const char* name) {
  if (!name) return false;
  const size_t n = strnlen(name, kEncounterNameMax + 1);
  if (n < 1 || n > kEncounterNameMax) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}
