// The enemy-group writer: a group file ".Enc" ("Chars\NAME.Enc", or a member of "objs\Enemy.Enc"), every byte
// scrambled: a 10-byte header, u32 n, n 324-byte enemy records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/master_tables.h"

namespace writers {

struct EnemyEntry {
  std::string id{};  // padded with spaces to 10 bytes (a name of 10 bytes has no padding)
  int32_t level = 1;
  int32_t placement = 1;  // 0: the rear cells first
  int32_t exp = 0, eld = 0;
  std::string drop1{}, drop2{};  // 10-byte fields, NUL-padded
  int32_t drop1Chance = 0, drop2Chance = 0;
  std::string equip1{}, equip2{};       // 12-byte fields
  std::vector<std::string> patterns{};  // at most 8 codes of 12 bytes
  std::vector<Patch> extra{};           // at record offsets
};

struct EnemyGroupContent {
  std::vector<EnemyEntry> enemies{};
  int64_t count = -1;  // the stored count; -1: the number of enemies
  std::string header = "ENEMYGROUP";
};

// The plain bytes and the file as stored.
std::vector<uint8_t> EnemyGroupPlain(const EnemyGroupContent& group);
std::vector<uint8_t> EnemyGroupFile(const EnemyGroupContent& group);

}  // namespace writers
