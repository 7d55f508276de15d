#include "base/unpack.h"

#include <array>
#include <cstring>

#include "base/backcopy.h"
#include "base/bytereader.h"

namespace {

using lz::BackCopy;
using lz::kSlack;
using lz::Room;

// The back-copy with its common case first: a source 16 or more bytes back, where the destination has room
// for the overrun of wide moves. The first kFirstMoves bytes are moved whether the copy needs them all or not
// (most copies are no longer, and a loop's end is hard to foresee: 64 suits method A's copies, 32 method B's
// shorter ones), the rest in 32-byte moves when the source is that far back, else 16-byte ones.
template <uint32_t kFirstMoves>
inline void CopyBack(uint8_t* op, uint8_t* end, uint32_t off, uint32_t len) {
  if (off >= 16 && Room(op, end) >= len + kFirstMoves) {
    const uint8_t* from = op - off;
    for (uint32_t i = 0; i < kFirstMoves; i += 16) std::memcpy(op + i, from + i, 16);
    if (len <= kFirstMoves) return;
    uint8_t* stop = op + len;
    op += kFirstMoves;
    from += kFirstMoves;
    if (off >= 32) {
      do {
        std::memcpy(op, from, 32);
        op += 32;
        from += 32;
      } while (op < stop);
    } else {
      do {
        std::memcpy(op, from, 16);
        op += 16;
        from += 16;
      } while (op < stop);
    }
  } else {
    BackCopy(op, end, off, len);
  }
}

// The sum of the length extensions of method A from ip on (bytes 011xxxxx, each adding its low five bits),
// and ip moved behind them. Eight bytes are looked at at once where the block holds them: the extensions among
// them are the ones before the first byte that is none, summed in one multiply.
inline uint32_t MoreExtensions(const uint8_t*& ip, const uint8_t* blockEnd) {
  uint32_t sum = 0;
  while (Room(ip, blockEnd) >= 8) {
    const uint64_t w = LoadU64LE(ip);
    const uint64_t top = (w ^ 0x6060606060606060u) & 0xE0E0E0E0E0E0E0E0u;
    // Bit 7 of each byte: set where the byte is no extension.
    const uint64_t none = (top | ((top & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu)) & 0x8080808080808080u;
    const uint64_t taken = ((none & (0 - none)) >> 7) - 1;  // the bytes before the first that is none
    sum += static_cast<uint32_t>(((w & taken & 0x1F1F1F1F1F1F1F1Fu) * 0x0101010101010101u) >> 56);
    if (none) {
      ip += static_cast<uint32_t>(__builtin_ctzll(none)) >> 3;
      return sum;
    }
    ip += 8;
  }
  while (ip < blockEnd && (*ip & 0xE0) == 0x60) sum += *ip++ & 0x1F;
  return sum;
}

constexpr uint32_t kRunStores = 128;
// Method A over one block's data [ip, blockEnd). Every step must end inside the block.
inline bool UnpackA(const uint8_t* ip, const uint8_t* blockEnd, const uint8_t* srcEnd, uint8_t* base,
                    uint8_t*& out, uint8_t* end) {
  uint8_t* op = out;
  while (ip < blockEnd) {
    uint32_t b = *ip++;
    if (b & 0x80) {
      if (ip >= blockEnd) return false;
      uint32_t off = ((b & 0x1F) << 8) | *ip++;
      uint32_t len = ((b >> 5) & 3) + 4;
      // Length extensions: the end test comes before each one, so a continuation byte is never taken. The
      // first is taken without a branch on it (whether a copy has one is hard to foresee); a byte that is no
      // extension leaves ip where it was, and the loop then stops at its first test.
      if (ip < blockEnd) {
        const uint32_t x = *ip;
        const uint32_t extension = (x & 0xE0) == 0x60;
        len += (x & 0x1F) & (0u - extension);
        ip += extension;
      }
      if (ip < blockEnd && (*ip & 0xE0) == 0x60) len += MoreExtensions(ip, blockEnd);
      if (off == 0 || off > static_cast<size_t>(op - base) || len > Room(op, end)) {
        out = op;
        return false;
      }
      CopyBack<64>(op, end, off, len);
      op += len;
    } else if (b & 0x40) {
      uint32_t len = (b & 0x0F) + 4;
      if (b & 0x10) {
        if (ip >= blockEnd) return false;
        len = ((b & 0x0F) << 8) + *ip++ + 4;
      }
      if (ip >= blockEnd || len > Room(op, end)) {
        out = op;
        return false;
      }
      const uint8_t value = *ip++;
      if (len <= kRunStores && Room(op, end) >= kRunStores) {
        // A short run (most are): stored whole whether it needs all the bytes or not.
        const uint64_t v = value * 0x0101010101010101u;
        for (uint32_t i = 0; i < kRunStores; i += 8) std::memcpy(op + i, &v, 8);
      } else {
        std::memset(op, value, len);
      }
      op += len;
    } else {
      uint32_t count = b & 0x1F;
      if (b & 0x20) {
        if (ip >= blockEnd) return false;
        count = (count << 8) | *ip++;
      }
      if (count > Room(ip, blockEnd) || count > Room(op, end)) {
        out = op;
        return false;
      }
      if (count <= 32 && Room(ip, srcEnd) >= 32 && Room(op, end) >= 32) {
        std::memcpy(op, ip, 32);
      } else {
        std::memcpy(op, ip, count);
      }
      ip += count;
      op += count;
    }
  }
  out = op;
  return true;
}

// Method B from the marker byte at ip. Returns the position behind the end code, or null for a broken
// stream. The size field is not used: the end code ends the block, the stored size bounds the reads.
struct FlagReader {
  const uint8_t* ip;
  const uint8_t* srcEnd;
  uint32_t flags;
  uint32_t count;  // flag bits left in the current unit
  bool ok;

  // A new 16-bit flag unit is fetched from the input only when a bit is needed and none is left.
  inline bool Refill() {
    if (Room(ip, srcEnd) < 2) {
      ok = false;
      return false;
    }
    flags = LoadU16LE(ip);
    ip += 2;
    count = 16;
    return true;
  }
  inline uint32_t Bit() {
    if (count == 0 && !Refill()) return 0;
    uint32_t bit = flags & 1;
    flags >>= 1;
    --count;
    return bit;
  }
  // n bits, the first one read the most significant.
  inline uint32_t Bits(uint32_t n) {
    uint32_t v = 0;
    while (n--) v = (v << 1) | Bit();
    return v;
  }
  inline uint32_t Byte() {
    if (ip >= srcEnd) {
      ok = false;
      return 0;
    }
    return *ip++;
  }
};

// A copy's length code from its first bit (bit 0) on: 1 -> 2, 01 -> 3, 001 -> 4, 0001 -> 5, 00001 and three
// bits (the first the most significant) -> 6..13, 00000 -> a byte + 14 (length 0 here).
struct LengthCode {
  uint8_t bits;
  uint8_t length;
};
constexpr auto kLengthCodes = [] {
  std::array<LengthCode, 256> t{};
  for (uint32_t v = 0; v < 256; ++v) {
    uint32_t zeros = static_cast<uint32_t>(__builtin_ctz(v | 256));
    if (zeros < 4) {
      t[v] = {static_cast<uint8_t>(zeros + 1), static_cast<uint8_t>(zeros + 2)};
    } else if (zeros == 4) {
      t[v] = {8, static_cast<uint8_t>(6 + (((v >> 5) & 1) << 2 | ((v >> 6) & 1) << 1 | ((v >> 7) & 1)))};
    } else {
      t[v] = {5, 0};
    }
  }
  return t;
}();
// Five bits read one by one, the first the most significant.
constexpr auto kReversed5 = [] {
  std::array<uint32_t, 32> t{};
  for (uint32_t v = 0; v < 32; ++v)
    t[v] = (v & 1) << 4 | ((v >> 1) & 1) << 3 | ((v >> 2) & 1) << 2 | ((v >> 3) & 1) << 1 | ((v >> 4) & 1);
  return t;
}();

inline const uint8_t* UnpackB(const uint8_t* ip, const uint8_t* srcEnd, uint8_t* base, uint8_t*& out,
                              uint8_t* end) {
  // ip stands on the marker; the first flag unit is the 8-bit byte after it.
  if (Room(ip, srcEnd) < 2) return nullptr;
  FlagReader r{ip + 2, srcEnd, ip[1], 8, true};
  uint8_t* op = out;
  for (;;) {
    if (r.count == 0 && !r.Refill()) break;
    // A stretch of 0 flags is a stretch of literals: take as many as the bits in hand hold at once (often
    // none; the bits in hand are never more than 16).
    uint32_t lits = static_cast<uint32_t>(__builtin_ctz(r.flags | (1u << r.count)));
    if (Room(r.ip, srcEnd) >= 32 && Room(op, end) >= 32) {
      std::memcpy(op, r.ip, 32);
    } else if (lits > Room(r.ip, srcEnd) || lits > Room(op, end)) {
      r.ok = false;
      break;
    } else {
      std::memcpy(op, r.ip, lits);
    }
    op += lits;
    r.ip += lits;
    r.flags >>= lits;
    r.count -= lits;
    if (r.count == 0) continue;
    // A 1 flag: a copy, a run or the end. A copy is decoded from the bits at once. Its code may run past
    // the unit: the reader fetches the next unit when it needs the first bit beyond it, which is before the
    // copy's first byte when the unit ends inside the kind bit (bit 1) or, for a 13-bit offset, the offset's
    // high bits (bits 2..6); else behind that byte. The next unit is then taken from that place and set
    // above the bits left, so that the whole code (at most 15 bits) is in hand. Runs and the end code go bit
    // by bit below, as does any code when fewer than 8 bytes are left (its bytes may be missing).
    if (Room(r.ip, srcEnd) >= 8) {
      // Written without branches on the bits (they are hard to foresee), from one load of the next 8 bytes
      // (a code takes at most 6): both possible next units are taken from it and used or not, through masks.
      const uint64_t w = LoadU64LE(r.ip);
      uint32_t f = r.flags, c = r.count;
      const uint32_t fetchEarly = static_cast<uint32_t>(c < 2) | ((f >> 1) & static_cast<uint32_t>(c < 7));
      f |= (static_cast<uint32_t>(w & 0xFFFF) << c) & (0u - fetchEarly);
      c += fetchEarly << 4;
      const uint64_t rest = w >> (fetchEarly << 4);  // from the offset's byte on
      const uint32_t wide = (f >> 1) & 1;
      const uint32_t first = 2 + 5 * wide;
      const uint32_t off = ((kReversed5[(f >> 2) & 31] & (0u - wide)) << 8) | static_cast<uint32_t>(rest & 255);
      if (off > 1 || !wide) {
        // The length code is read once, from the bits in hand with the next unit set above them: the code's
        // own bits decide where it ends, so it reads the same whether or not it reaches into that unit, and
        // the unit is taken only when it does.
        const uint64_t late = rest >> 8;  // from behind the offset's byte
        const uint64_t withLate = f | (late & 0xFFFF) << c;
        const LengthCode e = kLengthCodes[(withLate >> first) & 255];
        const uint32_t used = first + e.bits;
        const uint32_t fetchLate = (c - used) >> 31;  // the code reaches past the bits in hand
        const uint32_t lateMask = 0u - fetchLate;
        f = (f & ~lateMask) | (static_cast<uint32_t>(withLate) & lateMask);
        c += fetchLate << 4;
        const uint32_t lenByte = static_cast<uint32_t>(late >> (fetchLate << 4)) & 255;
        const uint32_t byteLen = e.length == 0;
        const uint32_t len = e.length + ((lenByte + 14u) & (0u - byteLen));
        r.ip += 1 + 2 * (fetchEarly + fetchLate) + byteLen;
        r.flags = f >> used;
        r.count = c - used;
        // off - 1 wraps for the offset 0.
        if (off - 1 >= static_cast<size_t>(op - base) || len > Room(op, end)) {
          r.ok = false;
          break;
        }
        CopyBack<32>(op, end, off, len);
        op += len;
        continue;
      }
      // A run or the end: the unit fetched early (if any) is the one the bit reader would fetch next.
      r.ip += 2 * fetchEarly;
      r.flags = f;
      r.count = c;
    }
    r.flags >>= 1;  // the 1 flag
    --r.count;
    uint32_t off;
    if (r.Bit() == 0) {
      off = r.Byte();
    } else {
      uint32_t h = r.Bits(5);
      off = (h << 8) | r.Byte();
      if (!r.ok) break;
      if (off == 0) {
        out = op;
        return r.ip;
      }
      if (off == 1) {
        // A long count is 4 bits, then a byte, read in that order: the bits may fetch a flag word from the
        // input first.
        uint32_t n;
        if (r.Bit()) {
          uint32_t high = r.Bits(4);
          n = (high << 8) | r.Byte();
        } else {
          n = r.Bits(4);
        }
        uint32_t value = r.Byte();
        n += 14;
        if (!r.ok || n > Room(op, end)) {
          r.ok = false;
          break;
        }
        std::memset(op, static_cast<int>(value), n);
        op += n;
        continue;
      }
    }
    uint32_t len;
    if (r.Bit()) {
      len = 2;
    } else if (r.Bit()) {
      len = 3;
    } else if (r.Bit()) {
      len = 4;
    } else if (r.Bit()) {
      len = 5;
    } else if (r.Bit()) {
      len = r.Bits(3) + 6;
    } else {
      len = r.Byte() + 14;
    }
    if (!r.ok || off == 0 || off > static_cast<size_t>(op - base) || len > Room(op, end)) {
      r.ok = false;
      break;
    }
    BackCopy(op, end, off, len);
    op += len;
  }
  out = op;
  return nullptr;
}

}  // namespace

int32_t ArchiveUnpack(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, uint8_t* dstEnd) {
  const uint8_t* p = *src;
  uint8_t* base = *dst;
  uint8_t* op = base;
  bool ok = false;
  for (;;) {
    if (Room(p, srcEnd) < 3) break;
    const uint8_t* blockStart = p;
    uint32_t size = LoadU16LE(p);
    if (p[2] == 0) {
      p = UnpackB(p + 2, srcEnd, base, op, dstEnd);
      if (!p) {
        p = blockStart;
        break;
      }
    } else {
      if (size < 2 || size > Room(blockStart, srcEnd)) break;
      const uint8_t* blockEnd = blockStart + size;
      if (!UnpackA(p + 2, blockEnd, srcEnd, base, op, dstEnd)) break;
      p = blockEnd;
    }
    if (p >= srcEnd) break;
    if (*p++ == 0) {
      ok = true;
      break;
    }
  }
  *src = p;
  *dst = op;
  return ok ? static_cast<int32_t>(op - base) : kUnpackCorrupt;
}
