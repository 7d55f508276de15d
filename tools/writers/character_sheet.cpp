/*
 * Builds a character file by joining four parts in fixed order: the scrambled 400-byte header, the
 * sprite bank, the animation rows and the battle block. Only the header passes through Scramble.
 * The walking helpers supply matching graphics, since the rows of one index the eight sprites of
 * the other.
 */
#include "tools/writers/character_sheet.h"

#include "tools/writers/objects.h"
#include "tools/writers/scrambled.h"

namespace writers {

namespace {
constexpr size_t kHeader = 400;
constexpr size_t kFromRecord = 8;  // file offset = record offset + 8

void Put(std::vector<uint8_t>& h, size_t recordOffset, int32_t v) {
  for (int i = 0; i < 4; ++i)
    h.at(recordOffset + kFromRecord + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// Stops one byte short of `to`, so the zero-filled header supplies the NUL: the field from 8 to 40
// keeps at most 31 bytes.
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
  // Twenty words fill record offsets 140 to 219 and so end where the elements begin; the two
  // literal zeros hold offsets 144 and 156.
  const int32_t words[] = {c.weaponKind, 0,          c.level,    c.exp,       0,           c.maxHp,    c.maxMp,
                           c.gauge,      c.str,      c.dex,      c.intel,     c.sp,        c.ac,       c.mr,
                           c.waitBase,   c.hpGrowth, c.mpGrowth, c.strGrowth, c.dexGrowth, c.intGrowth};
  for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) Put(h, 140 + 4 * i, words[i]);
  for (int i = 0; i < 5; ++i) Put(h, 220 + 4 * i, c.elements[i]);
  for (int i = 0; i < 4; ++i) PutText(h, 240 + 12 * i, 252 + 12 * i, c.equipment[i]);
  Put(h, 288, c.hp);
  Put(h, 292, c.mp);
  for (int i = 0; i < 4; ++i) Put(h, 296 + 4 * i, static_cast<int32_t>(c.durability[i]));
  // Patches go in last so that they override the typed fields. Their offsets are record offsets,
  // and at() throws for a byte beyond the header.
  for (const Patch& p : c.extra) {
    for (size_t i = 0; i < p.bytes.size(); ++i) h.at(p.offset + kFromRecord + i) = p.bytes[i];
  }
  Bytes b;
  b.Raw(h.data(), h.size());
  return b;
}

std::vector<CharacterAnimation> WalkingAnimations() {
  std::vector<CharacterAnimation> rows;
  const char* kinds[] = {"基本待機", "歩き", "走り"};
  const char* directions = "URDL";
  for (int k = 0; k < 3; ++k) {
    for (uint32_t d = 0; d < 4; ++d) {
      CharacterAnimation a;
      a.name = std::string(kinds[k]) + directions[d];
      a.framesPerStep = k == 2 ? 4 : 8;
      a.stepCount = k == 0 ? 1 : 2;
      // Facing right (d = 1), standing shows sprite 2 alone, while walking and running alternate 2
      // and 3.
      a.sprites = k == 0 ? std::vector<uint32_t>{2 * d} : std::vector<uint32_t>{2 * d, 2 * d + 1};
      rows.push_back(a);
    }
  }
  return rows;
}

std::vector<uint8_t> WalkingBank(int width, int height) {
  std::array<Rgb6, 256> palette{};
  for (int i = 1; i <= 8; ++i) {
    // Bits 0 to 2 of i pick the bright channels. Colour 8 has none of them, and its blue of 32
    // keeps it apart from colour 4, whose blue is 63.
    palette[i] = {static_cast<uint8_t>(i & 1 ? 63 : 16), static_cast<uint8_t>(i & 2 ? 63 : 16),
                  static_cast<uint8_t>(i & 4 ? 63 : 8 * i / 2)};
  }
  std::vector<SpriteImage> frames;
  for (int i = 0; i < 8; ++i) {
    SpriteImage s;
    s.width = width, s.height = height, s.xOffset = -width / 2, s.yOffset = -height;
    s.pixels.assign(static_cast<size_t>(width) * height, static_cast<uint16_t>(i + 1));
    frames.push_back(s);
  }
  return WriteSpriteBank(palette, frames);
}

std::vector<uint8_t> CharacterFile(const CharacterSheet& c, const CharacterGraphics& g) {
  std::vector<uint8_t> out = Scramble(CharacterHeaderPlain(c).data());
  if (g.bank.empty()) {
    // An empty bank still takes up 772 zero bytes, so the animation rows keep their place after
    // it.
    out.resize(out.size() + 768 + 4, 0);
  } else {
    out.insert(out.end(), g.bank.begin(), g.bank.end());
  }
  Bytes rows;
  for (const CharacterAnimation& a : g.animations) {
    // Cutting to 15 bytes before filling 16 guarantees a NUL after the name.
    rows.Fixed(a.name.substr(0, 15), 16);
    rows.U32(a.framesPerStep);
    rows.U32(a.stepCount);
    for (size_t i = 0; i < 10; ++i) rows.U32(i < a.sprites.size() ? a.sprites[i] : 0);
  }
  // Pads to 256 rows, and also drops rows beyond the 256th.
  rows.data().resize(256 * 64, 0);
  out.insert(out.end(), rows.data().begin(), rows.data().end());
  std::vector<uint8_t> battle = g.battle;
  battle.resize(400, 0);
  out.insert(out.end(), battle.begin(), battle.end());
  return out;
}

}  // namespace writers
