// The enemy group file: the enemies of one encounter.
//
// An enemy group ".Enc" (every byte scrambled): a 10-byte header that is not read, u32 n, n 324-byte
// EnemyRecords. It is the loose file "Chars\NAME.Enc" when that exists, else the member "NAME.Enc" of the
// library file "objs\Enemy.Enc" (base/files.h). Of a group whose count is above kMaxEnemies the first
// kMaxEnemies records are read and the rest dropped (a battle places no more); a group whose records (as many
// as are read) do not fit in the file (or what follows the member's start) is the fatal error
// "Broken File : NAME (WHY)".
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kEnemyGroupHeaderSize = 10;
inline constexpr uint32_t kEnemyGroupCountOffset = 10;
inline constexpr uint32_t kEnemyGroupRecordsOffset = 14;
inline constexpr int kActionPatterns = 8;
inline constexpr size_t kActionPatternSize = 12;

struct EnemyRecord {
  char id[10];  // padded with spaces; also the name of its character file "%s._ch"
  uint8_t unread10[2];
  int32_t level;      // below 1 counts as 1
  int32_t placement;  // 0 prefers the rear cells (mark 4), any other the front cells (mark 3)
  int32_t exp;
  int32_t eld;
  char drop1[10];  // empty: none
  char drop2[10];
  int32_t drop1Chance;  // percent; 0 means 100
  int32_t drop2Chance;
  uint8_t unread56[16];
  char equip1[12];
  char equip2[12];
  uint8_t unread96[72];
  char patterns[kActionPatterns][kActionPatternSize];  // a first byte of 0 ends the list
  uint8_t unread264[60];
};
static_assert(sizeof(EnemyRecord) == 324);
static_assert(offsetof(EnemyRecord, level) == 12 && offsetof(EnemyRecord, placement) == 16);
static_assert(offsetof(EnemyRecord, exp) == 20 && offsetof(EnemyRecord, eld) == 24);
static_assert(offsetof(EnemyRecord, drop1) == 28 && offsetof(EnemyRecord, drop2) == 38);
static_assert(offsetof(EnemyRecord, drop1Chance) == 48 && offsetof(EnemyRecord, drop2Chance) == 52);
static_assert(offsetof(EnemyRecord, equip1) == 72 && offsetof(EnemyRecord, equip2) == 84);
static_assert(offsetof(EnemyRecord, patterns) == 168);

// The most enemies a group may hold: the placement cells of one approach direction (27 front and 10 rear, or
// 28 and 9), so that with the party at most 41 units take part.
inline constexpr int32_t kMaxEnemies = 37;
// The longest encounter name (the field's group names have 10 bytes).
inline constexpr size_t kEncounterNameMax = 11;

// Null when the group image (what was read of the file, header included) holds the records that are read (the
// count it gives, at most kMaxEnemies), with that number in *count; else what is wrong with it.
const char* CheckEnemyGroup(const uint8_t* image, uint32_t length, uint32_t* count);
// True for a name that may name a group file.
bool ValidEncounterName(const char* name);
