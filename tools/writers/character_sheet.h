// A character file "%s._ch" of data archive 1, as it unpacks: a 400-byte scrambled header whose bytes 16 to
// 399 are the character sheet (a record's bytes 8 to 391, so a field at record offset x lies at file offset
// x + 8), then a sprite bank (tools/writers/objects.h), 256 animation rows of 64 bytes (name[16], u32 frames
// per step, u32 step count, 10 u32 sprite indices) and a 400-byte battle block, all plain. Without graphics
// the bank has no frames and the rest is zero.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/master_tables.h"
#include "tools/writers/sprites.h"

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

struct CharacterAnimation {
  std::string name{};  // cut to 15 bytes
  uint32_t framesPerStep = 1;
  uint32_t stepCount = 1;
  std::vector<uint32_t> sprites{};  // 0-based; at most 10 are written
};

struct CharacterGraphics {
  std::vector<uint8_t> bank{};                   // a whole sprite bank (empty: one of no frames)
  std::vector<CharacterAnimation> animations{};  // rows 0 on; the other rows stay zero
  std::vector<uint8_t> battle{};                 // cut or padded to 400 bytes
};

// The twelve rows every walker runs, standing, walking and running in each direction (up, right, down, left):
// "基本待機U".."基本待機L" show sprite 2d, "歩きU".."歩きL" and "走りU".."走りL" step through sprites 2d and
// 2d + 1 (d the direction), so the bank needs 8 sprites.
std::vector<CharacterAnimation> WalkingAnimations();
// A bank of 8 sprites of width x height (base point at their bottom centre), sprite i filled with colour
// i + 1 of a palette whose colours 1..8 are distinct.
std::vector<uint8_t> WalkingBank(int width, int height);

// The 400-byte header before scrambling.
Bytes CharacterHeaderPlain(const CharacterSheet& sheet);
// The whole unpacked file as stored (header scrambled).
std::vector<uint8_t> CharacterFile(const CharacterSheet& sheet, const CharacterGraphics& graphics = {});

}  // namespace writers
