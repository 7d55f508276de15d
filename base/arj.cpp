#include "base/arj.h"

#include <cstdint>
#include <cstring>

#include "base/backcopy.h"
#include "base/bytereader.h"
#include "base/memory.h"

// ---- CRC-32, eight bytes a step ----

namespace {

struct CrcTables {
  uint32_t t[8][256];
  constexpr CrcTables() : t{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};
constexpr CrcTables kCrc;

}  // namespace

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc) {
  crc = ~crc;
  while (n >= 8) {
    uint32_t a = LoadU32LE(p) ^ crc, b = LoadU32LE(p + 4);
    crc = kCrc.t[7][a & 0xFF] ^ kCrc.t[6][(a >> 8) & 0xFF] ^ kCrc.t[5][(a >> 16) & 0xFF] ^ kCrc.t[4][a >> 24] ^
          kCrc.t[3][b & 0xFF] ^ kCrc.t[2][(b >> 8) & 0xFF] ^ kCrc.t[1][(b >> 16) & 0xFF] ^ kCrc.t[0][b >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) crc = kCrc.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

const char* ArjResultText(int result) {
  switch (result) {
    case kArjOk:
      return "ok";
    case kArjNoMainHeader:
      return "no ARJ main header";
    case kArjBadMemberHeader:
      return "damaged ARJ member header";
    case kArjNoMember:
      return "ARJ archive holds no member";
    case kArjUnsupportedMethod:
      return "unsupported ARJ method";
    case kArjTooLarge:
      return "ARJ member too large";
    case kArjBadData:
      return "damaged ARJ data";
    case kArjBadCrc:
      return "ARJ member fails its CRC";
  }
  return "ARJ error";
}

// ---- headers ----

namespace {

enum class HeaderRead { Ok, End, Bad };

constexpr uint16_t kHeaderId = 0xEA60;  // the bytes 60 EA that open every header

// A basic header at the reader's position: the id, its size, the header, its CRC. End for a size of 0 (the
// end of the archive); on Ok the header is at *basic (size *basicSize) and the reader behind its CRC.
HeaderRead ReadBasicHeader(ByteReader& r, const uint8_t** basic, uint32_t* basicSize) {
  const uint32_t id = r.U16();
  const uint32_t size = r.U16();
  if (!r.ok() || id != kHeaderId) return HeaderRead::Bad;
  if (size == 0) return HeaderRead::End;
  if (size > kArjMaxHeader) return HeaderRead::Bad;
  const uint8_t* h = r.Take(size);
  const uint32_t crc = r.U32();
  if (!r.ok() || Crc32(h, size) != crc) return HeaderRead::Bad;
  *basic = h;
  *basicSize = size;
  return HeaderRead::Ok;
}

// A header at pos: the basic header, then extended headers up to a size of 0. On Ok the basic header is at
// *basic (size *basicSize) and *next is behind the last extended header.
HeaderRead ReadHeader(const uint8_t* file, size_t fileSize, size_t pos, const uint8_t** basic, uint32_t* basicSize,
                      size_t* next) {
  ByteReader r(file, fileSize);
  r.Seek(pos);
  const uint8_t* h = nullptr;
  uint32_t size = 0;
  const HeaderRead read = ReadBasicHeader(r, &h, &size);
  if (read != HeaderRead::Ok) return read;
  for (;;) {
    const uint32_t ext = r.U16();
    if (!r.ok()) return HeaderRead::Bad;
    if (ext == 0) break;
    r.Skip(ext + 4u);  // the extended header and its CRC
  }
  *basic = h;
  *basicSize = size;
  *next = r.position();
  return HeaderRead::Ok;
}

}  // namespace

int ArjFindMember(const uint8_t* file, size_t fileSize, ArjMember* member) {
  size_t limit = fileSize < 2 ? 0 : fileSize - 2;
  if (limit > kArjSearchLimit) limit = kArjSearchLimit;
  size_t main = SIZE_MAX;
  for (size_t pos = 0; pos < limit; ++pos) {
    if (file[pos] != 0x60 || file[pos + 1] != 0xEA) continue;
    ByteReader r(file + pos, fileSize - pos);
    const uint8_t* h;
    uint32_t size;
    if (ReadBasicHeader(r, &h, &size) == HeaderRead::Ok) {
      main = pos;
      break;
    }
  }
  if (main == SIZE_MAX) return kArjNoMainHeader;
  const uint8_t* h;
  uint32_t size;
  size_t next;
  if (ReadHeader(file, fileSize, main, &h, &size, &next) != HeaderRead::Ok) return kArjNoMainHeader;
  switch (ReadHeader(file, fileSize, next, &h, &size, &next)) {
    case HeaderRead::Ok:
      break;
    case HeaderRead::End:
      return kArjNoMember;
    case HeaderRead::Bad:
      return kArjBadMemberHeader;
  }
  // The fixed fields run to the host data at +28; the name starts at the first-header size.
  ByteReader fields(h, size);
  const uint32_t first = fields.U8();
  if (size < 30 || first < 30 || first > size) return kArjBadMemberHeader;
  ArjMember m;
  fields.Skip(3);  // the archiver's versions and the host
  m.flags = fields.U8();
  m.method = fields.U8();
  fields.Skip(6);  // the file type, a reserved byte and the date
  m.packedSize = fields.U32();
  m.size = fields.U32();
  m.crc = fields.U32();
  m.dataOffset = next;
  if (fileSize - next < m.packedSize) return kArjBadMemberHeader;
  *member = m;
  return kArjOk;
}

// ---- methods 1 to 3 ----

namespace {

constexpr int kNC = 510;  // 256 literals and the match lengths 3..256
constexpr int kNP = 17;   // position classes (the dictionary needs 15)
constexpr int kNT = 19;   // code-length codes
constexpr int kCBits = 9;
constexpr int kPBits = 5;
constexpr int kTBits = 5;
constexpr uint32_t kMinMatch = 3;

// MSB-first bits through a 64-bit buffer; bytes past the input read as 0.
struct BitReader {
  const uint8_t* ip;
  const uint8_t* end;
  uint64_t buf = 0;  // the next bits, left-aligned
  int count = 0;     // bits valid in buf

  // At least 56 bits valid afterwards.
  inline void Refill() {
    if (end - ip >= 8) {
      uint64_t v;
      std::memcpy(&v, ip, 8);
      v = __builtin_bswap64(v);
      buf |= v >> count;
      ip += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56) {
      uint64_t b = ip < end ? *ip++ : 0;
      buf |= b << (56 - count);
      count += 8;
    }
  }
  inline uint32_t Peek(int n) const { return static_cast<uint32_t>(buf >> (64 - n)); }
  inline void Skip(int n) {
    buf <<= n;
    count -= n;
  }
  // n <= 32 bits; refills as needed.
  inline uint32_t Get(int n) {
    if (n == 0) return 0;
    if (count < n) Refill();
    uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
};

// A canonical Huffman decoder as the format assigns its codes: shorter codes first, within a length by
// symbol. Codes up to kBits long decode by one table look-up; longer ones (up to 16) by the canonical
// limits.
template <int kSymbols, int kBits>
struct Huffman {
  static constexpr uint16_t kLong = 0xFFFF;
  static constexpr uint16_t kNone = 0xFFFE;  // a table with no codes
  uint16_t table[1 << kBits];                // symbol << 5 | length
  uint32_t first[18];                        // left-aligned first code of each length
  uint32_t limit[18];                        // its exclusive end
  uint16_t base[18];                         // index in sorted of the first symbol of each length
  uint16_t sorted[kSymbols];
  uint8_t lengths[kSymbols];

  // Every code decodes to symbol, in 0 bits.
  void Single(uint32_t symbol) {
    for (uint16_t& e : table) e = static_cast<uint16_t>(symbol << 5);
    std::memset(lengths, 0, sizeof lengths);
  }

  // Builds from lengths[]; false for a length above 16 or a set of lengths that is not a complete prefix
  // code. All lengths 0 make a table whose every look-up fails.
  bool Build() {
    uint32_t count[18] = {};
    for (int i = 0; i < kSymbols; ++i) {
      if (lengths[i] > 16) return false;
      ++count[lengths[i]];
    }
    count[0] = 0;
    uint32_t code = 0;
    uint16_t index = 0;
    for (int len = 1; len <= 16; ++len) {
      first[len] = code;
      base[len] = index;
      code += count[len] << (16 - len);
      limit[len] = code;
      index = static_cast<uint16_t>(index + count[len]);
    }
    if (code == 0) {
      for (uint16_t& e : table) e = kNone;
      return true;
    }
    if (code != (1u << 16)) return false;
    uint16_t next[18];
    std::memcpy(next, base, sizeof next);
    for (int i = 0; i < kSymbols; ++i) {
      if (lengths[i]) sorted[next[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    for (int len = 1; len <= 16; ++len) {
      for (uint32_t k = 0; k < count[len]; ++k) {
        uint32_t c = first[len] + (k << (16 - len));
        uint32_t slot = c >> (16 - kBits);
        if (len <= kBits) {
          uint16_t e = static_cast<uint16_t>((sorted[base[len] + k] << 5) | len);
          uint32_t span = 1u << (kBits - len);
          for (uint32_t s = 0; s < span; ++s) table[slot + s] = e;
        } else {
          table[slot] = kLong;
        }
      }
    }
    return true;
  }

  // The next symbol; -1 when the table has no codes. The reader holds at least 16 bits.
  inline int Decode(BitReader& r) const {
    uint16_t e = table[r.Peek(kBits)];
    if (e < kNone) {
      r.Skip(e & 31);
      return e >> 5;
    }
    if (e == kNone) return -1;
    uint32_t v = r.Peek(16);
    for (int len = kBits + 1; len <= 16; ++len) {
      if (v < limit[len]) {
        r.Skip(len);
        return sorted[base[len] + ((v - first[len]) >> (16 - len))];
      }
    }
    return -1;
  }
};

using CTable = Huffman<kNC, 12>;
using PTable = Huffman<kNP, 10>;
using TTable = Huffman<kNT, 10>;

// The lengths of a small table (the code-length codes or the positions): a count, then 3-bit lengths that
// go on in unary from 7; after the special-th length a 2-bit count of zero lengths.
template <typename Table>
bool ReadSmallLengths(BitReader& r, Table& t, int symbols, int countBits, int special) {
  r.Refill();
  uint32_t n = r.Get(countBits);
  if (n == 0) {
    uint32_t c = r.Get(countBits);
    if (c >= static_cast<uint32_t>(symbols)) return false;
    t.Single(c);
    return true;
  }
  if (n > static_cast<uint32_t>(symbols)) return false;
  std::memset(t.lengths, 0, sizeof t.lengths);
  uint32_t i = 0;
  while (i < n) {
    r.Refill();
    uint32_t c = r.Peek(3);
    if (c == 7) {
      // Ones after the 111 add to the length; a 0 ends them.
      uint32_t mask = 1u << 12;
      uint32_t bits = r.Peek(16);
      while (mask && (bits & mask)) {
        mask >>= 1;
        ++c;
      }
      if (c > 16) return false;
      r.Skip(static_cast<int>(c - 3));
    } else {
      r.Skip(3);
    }
    t.lengths[i++] = static_cast<uint8_t>(c);
    if (static_cast<int>(i) == special) {
      uint32_t zeros = r.Get(2);
      if (i + zeros > static_cast<uint32_t>(symbols)) return false;
      i += zeros;  // already 0
    }
  }
  return t.Build();
}

bool ReadCLengths(BitReader& r, CTable& c, const TTable& t) {
  r.Refill();
  uint32_t n = r.Get(kCBits);
  if (n == 0) {
    uint32_t sym = r.Get(kCBits);
    if (sym >= static_cast<uint32_t>(kNC)) return false;
    c.Single(sym);
    return true;
  }
  if (n > static_cast<uint32_t>(kNC)) return false;
  std::memset(c.lengths, 0, sizeof c.lengths);
  uint32_t i = 0;
  while (i < n) {
    r.Refill();
    int code = t.Decode(r);
    if (code < 0) return false;
    if (code <= 2) {
      uint32_t zeros = code == 0 ? 1 : code == 1 ? r.Get(4) + 3 : r.Get(kCBits) + 20;
      if (i + zeros > static_cast<uint32_t>(kNC)) return false;
      i += zeros;
    } else {
      c.lengths[i++] = static_cast<uint8_t>(code - 2);
    }
  }
  return c.Build();
}

struct Tables {
  CTable c;
  PTable p;
  TTable t;
};

}  // namespace

int ArjDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, uint32_t dstSize) {
  static thread_local Tables tables;
  Tables& tb = tables;
  BitReader r{src, src + srcSize};
  r.Refill();
  uint8_t* op = dst;
  uint8_t* end = dst + dstSize;
  uint32_t blockLeft = 0;
  while (op < end) {
    if (blockLeft == 0) {
      r.Refill();
      blockLeft = r.Get(16);
      if (blockLeft == 0) blockLeft = 65536;  // the format's counter wraps
      if (!ReadSmallLengths(r, tb.t, kNT, kTBits, 3) || !ReadCLengths(r, tb.c, tb.t) ||
          !ReadSmallLengths(r, tb.p, kNP, kPBits, -1)) {
        return kArjBadData;
      }
    }
    --blockLeft;
    r.Refill();
    int c = tb.c.Decode(r);
    if (c < 0) return kArjBadData;
    if (c < 256) {
      *op++ = static_cast<uint8_t>(c);
      continue;
    }
    uint32_t len = static_cast<uint32_t>(c) - (256 - kMinMatch);
    int p = tb.p.Decode(r);
    if (p < 0) return kArjBadData;
    uint32_t dist = 1;
    if (p > 0) dist += (1u << (p - 1)) + r.Get(p - 1);
    if (dist > kArjDictionary || dist > static_cast<size_t>(op - dst)) return kArjBadData;
    if (len > lz::Room(op, end)) len = static_cast<uint32_t>(end - op);  // the last match may run over
    lz::BackCopy(op, end, dist, len);
    op += len;
  }
  return kArjOk;
}

int ArjUnpack(const uint8_t* file, size_t fileSize, uint8_t** out, uint32_t* size) {
  ArjMember m;
  int result = ArjFindMember(file, fileSize, &m);
  if (result != kArjOk) return result;
  if (m.flags & 0x01) return kArjUnsupportedMethod;  // garbled (enciphered)
  if (m.method > 3) return kArjUnsupportedMethod;
  if (m.size > kArjMaxSize) return kArjTooLarge;
  if (m.method == 0 && m.packedSize < m.size) return kArjBadMemberHeader;
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(m.size));
  const uint8_t* data = file + m.dataOffset;
  if (m.method == 0) {
    std::memcpy(buffer, data, m.size);
  } else {
    result = ArjDecode(data, m.packedSize, buffer, m.size);
  }
  if (result == kArjOk && Crc32(buffer, m.size) != m.crc) result = kArjBadCrc;
  if (result != kArjOk) {
    MemFree(buffer, m.size);
    return result;
  }
  *out = buffer;
  *size = m.size;
  return kArjOk;
}
