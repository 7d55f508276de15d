/*
 * Lays out a group as a 14-byte head and fixed-size enemy records, then scrambles the whole.
 */
#include "tools/writers/enemy_group.h"

#include <cstring>

#include "tools/writers/bytes.h"
#include "tools/writers/scrambled.h"

namespace writers {

namespace {
constexpr size_t kRecordSize = 324;
}

std::vector<uint8_t> EnemyGroupPlain(const EnemyGroupContent& group) {
  Bytes out;
  out.Fixed(group.header, 10);
  // A count of 0 or more is stored as given, even if it disagrees with the records that follow.
  out.U32(static_cast<uint32_t>(group.count >= 0 ? group.count : static_cast<int64_t>(group.enemies.size())));
  for (const EnemyEntry& e : group.enemies) {
    Bytes r;
    std::string id = e.id.substr(0, 10);
    id.resize(10, ' ');
    r.Raw(id);
    r.Zeros(2);
    r.I32(e.level);
    r.I32(e.placement);
    r.I32(e.exp);
    r.I32(e.eld);
    r.Fixed(e.drop1, 10);
    r.Fixed(e.drop2, 10);
    r.I32(e.drop1Chance);
    r.I32(e.drop2Chance);
    r.Zeros(16);
    r.Fixed(e.equip1, 12);
    r.Fixed(e.equip2, 12);
    r.Zeros(72);
    for (size_t k = 0; k < 8; ++k) r.Fixed(k < e.patterns.size() ? e.patterns[k] : std::string(), 12);
    // The fields so far take 264 bytes, so 60 zeros complete the record.
    r.Zeros(kRecordSize - r.size());
    // Patches override the finished record; bytes that would fall past its end are dropped, so its
    // size holds.
    for (const Patch& p : e.extra) {
      for (size_t k = 0; k < p.bytes.size() && p.offset + k < kRecordSize; ++k)
        r.data()[p.offset + k] = p.bytes[k];
    }
    out.Raw(r.data().data(), r.size());
  }
  return out.data();
}

std::vector<uint8_t> EnemyGroupFile(const EnemyGroupContent& group) { return Scramble(EnemyGroupPlain(group)); }

}  // namespace writers
