// A character file "%s._ch" of data archive 1, as it unpacks: a 400-byte scrambled header whose bytes 16 to
// 399 are the character sheet (a record's bytes 8 to 391, so a field at record offset x lies at file offset
// x + 8), then a sprite bank with no frames (768 palette bytes, u32 0), 16,384 animation bytes and a
// 400-byte battle block, all plain and zero here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/master_tables.h"

namespace writers {

struct CharacterSheet {
  std::string shortName{}, fullName{}, text{};
  int32_t weaponKind = 0, level = 1, exp = 0, maxHp = 0, maxMp = 0, gauge = 0;
  int32_t str = 0, dex = 0, intel = 0, sp = 0, ac = 0, mr = 0, waitBase = 0;
  int32_t hpGrowth = 0, mpGrowth = 0, strGrowth = 0, dexGrowth = 0, intGrowth = 0;
  int32_t elements[5] = {1, 1, 1, 1, 1};
  std::string equipment[4] = {};
  int32_t hp = 0, mp = 0;
  uint32_t durability[4] = {};
  std::vector<Patch> extra{};  // at record offsets
};

// The 400-byte header before scrambling.
Bytes CharacterHeaderPlain(const CharacterSheet& sheet);
// The whole unpacked file as stored (header scrambled).
std::vector<uint8_t> CharacterFile(const CharacterSheet& sheet);

}  // namespace writers
