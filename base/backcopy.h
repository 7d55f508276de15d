// The forward back-copy shared by the unpackers: byte-exact overlap semantics, wide copies where the
// destination has room for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lz {

// Room past a copy's end that the wide copies may write into when the destination has it.
constexpr size_t kSlack = 32;

inline size_t Room(const uint8_t* p, const uint8_t* end) { return static_cast<size_t>(end - p); }

// Copies len bytes from out - off to out, forward, so that an offset below the length repeats the last off
// bytes. The caller has checked 1 <= off <= bytes written so far and len <= room.
inline void BackCopy(uint8_t* out, uint8_t* end, uint32_t off, uint32_t len) {
  const uint8_t* from = out - off;
  if (Room(out, end) < len + kSlack) {
    for (uint32_t i = 0; i < len; ++i) out[i] = from[i];
    return;
  }
  if (off == 1) {
    std::memset(out, out[-1], len);
    return;
  }
  uint8_t* stop = out + len;
  if (off < 8) {
    // Lay down the pattern until the distance to its copy is at least 8, then copy in words: a pattern
    // repeated m times has the period off * m as well.
    uint32_t dist = off;
    while (dist < 8) dist += off;
    uint32_t head = dist < len ? dist : len;
    for (uint32_t i = 0; i < head; ++i) out[i] = from[i];
    out += head;
    from = out - dist;
    if (out >= stop) return;
  }
  do {
    std::memcpy(out, from, 8);
    out += 8;
    from += 8;
  } while (out < stop);
}

}  // namespace lz
