#include "tools/writers/character_sheet.h"

#include "tools/writers/scrambled.h"

namespace writers {

namespace {
constexpr size_t kHeader = 400;
constexpr size_t kFromRecord = 8;  // file offset = record offset + 8

void Put(std::vector<uint8_t>& h, size_t recordOffset, int32_t v) {
  for (int i = 0; i < 4; ++i)
    h.at(recordOffset + kFromRecord + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void PutText(std::vector<uint8_t>& h, size_t from, size_t to, const std::string& s) {
  for (size_t i = 0; i < s.size() && from + i + 1 < to; ++i)
    h.at(from + i + kFromRecord) = static_cast<uint8_t>(s[i]);
}
}  // namespace

Bytes CharacterHeaderPlain(const CharacterSheet& c) {
  std::vector<uint8_t> h(kHeader, 0);
  PutText(h, 8, 40, c.shortName);
  PutText(h, 40, 104, c.fullName);
  PutText(h, 104, 140, c.text);
  const int32_t words[] = {c.weaponKind, 0,          c.level,    c.exp,       0,           c.maxHp,    c.maxMp,
                           c.gauge,      c.str,      c.dex,      c.intel,     c.sp,        c.ac,       c.mr,
                           c.waitBase,   c.hpGrowth, c.mpGrowth, c.strGrowth, c.dexGrowth, c.intGrowth};
  for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) Put(h, 140 + 4 * i, words[i]);
  for (int i = 0; i < 5; ++i) Put(h, 220 + 4 * i, c.elements[i]);
  for (int i = 0; i < 4; ++i) PutText(h, 240 + 12 * i, 252 + 12 * i, c.equipment[i]);
  Put(h, 288, c.hp);
  Put(h, 292, c.mp);
  for (int i = 0; i < 4; ++i) Put(h, 296 + 4 * i, static_cast<int32_t>(c.durability[i]));
  for (const Patch& p : c.extra) {
    for (size_t i = 0; i < p.bytes.size(); ++i) h.at(p.offset + kFromRecord + i) = p.bytes[i];
  }
  Bytes b;
  b.Raw(h.data(), h.size());
  return b;
}

std::vector<uint8_t> CharacterFile(const CharacterSheet& c) {
  std::vector<uint8_t> out = Scramble(CharacterHeaderPlain(c).data());
  out.resize(out.size() + 768 + 4 + 16384 + 400, 0);
  return out;
}

}  // namespace writers
