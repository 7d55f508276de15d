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
  if ((off & (off - 1)) == 0 && off < 16) {
    // A period of 2, 4 or 8 bytes fills eight bytes whole: spread by one multiply, stored 16 bytes a step.
    uint64_t v;
    std::memcpy(&v, from, 8);
    if (off == 2) v = (v & 0xFFFF) * 0x0001000100010001u;
    if (off == 4) v = (v & 0xFFFFFFFF) * 0x0000000100000001u;
    do {
      std::memcpy(out, &v, 8);
      std::memcpy(out + 8, &v, 8);
      out += 16;
    } while (out < stop);
    return;
  }
  if (off < 16) {
    // A short period: its bytes repeated over 16, stored again and again whole periods apart. Copying from
    // the bytes just written would load across the last stores, which the processor cannot forward and waits
    // on at every step; the pattern is read once. The last store may run up to 15 bytes past the copy, inside
    // the slack.
    uint8_t pattern[16];
    for (uint32_t i = 0, j = 0; i < 16; ++i) {
      pattern[i] = from[j];
      if (++j == off) j = 0;
    }
    const uint32_t step = 16 - 16 % off;
    do {
      std::memcpy(out, pattern, 16);
      out += step;
    } while (out < stop);
    return;
  }
  do {
    std::memcpy(out, from, 8);
    out += 8;
    from += 8;
  } while (out < stop);
}

}  // namespace lz
