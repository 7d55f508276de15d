/*
 * Packs entries into blocks of method A or B codes and joins them into an archive's index and data
 * file. PackEntry builds one MatchFinder over the whole input, then EncodeA or EncodeB walks a
 * block's range, choosing between runs, back-copies and literals, and MethodA or MethodB turns
 * these choices into bytes. AppendBlock frames the result. Since matches may reach into earlier
 * blocks, a reader must unpack the blocks in order and keep the earlier output. BuildArchive lays
 * the stored entries end to end and records where they lie.
 */
#include "tools/writers/archive.h"

#include <algorithm>
#include <cstdio>

#include "tools/writers/bytes.h"

namespace writers {

// ---- method A codes ----

void MethodA::ShortLiteral(const uint8_t* p, uint32_t count) {
  out_.push_back(static_cast<uint8_t>(count & 0x1F));
  out_.insert(out_.end(), p, p + count);
}

void MethodA::LongLiteral(const uint8_t* p, uint32_t count) {
  out_.push_back(static_cast<uint8_t>(0x20 | ((count >> 8) & 0x1F)));
  out_.push_back(static_cast<uint8_t>(count));
  out_.insert(out_.end(), p, p + count);
}

// Long codes while 32 or more bytes remain, then a short one: 8200 bytes become 8191 and 9. A
// count of 0 writes nothing, so EncodeA can flush without checking and no empty 0x00 code gets
// out.
void MethodA::Literals(const uint8_t* p, size_t count) {
  while (count >= 32) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, 8191));
    LongLiteral(p, n);
    p += n;
    count -= n;
  }
  if (count) ShortLiteral(p, static_cast<uint32_t>(count));
}

void MethodA::ShortRun(uint32_t length, uint8_t value) {
  out_.push_back(static_cast<uint8_t>(0x40 | ((length - 4) & 0x0F)));
  out_.push_back(value);
}

void MethodA::LongRun(uint32_t length, uint8_t value) {
  uint32_t n = length - 4;
  out_.push_back(static_cast<uint8_t>(0x50 | ((n >> 8) & 0x0F)));
  out_.push_back(static_cast<uint8_t>(n));
  out_.push_back(value);
}

void MethodA::Run(size_t length, uint8_t value) {
  while (length) {
    // Never leave a tail shorter than 4.
    size_t n = std::min<size_t>(length, 4099);
    // For 4101, taking 4099 would leave 2, which no run code can hold; 4097 is taken instead and
    // leaves 4.
    if (length - n != 0 && length - n < 4) n = length - 4;
    if (n <= 19) {
      ShortRun(static_cast<uint32_t>(n), value);
    } else {
      LongRun(static_cast<uint32_t>(n), value);
    }
    length -= n;
  }
}

// The first byte holds the mark, base - 4 in two bits and the top five offset bits: offset 300
// with base 7 gives 0xE1 0x2C.
void MethodA::CopyCode(uint32_t offset, uint32_t base, const std::vector<uint8_t>& extensions) {
  out_.push_back(static_cast<uint8_t>(0x80 | (((base - 4) & 3) << 5) | ((offset >> 8) & 0x1F)));
  out_.push_back(static_cast<uint8_t>(offset));
  for (uint8_t e : extensions) out_.push_back(static_cast<uint8_t>(0x60 | (e & 0x1F)));
}

void MethodA::Copy(uint32_t offset, size_t length) {
  uint32_t base = static_cast<uint32_t>(std::min<size_t>(length, 7));
  std::vector<uint8_t> ext;
  for (size_t rest = length - base; rest;) {
    size_t e = std::min<size_t>(rest, 31);
    ext.push_back(static_cast<uint8_t>(e));
    rest -= e;
  }
  CopyCode(offset, base, ext);
}

// ---- method B codes ----

MethodB::MethodB() { out_ = {0x00, 0x00}; }

void MethodB::Bit(uint32_t bit) {
  // The check comes before the write, so a full unit is not replaced until another bit is needed,
  // and raw bytes appended meanwhile lie before the new unit. Bits fill a unit from bit 0 of its
  // first byte upwards.
  if (used_ == unitBits_) {
    unit_ = out_.size();
    out_.push_back(0);
    out_.push_back(0);
    unitBits_ = 16;
    used_ = 0;
  }
  if (bit) out_[unit_ + used_ / 8] |= static_cast<uint8_t>(1u << (used_ % 8));
  ++used_;
}

// Highest bit of the value first, although Bit fills its unit from the lowest bit up.
void MethodB::Bits(uint32_t value, uint32_t n) {
  while (n--) Bit((value >> n) & 1);
}

void MethodB::Literal(uint8_t b) {
  Bit(0);
  Byte(b);
}

// Lengths 2..5 are in unary, 6..13 are 00001 and three bits, 14..269 are 00000 and a raw byte.
// Length 9 is 00001 011. A length below 2 has no code.
void MethodB::Length(uint32_t length) {
  if (length <= 5) {
    Bits(1, length - 1);  // 1, 01, 001, 0001
  } else if (length <= 13) {
    Bits(1, 5);
    Bits(length - 6, 3);
  } else {
    Bits(0, 5);
    Byte(static_cast<uint8_t>(length - 14));
  }
}

void MethodB::Copy8(uint32_t offset, uint32_t length) {
  Bit(1);
  Bit(0);
  Byte(static_cast<uint8_t>(offset));
  Length(length);
}

// Offsets 0 and 1 must not come here: after this prefix they mean the end code and a run. Offset
// 300 puts 1 in the five bits and 0x2C in the byte.
void MethodB::Copy13(uint32_t offset, uint32_t length) {
  Bit(1);
  Bit(1);
  Bits(offset >> 8, 5);
  Byte(static_cast<uint8_t>(offset));
  Length(length);
}

void MethodB::ShortRun(uint32_t n, uint8_t value) {
  Bit(1);
  Bit(1);
  Bits(0, 5);
  Byte(1);
  Bit(0);
  Bits(n, 4);
  Byte(value);
}

void MethodB::LongRun(uint32_t n, uint8_t value) {
  Bit(1);
  Bit(1);
  Bits(0, 5);
  Byte(1);
  Bit(1);
  Bits(n >> 8, 4);
  Byte(static_cast<uint8_t>(n));
  Byte(value);
}

void MethodB::End() {
  Bit(1);
  Bit(1);
  Bits(0, 5);
  Byte(0);
}

void AppendBlock(std::vector<uint8_t>* out, const std::vector<uint8_t>& data, bool more) {
  uint32_t size = static_cast<uint32_t>(data.size() + 2);
  out->push_back(static_cast<uint8_t>(size));
  out->push_back(static_cast<uint8_t>(size >> 8));
  out->insert(out->end(), data.begin(), data.end());
  out->push_back(more ? 1 : 0);
}

// ---- the packers ----

namespace {

constexpr uint32_t kWindow = 8191;
constexpr uint32_t kHashBits = 15;
constexpr int kChainDepth = 48;
constexpr uint32_t kMaxMatch = 1024;

// Hash chains over 3-byte prefixes of the whole input: prev[i] is the last earlier position with the same
// hash, so a search at i walks only positions before it.
class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size) : data_(data), size_(size), prev_(size, -1) {
    std::vector<int32_t> head(1u << kHashBits, -1);
    for (size_t i = 0; i + 3 <= size; ++i) {
      uint32_t h = Hash(i);
      prev_[i] = head[h];
      head[h] = static_cast<int32_t>(i);
    }
  }

  struct Match {
    uint32_t length = 0;
    uint32_t offset = 0;
  };

  // The longest match at i not running past limit, with the nearest offset among equals.
  Match Find(size_t i, size_t limit) const {
    Match best;
    if (i + 3 > size_) return best;
    // limit may equal i, as when an encoder looks one byte past the last of its block; maxLen is
    // then 0 and no match results. A limit below i would wrap.
    size_t maxLen = std::min<size_t>(limit - i, kMaxMatch);
    int depth = kChainDepth;
    for (int32_t c = prev_[i]; c >= 0 && depth--; c = prev_[c]) {
      size_t off = i - static_cast<size_t>(c);
      // Chains run from near to far, so once an offset is too large the rest are too.
      if (off > kWindow) break;
      // To beat the best match, a candidate must also agree at the byte just past its length; one
      // that does not is skipped without a full comparison.
      if (best.length && data_[c + best.length] != data_[i + best.length]) continue;
      // The comparison may run past i, so a copy can overlap its own output. A hash collision can
      // leave n below 3.
      size_t n = 0;
      while (n < maxLen && data_[c + n] == data_[i + n]) ++n;
      if (n > best.length) {
        best.length = static_cast<uint32_t>(n);
        best.offset = static_cast<uint32_t>(off);
        if (n >= maxLen) break;
      }
    }
    return best;
  }

 private:
  uint32_t Hash(size_t i) const {
    uint32_t v = data_[i] | (data_[i + 1] << 8) | (data_[i + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  const uint8_t* data_;
  size_t size_;
  std::vector<int32_t> prev_;
};

size_t RunLength(const uint8_t* data, size_t i, size_t limit) {
  size_t n = 1;
  while (i + n < limit && data[i + n] == data[i]) ++n;
  return n;
}

std::vector<uint8_t> EncodeA(const MatchFinder& mf, const uint8_t* data, size_t start, size_t end) {
  MethodA a;
  // Bytes from litStart up to i are pending literals, written just before the next run or copy, or
  // at the end.
  size_t litStart = start;
  size_t i = start;
  auto flush = [&](size_t upTo) { a.Literals(data + litStart, upTo - litStart); };
  while (i < end) {
    size_t run = RunLength(data, i, std::min(end, i + 4099 * 4));
    auto m = mf.Find(i, end);
    if (run >= 4 && run >= m.length) {
      flush(i);
      a.Run(run, data[i]);
      i += run;
      litStart = i;
      continue;
    }
    if (m.length >= 4) {
      // Lazy step: if the match one byte on is at least 2 longer, this byte stays pending. A match
      // of 5 here gives way to 7 there, but not to 6.
      auto next = mf.Find(i + 1, end);
      if (next.length > m.length + 1) {
        ++i;
        continue;
      }
      flush(i);
      a.Copy(m.offset, m.length);
      i += m.length;
      litStart = i;
      continue;
    }
    ++i;
  }
  flush(end);
  return a.data();
}

std::vector<uint8_t> EncodeB(const MatchFinder& mf, const uint8_t* data, size_t start, size_t end) {
  MethodB b;
  size_t i = start;
  auto usable = [](const MatchFinder::Match& m) { return m.length >= 3 || (m.length == 2 && m.offset <= 255); };
  while (i < end) {
    size_t run = RunLength(data, i, std::min<size_t>(end, i + 4109));
    auto m = mf.Find(i, end);
    if (run >= 14 && run > m.length) {
      uint32_t n = static_cast<uint32_t>(run - 14);
      if (n <= 15) {
        b.ShortRun(n, data[i]);
      } else {
        b.LongRun(n, data[i]);
      }
      i += run;
      continue;
    }
    if (usable(m)) {
      auto next = mf.Find(i + 1, end);
      if (usable(next) && next.length > m.length + 1) {
        b.Literal(data[i++]);
        continue;
      }
      size_t len = m.length;
      while (len) {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(len, 269));
        // Length 270 would split into 269 and 1, and 1 has no code, so it becomes 268 and 2. The
        // offset holds for all pieces, as source and target advance together.
        if (len - n == 1) --n;  // keep every piece at 2 or more
        if (m.offset <= 255) {
          b.Copy8(m.offset, n);
        } else {
          b.Copy13(m.offset, n);
        }
        len -= n;
        i += n;
      }
      continue;
    }
    b.Literal(data[i++]);
  }
  b.End();
  return b.data();
}

}  // namespace

std::vector<uint8_t> PackEntry(const uint8_t* data, size_t size, Pack how, size_t blockInput) {
  if (how == Pack::kRaw) return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> out;
  // Six bytes result: 05 00 for the size, the marker 00, the flag unit 03, the end code's 00 and
  // the continuation byte 00.
  if (size == 0) {
    MethodB b;
    b.End();
    AppendBlock(&out, b.data(), false);
    return out;
  }
  // Either method's worst case for 32768 input bytes stays inside a block's 65,533 data bytes.
  blockInput = std::clamp<size_t>(blockInput, 1, 32768);
  // Built once over the whole input, so that a later block can copy from an earlier one.
  MatchFinder mf(data, size);
  for (size_t start = 0; start < size; start += blockInput) {
    size_t end = std::min(size, start + blockInput);
    std::vector<uint8_t> block;
    if (how == Pack::kMethodA) {
      block = EncodeA(mf, data, start, end);
    } else if (how == Pack::kMethodB) {
      block = EncodeB(mf, data, start, end);
    } else {
      std::vector<uint8_t> a = EncodeA(mf, data, start, end);
      std::vector<uint8_t> b = EncodeB(mf, data, start, end);
      block = a.size() <= b.size() ? std::move(a) : std::move(b);
    }
    AppendBlock(&out, block, end < size);
  }
  return out;
}

std::string ArchiveIndexName(int number) { return "vyk_dat" + std::to_string(number) + ".hdr"; }
std::string ArchiveDataName(int number) { return "vyk_dat" + std::to_string(number) + ".lib"; }

ArchiveImage BuildArchive(const std::vector<ArchiveItem>& items) {
  Bytes index;
  index.Zeros(16);
  ArchiveImage image;
  for (const ArchiveItem& item : items) {
    std::vector<uint8_t> stored = item.stored.empty() ? PackEntry(item.bytes, item.how) : item.stored;
    if (item.how == Pack::kRaw && item.stored.empty()) stored = item.bytes;
    // Taken before the bytes are appended, so it is where this entry starts: items stored in 100
    // and 50 bytes get offsets 0 and 100.
    uint32_t offset = stored.empty() ? 0 : static_cast<uint32_t>(image.data.size());
    index.Fixed(item.name, 15);
    index.U8(0);
    index.U32(offset);
    index.U32(static_cast<uint32_t>(stored.size()));
    index.Zeros(8);
    image.data.insert(image.data.end(), stored.begin(), stored.end());
  }
  image.index = index.data();
  return image;
}

bool WriteArchive(const std::string& folder, int number, const std::vector<ArchiveItem>& items) {
  ArchiveImage image = BuildArchive(items);
  return SaveFile(folder + "/" + ArchiveIndexName(number), image.index) &&
         SaveFile(folder + "/" + ArchiveDataName(number), image.data);
}

}  // namespace writers
