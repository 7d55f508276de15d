// The two-method unpacker against hand-made streams and the writer's packers.
#include "base/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;
using writers::AppendBlock;
using writers::MethodA;
using writers::MethodB;

// For a refused stream out stays empty, so callers look at result before they compare bytes;
// consumed counts the stored bytes the source pointer moved over.
struct Unpacked {
  int32_t result;
  Bytes out;
  size_t consumed;
};

// One extra byte of 0xEE stands behind the capacity as a guard, so each call also checks that
// nothing was written there, whether the stream is accepted or refused. The default capacity of 1
// MB is meant for streams whose output size is not under test.
Unpacked Unpack(const Bytes& stored, size_t capacity = 1 << 20) {
  Bytes out(capacity + 1, 0xEE);
  const uint8_t* src = stored.data();
  uint8_t* dst = out.data();
  // The unpacker moves both pointers. After a success the way dst has moved must equal the
  // returned length.
  int32_t n = ArchiveUnpack(&src, stored.data() + stored.size(), &dst, out.data() + capacity);
  EXPECT_LE(out.data() + capacity, out.data() + out.size());
  EXPECT_EQ(out[capacity], 0xEE) << "wrote past the capacity";
  Unpacked u{n, {}, static_cast<size_t>(src - stored.data())};
  if (n >= 0) {
    EXPECT_EQ(dst - out.data(), n);
    u.out.assign(out.begin(), out.begin() + n);
  }
  return u;
}

Bytes Blocks(std::initializer_list<Bytes> datas) {
  Bytes out;
  size_t i = 0;
  // The last argument says whether another block follows: with three blocks ++i gives 1, 2, 3
  // against 3, so it is true, true, false.
  for (const Bytes& d : datas) AppendBlock(&out, d, ++i < datas.size());
  return out;
}

const uint8_t kAb[] = {'a', 'b'};
const uint8_t kX[] = {'x'};

struct Case {
  const char* what;
  Bytes stored;
  std::optional<std::string> expect;  // none: refused
};

// A stored stream is a chain of blocks: a 16-bit size with the low byte first that counts itself,
// the data, then a byte that is 0 after the last block. Data starting with a 0 byte is method B,
// other data is method A.
std::vector<Case> HandCases() {
  std::vector<Case> cases;
  // Size 5 is the two size bytes, the code 0x02 for two literals, and 'a' 'b'. The 0x00 behind
  // them ends the chain.
  cases.push_back({"A literal block of size 5", {0x05, 0x00, 0x02, 'a', 'b', 0x00}, "ab"});
  {
    MethodA a;
    a.ShortLiteral(kX, 1);
    a.CopyCode(1, 4);
    cases.push_back({"A offset 1 length 4 repeats the last byte", Blocks({a.data()}), "xxxxx"});
  }
  // Flags are taken from the low bit up: 0x03 gives 1, 1 for a wide offset and then five zeros as
  // its top bits. With the 0x00 byte the offset is 0, which is the end code.
  cases.push_back({"B end code at once", {0x05, 0x00, 0x00, 0x03, 0x00, 0x00}, ""});
  {
    MethodA a;
    a.ShortLiteral(kX, 1);
    // An extension of 0 adds nothing but must still be consumed, or the 31 behind it would not be
    // reached.
    a.CopyCode(1, 5, {3, 0, 31});
    cases.push_back({"A bytes 0x60..0x7F after a copy extend its length", Blocks({a.data()}),
                     std::string(1 + 5 + 3 + 31, 'x')});
  }
  {
    // The block ends right after the copy; its continuation byte 0x61 must not extend the length.
    MethodA a;
    a.ShortLiteral(kX, 1);
    a.CopyCode(1, 4);
    Bytes s;
    s.reserve(64);
    // Literal and copy take two bytes each, so the size is 4 + 2 = 6 and the block ends just
    // before the 0x61. Any value but 0 there means that another block follows.
    s.push_back(static_cast<uint8_t>(a.data().size() + 2));
    s.push_back(0);
    s.insert(s.end(), a.data().begin(), a.data().end());
    s.push_back(0x61);
    AppendBlock(&s, {0x01, 'y'}, false);
    cases.push_back({"a continuation byte 0x61 after a copy is not an extension", s, "xxxxxy"});
  }
  {
    MethodA a;
    a.ShortLiteral(kAb, 2);
    // The length is 7 + 3 = 10 from an offset of 2, so the copy reads bytes that it wrote itself;
    // with the two literals that makes 12 bytes.
    a.CopyCode(2, 7, {3});
    cases.push_back({"A overlapping copy", Blocks({a.data()}), "abababababab"});
  }
  {
    MethodA a;
    // 19 and 4099 are the longest short and long run: the count fields end at 15 and 4095, and 4
    // is added.
    a.ShortRun(19, 'r');
    a.LongRun(4099, 's');
    a.LongLiteral(kAb, 2);
    Bytes d = a.data();
    cases.push_back({"A short and long runs, long literal", Blocks({d}),
                     (std::string(19, 'r') + std::string(4099, 's') + "ab")});
  }
  {
    MethodB b;
    b.Literal('a');
    b.Literal('b');
    // The first copy makes eight bytes ending in 'b'; the second, from one byte back, repeats that
    // 'b' three times.
    b.Copy8(2, 6);
    b.Copy8(1, 3);
    b.End();
    cases.push_back({"B overlapping copies", Blocks({b.data()}), "ababababbbb"});
  }
  {
    MethodA a;
    a.ShortLiteral(reinterpret_cast<const uint8_t*>("hello"), 5);
    MethodB b;
    b.Copy8(5, 5);
    b.End();
    MethodA c;
    // This block starts with a copy and holds no literal of its own. Offset 10 is valid because it
    // counts from the whole output so far, not from the block's start.
    c.CopyCode(10, 4);
    cases.push_back(
        {"back-copies reach into earlier blocks", Blocks({a.data(), b.data(), c.data()}), "hellohellohell"});
  }
  {
    MethodB b;
    // Each code is at its upper end: 15 + 14 and 4095 + 14 for the runs, and 255 + 14 = 269 for
    // the copy. Offset 300 needs more than 8 bits and lies well inside the 'w' run.
    b.ShortRun(15, 'q');
    b.LongRun(4095, 'w');
    b.Copy13(300, 269);
    b.End();
    std::string w(4095 + 14, 'w');
    cases.push_back(
        {"B runs and a 13-bit copy", Blocks({b.data()}), (std::string(29, 'q') + w + w.substr(0, 269))});
  }
  // A long run's count is 4 flag bits, then a byte. When the flag unit runs out within those 4 bits, the next
  // flag word lies before the count's byte: 0, 13, 14 and 15 literals first put the fetch before the count's
  // first, fourth, third and second bit.
  for (int literals : {0, 13, 14, 15}) {
    MethodB b;
    std::string want;
    for (int i = 0; i < literals; ++i) {
      b.Literal(static_cast<uint8_t>('a' + i));
      want += static_cast<char>('a' + i);
    }
    // Eight flags come before the count: two for the code, five for the offset's top bits, one for
    // the long form. With 13 literals 21 of the first 8 + 16 flags are gone and three remain, so
    // the fourth count bit needs a new word. The count 0xA5C sends 0xA as flags and 0x5C as a
    // byte.
    b.LongRun(0xA5C, 'v');
    b.End();
    want += std::string(0xA5C + 14, 'v');
    cases.push_back({literals == 0    ? "B long run, flag word before its count's first bit"
                     : literals == 13 ? "B long run, flag word before its count's fourth bit"
                     : literals == 14 ? "B long run, flag word before its count's third bit"
                                      : "B long run, flag word before its count's second bit",
                     Blocks({b.data()}), want});
  }
  // Lazy flag fetch: six literals and the two flags of an 8-bit copy empty the first unit; the offset byte
  // comes before the next flag word, which the length code needs.
  cases.push_back({"B flag word fetched lazily",
                   {0x0F, 0x00, 0x00, 0x40, 'a', 'b', 'c', 'd', 'e', 'f', 0x02, 0x07, 0x00, 0x00, 0x00},
                   "abcdefef"});
  // Eight literals use the first unit whole; the end code's flags come from the word after them.
  cases.push_back({"B eight literals then a fetched word",
                   {0x0F, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x03, 0x00, 0x00, 0x00},
                   "abcdefgh"});
  // The block size of B is not used: a size that disagrees is accepted.
  cases.push_back({"B block size not used", {0x99, 0x00, 0x00, 0x03, 0x00, 0x00}, ""});
  // A block of size 2 holds no codes.
  cases.push_back({"empty A block between two", {0x02, 0x00, 0x01, 0x04, 0x00, 0x01, 'z', 0x00}, "z"});

  // Refused.
  cases.push_back({"A copy before the output's start", {0x04, 0x00, 0x80, 0x01, 0x00}, std::nullopt});
  {
    MethodA a;
    a.ShortLiteral(kX, 1);
    a.CopyCode(2, 4);
    cases.push_back({"A copy offset beyond what was written", Blocks({a.data()}), std::nullopt});
  }
  {
    MethodA a;
    a.ShortLiteral(kX, 1);
    a.CopyCode(0, 4);
    cases.push_back({"A copy offset 0", Blocks({a.data()}), std::nullopt});
  }
  {
    MethodB b;
    b.Literal('x');
    b.Copy8(0, 4);
    b.End();
    cases.push_back({"B copy offset 0", Blocks({b.data()}), std::nullopt});
  }
  {
    MethodB b;
    // Offset 2 is the smallest a wide copy can have, since 0 is the end code and 1 marks a run.
    b.Copy13(2, 4);
    b.End();
    cases.push_back({"B copy before the output's start", Blocks({b.data()}), std::nullopt});
  }
  // The third literal is present in the input but lies outside the size of 5, so the block's end
  // must stop the code, not the end of the input.
  cases.push_back({"A literal runs past the block", {0x05, 0x00, 0x03, 'a', 'b', 'c', 0x00}, std::nullopt});
  cases.push_back({"A block larger than the stored bytes", {0x09, 0x00, 0x02, 'a', 'b', 0x00}, std::nullopt});
  cases.push_back({"A block size below 2", {0x01, 0x00, 0x02, 'a', 'b', 0x00}, std::nullopt});
  // Size 3 leaves 0x81 as the only data byte. The 0x00 behind it is the continuation byte and must
  // not be taken as the offset's low half.
  cases.push_back({"A copy code cut by the block end", {0x03, 0x00, 0x81, 0x00}, std::nullopt});
  cases.push_back({"no continuation byte", {0x05, 0x00, 0x02, 'a', 'b'}, std::nullopt});
  cases.push_back({"continuation but no next block", {0x05, 0x00, 0x02, 'a', 'b', 0x01}, std::nullopt});
  cases.push_back({"B without its end code", {0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c'}, std::nullopt});
  // The eight literals use up the flag byte, and the next unit needs two bytes where just one is
  // left.
  cases.push_back(
      {"B flag word cut", {0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x03}, std::nullopt});
  cases.push_back({"empty input", {}, std::nullopt});
  return cases;
}

TEST(ArchiveUnpack, HandMadeStreams) {
  for (const Case& c : HandCases()) {
    SCOPED_TRACE(c.what);
    Unpacked u = Unpack(c.stored);
    if (!c.expect) {
      EXPECT_EQ(u.result, kUnpackCorrupt);
      continue;
    }
    ASSERT_GE(u.result, 0);
    EXPECT_EQ(std::string(u.out.begin(), u.out.end()), *c.expect);
    EXPECT_EQ(u.consumed, c.stored.size()) << "the pointer stands behind the entry";
  }
}

TEST(ArchiveUnpack, TheWriterLaysFlagWordsWhereTheReaderFetchesThem) {
  MethodB b;
  for (char ch : std::string("abcdef")) b.Literal(static_cast<uint8_t>(ch));
  b.Copy8(2, 2);
  b.End();
  // 0x40 is six literal flags, then 1, 0 for an 8-bit copy with offset 0x02. The word 0x0007 gives
  // 1 for length 2, then 1, 1 and five zeros, which form the end code with the last 0x00.
  Bytes hand = {0x00, 0x40, 'a', 'b', 'c', 'd', 'e', 'f', 0x02, 0x07, 0x00, 0x00};
  EXPECT_EQ(b.data(), hand);
}

TEST(ArchiveUnpack, OutputStopsAtTheCapacity) {
  for (auto how : {writers::Pack::kMethodA, writers::Pack::kMethodB}) {
    Bytes data = writers::SampleText(5000);
    Bytes stored = writers::PackEntry(data, how);
    Unpacked exact = Unpack(stored, data.size());
    ASSERT_EQ(exact.result, static_cast<int32_t>(data.size()));
    EXPECT_EQ(exact.out, data);
    // One byte too few must be refused as a whole; a shortened output is not a success.
    EXPECT_EQ(Unpack(stored, data.size() - 1).result, kUnpackCorrupt);
    EXPECT_EQ(Unpack(stored, 0).result, kUnpackCorrupt);
  }
  MethodA run;
  // A single code that is longer than the room left: the check has to cover the whole run, since a
  // test once per code would write past the end.
  run.LongRun(4099, 'r');
  EXPECT_EQ(Unpack(Blocks({run.data()}), 4098).result, kUnpackCorrupt);
}

TEST(ArchiveUnpack, EveryCutOfAStreamIsRefused) {
  Bytes data = writers::SampleSprites(3000);
  for (auto how : {writers::Pack::kMethodA, writers::Pack::kMethodB}) {
    Bytes stored = writers::PackEntry(data, how, 1000);
    // Even the longest cut, which lacks just the final byte, must be refused although the data
    // before it is complete. The capacity of 4096 exceeds the 3000 bytes, so a refusal comes from
    // the input and not from the room.
    for (size_t cut = 0; cut < stored.size(); ++cut) {
      Bytes part(stored.begin(), stored.begin() + cut);
      ASSERT_EQ(Unpack(part, 4096).result, kUnpackCorrupt) << cut;
    }
  }
}

struct Sample {
  const char* what;
  Bytes data;
};

TEST(ArchiveUnpack, RoundTripsThroughBothPackers) {
  std::vector<Sample> samples = {
      {"empty", {}},
      {"one byte", {0x00}},
      {"long runs", Bytes(70000, 0x00)},
      {"noise", writers::SampleNoise(70000)},
      {"text", writers::SampleText(200000)},
      {"sprites", writers::SampleSprites(200000)},
      {"periods",
       [] {
         Bytes b;
         // The values repeat every 15 bytes, the common period of 3 and 5, which gives the packers
         // copies from a short distance.
         for (int i = 0; i < 30000; ++i) b.push_back(static_cast<uint8_t>(i % 3 == 0 ? 7 : i % 5));
         return b;
       }()},
  };
  Bytes mixed;
  for (const Sample& s : samples) mixed.insert(mixed.end(), s.data.begin(), s.data.end());
  // The samples together come to about 570000 bytes, so the rest up to 1 MB is one long run of
  // 0x5A.
  mixed.resize(1 << 20, 0x5A);
  samples.push_back({"1 MB mixed", mixed});
  for (const Sample& s : samples) {
    for (auto how : {writers::Pack::kMethodA, writers::Pack::kMethodB, writers::Pack::kAuto}) {
      SCOPED_TRACE(std::string(s.what) + " method " + std::to_string(static_cast<int>(how)));
      Bytes stored = writers::PackEntry(s.data, how);
      Unpacked u = Unpack(stored, s.data.size() + 64);
      ASSERT_EQ(u.result, static_cast<int32_t>(s.data.size()));
      // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of two large
      // vectors.
      EXPECT_TRUE(u.out == s.data);
      EXPECT_EQ(u.consumed, stored.size());
    }
  }
}

// A plain reader of the format, one bit and one byte at a time, as the reference for the fast decoders:
// the result, the bytes written and where the source pointer stands must be the same.
struct Plain {
  const uint8_t* end;
  const uint8_t* ip;
  Bytes out;
  size_t capacity;
  // Once false, reads give 0 and nothing more is written, so the decoders can test it after
  // several reads instead of after each one.
  bool ok = true;
  uint32_t flags = 0, count = 0;

  uint32_t Byte() {
    if (ip >= end) ok = false;
    return ok ? *ip++ : 0;
  }
  // A new word is fetched when a flag is asked for and none is left, not when the last one is used
  // up. Data bytes that come before that request therefore lie before the word in the stream.
  uint32_t Bit() {
    if (ok && count == 0) {
      if (end - ip < 2) {
        ok = false;
      } else {
        flags = ip[0] | ip[1] << 8;
        ip += 2;
        count = 16;
      }
    }
    if (!ok) return 0;
    uint32_t b = flags & 1;
    flags >>= 1;
    --count;
    return b;
  }
  uint32_t Bits(int n) {
    // The first flag read becomes the highest bit: 1, 0, 1 gives 5.
    uint32_t v = 0;
    while (n--) v = v << 1 | Bit();
    return v;
  }
  void Put(uint32_t v) {
    if (out.size() >= capacity) ok = false;
    if (ok) out.push_back(static_cast<uint8_t>(v));
  }
  void Copy(uint32_t off, uint32_t len) {
    // The whole length is checked before the first byte is written. The subtraction can't wrap,
    // because Put and Copy never let the output grow past the capacity.
    if (off == 0 || off > out.size() || len > capacity - out.size()) ok = false;
    // Going byte by byte lets a copy read what it has just written: "ab" with offset 2 and length
    // 4 becomes "ababab".
    for (uint32_t i = 0; ok && i < len; ++i) out.push_back(out[out.size() - off]);
  }
  // Method B from its marker; true at the end code.
  bool B() {
    if (end - ip < 2) return false;
    // The first unit has 8 flags, in the byte behind the marker; later units are 16-bit words.
    flags = ip[1];
    count = 8;
    ip += 2;
    while (ok) {
      if (Bit() == 0) {
        uint32_t v = Byte();
        if (ok) Put(v);
        continue;
      }
      uint32_t off = 0;
      if (Bit() == 0) {
        off = Byte();
      } else {
        // The five flags are read before the byte, in separate statements, because fetching a flag
        // word in between moves the place where the byte lies. Offset 300 is 1 in the flags and 44
        // in the byte.
        off = Bits(5) << 8;
        off |= Byte();
        // A failed read also yields 0, so ok must be tested here or a cut stream would look like a
        // proper end.
        if (ok && off == 0) return true;
        // Offset 1 in the wide form is no copy but a run, of 14 to 29 bytes with the short count
        // and 14 to 4109 with the long one. A real copy from one byte back uses the 8-bit form.
        if (off == 1) {
          uint32_t n = Bit() ? (Bits(4) << 8 | Byte()) : Bits(4);
          uint32_t v = Byte();
          for (uint32_t i = 0; ok && i < n + 14; ++i) Put(v);
          continue;
        }
      }
      uint32_t len = 0;
      // The number of zeros before the first 1 picks the class: 1 is length 2, 01 is 3, 001 is 4,
      // 0001 is 5. 00001 takes three more flags for 6 to 13, and five zeros take a byte for 14 to
      // 269. Length 12 is 00001 followed by 110.
      if (Bit())
        len = 2;
      else if (Bit())
        len = 3;
      else if (Bit())
        len = 4;
      else if (Bit())
        len = 5;
      else if (Bit())
        len = Bits(3) + 6;
      else
        len = Byte() + 14;
      if (ok) Copy(off, len);
    }
    return false;
  }
  // Method A over the block's data [ip, blockEnd).
  bool A(const uint8_t* blockEnd) {
    while (ok && ip < blockEnd) {
      uint32_t b = *ip++;
      if (b & 0x80) {
        if (ip >= blockEnd) return false;
        // 0xE1 0x2C means offset 256 + 44 = 300 and length 3 + 4 = 7. Bytes 0x60 to 0x7F that
        // follow inside the block each add their low five bits to the length, so after a copy such
        // a byte is never a code of its own.
        uint32_t off = (b & 0x1F) << 8 | *ip++, len = ((b >> 5) & 3) + 4;
        while (ip < blockEnd && (*ip & 0xE0) == 0x60) len += *ip++ & 0x1F;
        Copy(off, len);
      } else if (b & 0x40) {
        uint32_t len = (b & 0x0F) + 4;
        // 0x4F is a run of 15 + 4 = 19. With bit 0x10 set a second byte widens the count to 12
        // bits, so 0x5F 0xFF is 4095 + 4.
        if (b & 0x10) {
          if (ip >= blockEnd) return false;
          len = ((b & 0x0F) << 8) + *ip++ + 4;
        }
        if (ip >= blockEnd) return false;
        uint32_t v = *ip++;
        for (uint32_t i = 0; ok && i < len; ++i) Put(v);
      } else {
        uint32_t n = b & 0x1F;
        // Without bit 0x20 up to 31 literals follow; with it a second byte extends the count to 13
        // bits.
        if (b & 0x20) {
          if (ip >= blockEnd) return false;
          n = n << 8 | *ip++;
        }
        // Measured against the block and not the input, so literals can't run on into the
        // continuation byte or the next block.
        if (n > static_cast<size_t>(blockEnd - ip)) return false;
        for (uint32_t i = 0; ok && i < n; ++i) Put(*ip++);
      }
    }
    return ok;
  }
};

struct PlainResult {
  int32_t result;
  Bytes out;
  size_t consumed;
};

PlainResult PlainUnpack(const Bytes& stored, size_t capacity) {
  // One reader serves the whole chain: its output carries over from block to block, which is what
  // lets copies reach back into earlier ones.
  Plain r{stored.data() + stored.size(), stored.data(), {}, capacity};
  const uint8_t* p = stored.data();
  bool done = false;
  while (!done) {
    // A block needs its two size bytes and the byte that tells the method. Breaking out anywhere
    // in this loop leaves done false and so refuses the stream.
    if (r.end - p < 3) break;
    const uint8_t* blockStart = p;
    uint32_t size = p[0] | p[1] << 8;
    r.ip = p + 2;
    r.ok = true;
    // For a block of size 2 this byte is already the continuation byte. An empty A block is
    // therefore recognised just when another block follows it; a 0 here reads as method B.
    if (p[2] == 0) {
      if (!r.B()) break;
      // Method B ends where its end code was read; its stored size plays no part, while method A
      // below relies on it.
      p = r.ip;
    } else {
      if (size < 2 || size > static_cast<size_t>(r.end - blockStart) || !r.A(blockStart + size)) break;
      p = blockStart + size;
    }
    if (p >= r.end) break;
    if (*p++ == 0) done = true;
  }
  // A refusal drops what was decoded so far, as Unpack does, so the two results can be compared.
  if (!done) return {kUnpackCorrupt, {}, 0};
  return {static_cast<int32_t>(r.out.size()), r.out, static_cast<size_t>(p - stored.data())};
}

// A small deterministic generator for the varied streams.
struct Lcg {
  uint32_t state;
  uint32_t Next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so they are shifted out. n must
    // not be 0; the result is 0 to n - 1.
    return (state >> 8) % n;
  }
};

// Method-B data of random codes: literal stretches of every length (so that copies start at every bit of a
// flag unit), both offset widths, every length class and both runs.
Bytes RandomB(uint32_t seed, int codes) {
  Lcg g{seed};
  MethodB b;
  uint32_t written = 0;
  for (int i = 0; i < codes; ++i) {
    // Literals come first until 300 bytes are out. From then on an 8-bit offset can take its full
    // range, and written - 1 below can't be 0.
    uint32_t kind = written < 300 ? 0 : g.Next(6);
    if (kind == 0) {
      uint32_t n = 1 + g.Next(40);
      for (uint32_t k = 0; k < n; ++k) b.Literal(static_cast<uint8_t>(g.Next(256)));
      written += n;
      continue;
    }
    // These lengths lie at the edges of the length classes and around 16 and 32; one draw in three
    // takes any length from 2 to 269 instead.
    static const uint32_t kLengths[] = {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 31, 32, 100, 269};
    uint32_t len = g.Next(3) == 0 ? 2 + g.Next(268) : kLengths[g.Next(16)];
    if (kind <= 2) {
      b.Copy8(1 + g.Next(std::min<uint32_t>(255, written)), len);
    } else if (kind <= 4) {
      // Offsets run from 2 to the smaller of 8191 and written, so the copy stays inside the output
      // and avoids the values 0 and 1, which mean end and run.
      b.Copy13(2 + g.Next(std::min<uint32_t>(8190, written - 1)), len);
    } else if (g.Next(2)) {
      len = g.Next(16);
      b.ShortRun(len, static_cast<uint8_t>(g.Next(256)));
      len += 14;
    } else {
      // Counts up to 599 go past 255, so the flag bits above the count's byte are used too. The 14
      // the decoder adds is counted in afterwards, or written would fall behind the real output.
      len = g.Next(600);
      b.LongRun(len, static_cast<uint8_t>(g.Next(256)));
      len += 14;
    }
    written += len;
  }
  b.End();
  return b.data();
}

// Method-A data of random codes: literals, runs and copies with none, one or several length extensions.
Bytes RandomA(uint32_t seed, int codes) {
  Lcg g{seed};
  MethodA a;
  Bytes lit(40);
  uint32_t written = 0;
  for (int i = 0; i < codes; ++i) {
    uint32_t kind = written < 300 ? 0 : g.Next(4);
    if (kind == 0) {
      uint32_t n = 1 + g.Next(40);
      for (uint8_t& v : lit) v = static_cast<uint8_t>(1 + g.Next(255));
      // A short literal holds at most 31 bytes, so longer draws are cut, and written counts the
      // cut length.
      a.ShortLiteral(lit.data(), n > 31 ? 31 : n);
      written += n > 31 ? 31 : n;
    } else if (kind == 1) {
      uint32_t len = 4 + g.Next(16);
      a.ShortRun(len, static_cast<uint8_t>(g.Next(256)));
      written += len;
    } else {
      std::vector<uint8_t> ext(g.Next(3) == 0 ? g.Next(4) : g.Next(2));
      uint32_t base = 4 + g.Next(4), len = base;
      // Each extension is stored and added to the length in one go; without that sum, written
      // would be too small after an extended copy.
      for (uint8_t& e : ext) len += e = static_cast<uint8_t>(g.Next(32));
      a.CopyCode(1 + g.Next(std::min<uint32_t>(8191, written)), base, ext);
      written += len;
    }
  }
  return a.data();
}

// An ASSERT here leaves this helper, not the calling test, so the loops go on to the next stream;
// what names the one that failed.
void ExpectSameAsPlain(const Bytes& stored, size_t capacity, const std::string& what) {
  PlainResult want = PlainUnpack(stored, capacity);
  Unpacked got = Unpack(stored, capacity);
  ASSERT_EQ(got.result, want.result) << what;
  if (want.result >= 0) {
    ASSERT_TRUE(got.out == want.out) << what;
    ASSERT_EQ(got.consumed, want.consumed) << what;
  }
}

TEST(ArchiveUnpack, DecodesAsThePlainReaderOnVariedStreams) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Bytes b = RandomB(seed, 400), a = RandomA(seed, 400);
    // Method B, A and B again, so that the decoders hand over to each other both ways and copies
    // cross the block borders.
    Bytes stored = Blocks({b, a, RandomB(seed + 1000, 50)});
    ExpectSameAsPlain(stored, 1 << 20, "seed " + std::to_string(seed));
    // Every capacity around the end, and cuts of the input at every place near its end.
    PlainResult whole = PlainUnpack(stored, 1 << 20);
    ASSERT_GE(whole.result, 0);
    // The last of these 41 capacities fits exactly; the others are too small by 1 to 40 bytes and
    // end at different places within the final codes.
    for (int32_t cap = whole.result - 40; cap <= whole.result; ++cap)
      ExpectSameAsPlain(stored, static_cast<size_t>(cap), "capacity " + std::to_string(cap));
    // Room past the whole output is all a cut input can use.
    const size_t room = static_cast<size_t>(whole.result) + 64;
    for (size_t cut = stored.size() > 40 ? stored.size() - 40 : 0; cut < stored.size(); ++cut)
      ExpectSameAsPlain(Bytes(stored.begin(), stored.begin() + cut), room, "cut " + std::to_string(cut));
  }
  for (auto how : {writers::Pack::kMethodA, writers::Pack::kMethodB}) {
    for (const Bytes& data :
         {writers::SampleText(150000), writers::SampleSprites(150000), writers::SampleNoise(5000)})
      ExpectSameAsPlain(writers::PackEntry(data, how), data.size() + 64, "sample");
  }
}

// A copy from a few bytes back repeats them: every period below and just above 16, every length class, with
// room to spare and with the output ending right behind the copy.
TEST(ArchiveUnpack, ShortPeriodCopiesRepeatTheirBytes) {
  for (uint32_t off = 1; off <= 18; ++off) {
    for (uint32_t len : {2u, 3u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 100u, 269u}) {
      MethodB b;
      // Twenty different literals, more than the largest offset of 18, so each copy has a valid
      // source without equal bytes in it.
      for (uint32_t k = 0; k < 20; ++k) b.Literal(static_cast<uint8_t>(0x41 + k));
      b.Copy8(off, len);
      b.Literal(0xEE);
      b.End();
      const Bytes stored = Blocks({b.data()});
      const std::string what = "offset " + std::to_string(off) + " length " + std::to_string(len);
      ExpectSameAsPlain(stored, 1 << 16, what);
      // 20 literals, the copy and the closing literal fill this capacity exactly, so a decoder
      // that copies in wide steps has just one byte of room behind the copy.
      ExpectSameAsPlain(stored, 20 + len + 1, what + " at the capacity");
      Unpacked got = Unpack(stored, 1 << 16);
      ASSERT_EQ(got.result, static_cast<int32_t>(20 + len + 1)) << what;
      // Worked out without the plain reader. Offset 3 starts at literal 17 and repeats 0x52, 0x53,
      // 0x54, so k = 4 gives 17 + 1, which is 0x53.
      for (uint32_t k = 0; k < len; ++k) ASSERT_EQ(got.out[20 + k], 0x41 + (20 - off + k % off)) << what;
    }
  }
}

TEST(ArchiveUnpack, RefusesBrokenStreamsAsThePlainReaderDoes) {
  // Single changed bytes anywhere in packed streams: each is refused, or decodes to the same bytes, as the
  // plain reader says.
  Lcg g{7};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Bytes stored = Blocks({RandomB(seed, 300), RandomA(seed, 300)});
    for (int i = 0; i < 400; ++i) {
      Bytes broken = stored;
      // The XOR value is 1 to 255 and never 0, so the chosen byte really changes.
      broken[g.Next(static_cast<uint32_t>(broken.size()))] ^= static_cast<uint8_t>(1 + g.Next(255));
      ExpectSameAsPlain(broken, 1 << 16, "seed " + std::to_string(seed) + " mutant " + std::to_string(i));
    }
  }
}

TEST(ArchiveUnpack, ThePackersCompress) {
  Bytes text = writers::SampleText(100000);
  Bytes sprites = writers::SampleSprites(100000);
  EXPECT_LT(writers::PackEntry(text, writers::Pack::kMethodA).size(), text.size() / 2);
  EXPECT_LT(writers::PackEntry(text, writers::Pack::kMethodB).size(), text.size() / 2);
  EXPECT_LT(writers::PackEntry(sprites, writers::Pack::kAuto).size(), sprites.size() / 3);
  Bytes zeros(100000, 0);
  // A long run covers 4099 bytes with three stored ones, so 25 such codes, about 75 bytes, are
  // enough for 100000 zeros.
  EXPECT_LT(writers::PackEntry(zeros, writers::Pack::kMethodA).size(), 200u);
}

}  // namespace
