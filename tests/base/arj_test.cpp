// The ARJ tile-set reader against archives made by Debian's arj and by our writer, and broken copies.
#include "base/arj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/arjload.h"
#include "base/memory.h"
#include "tests/support/support.h"
#include "tools/writers/arj.h"
#include "tools/writers/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a test file from the source tree, whose path comes in as VYK_SOURCE_DIR, so the tests do
// not depend on the current directory.
Bytes Fixture(const std::string& name) {
  std::string s = vyktest::ReadFile(std::string(VYK_SOURCE_DIR) + "/tests/base/data/arj/" + name);
  return Bytes(s.begin(), s.end());
}

// The cases below pass a maxMatch of 0 for a stream of literals only, and a blockSymbols of 0 for
// blocks of 65536 codes.
writers::ArjStreamOptions Stream(size_t blockSymbols, uint32_t maxMatch) {
  writers::ArjStreamOptions o;
  o.blockSymbols = blockSymbols;
  o.maxMatch = maxMatch;
  return o;
}

struct Result {
  int code;
  Bytes out;
};

// Runs ArjUnpack on a whole file image and moves the result into a vector, so the tests have
// nothing to free.
Result Unpack(const Bytes& file) {
  uint8_t* out = nullptr;
  uint32_t size = 0;
  int code = ArjUnpack(file.data(), file.size(), &out, &size);
  Result r{code, {}};
  // Only a successful call hands over a buffer, which is freed with the size that came with it.
  // After a failure out stays empty.
  if (code == kArjOk) {
    r.out.assign(out, out + size);
    MemFree(out, size);
  }
  return r;
}

TEST(Crc32, IsTheStandardOne) {
  // The digits 1 to 9 are the customary check input for a CRC, and 0xCBF43926 is the published
  // answer for CRC-32.
  const char* s = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(s), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  Bytes b = writers::SampleNoise(1000);
  // The third argument is the CRC of what came before: the first 500 bytes give a value that the
  // second 500 carry on from, which must equal one pass over all 1000.
  EXPECT_EQ(Crc32(b.data() + 500, 500, Crc32(b.data(), 500)), Crc32(b.data(), b.size()));
}

TEST(ArjLoad, ArchivesMadeByArj) {
  struct Case {
    const char* archive;
    const char* source;
    int method;
  };
  // The empty file and the noise are expected as method 0, stored, although their archives are
  // named m1, so these two rows cover the plain copy path.
  const Case cases[] = {
      {"text_m1.arj", "text.bin", 1},   {"text_m2.arj", "text.bin", 2},   {"text_m3.arj", "text.bin", 3},
      {"tiles_m1.arj", "tiles.bin", 1}, {"tiles_m3.arj", "tiles.bin", 3}, {"empty_m1.arj", "empty.bin", 0},
      {"noise_m1.arj", "noise.bin", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    Bytes file = Fixture(c.archive);
    ArjMember m;
    ASSERT_EQ(ArjFindMember(file.data(), file.size(), &m), kArjOk);
    EXPECT_EQ(m.method, c.method);
    Result r = Unpack(file);
    ASSERT_EQ(r.code, kArjOk) << ArjResultText(r.code);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers in full.
    EXPECT_TRUE(r.out == Fixture(c.source));
  }
}

TEST(ArjLoad, MethodFourIsRefused) { EXPECT_EQ(Unpack(Fixture("text_m4.arj")).code, kArjUnsupportedMethod); }

TEST(ArjLoad, RoundTripsThroughOurWriter) {
  struct Case {
    const char* what;
    Bytes data;
    writers::ArjStreamOptions stream;
  };
  Bytes zeros(100000, 0);
  std::vector<Case> cases = {
      {"text", writers::SampleText(100000), {}},
      {"sprites past the dictionary", writers::SampleSprites(200000), {}},
      {"noise", writers::SampleNoise(5000), {}},
      {"one byte", {42}, {}},
      {"zeros (single-symbol tables)", zeros, {}},
      {"small blocks", writers::SampleText(20000), Stream(100, 256)},
      {"a block of 65536 codes", writers::SampleNoise(70000), Stream(0, 256)},
      {"literals only", writers::SampleText(10000), Stream(16384, 0)},
  };
  // The same streams must decode alike under the method numbers 1, 2 and 3.
  for (int method = 1; method <= 3; ++method) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " method " + std::to_string(method));
      // The second member follows directly, so the decoder has to stop at the first one's end and
      // return only its data.
      Bytes file = writers::ArjArchive({{"member.bin", c.data, method, c.stream}, {"second", {1, 2, 3}, 1}});
      Result r = Unpack(file);
      ASSERT_EQ(r.code, kArjOk) << ArjResultText(r.code);
      EXPECT_TRUE(r.out == c.data);
    }
  }
  Bytes stored = writers::SampleNoise(300);
  writers::ArjArchiveOptions arj3;
  // The fixed part of the first header is 46 bytes here, longer than the 30 of the shortest form,
  // and unpacking must come out the same.
  arj3.firstHeaderSize = 46;
  Result r = Unpack(writers::ArjArchive({{"stored", stored, 0}}, arj3));
  ASSERT_EQ(r.code, kArjOk);
  EXPECT_EQ(r.out, stored);
}

TEST(ArjLoad, MainHeaderSearch) {
  Bytes member = writers::SampleText(3000);
  auto with = [&](Bytes prefix) {
    writers::ArjArchiveOptions o;
    o.prefix = std::move(prefix);
    return Unpack(writers::ArjArchive({{"m", member, 1}}, o)).code;
  };
  // The main header may start at offset 24999 at the latest; one filler byte more and the search
  // gives up.
  EXPECT_EQ(with(Bytes(24999, 0x11)), kArjOk);
  EXPECT_EQ(with(Bytes(25000, 0x11)), kArjNoMainHeader);
  // A signature with a size of 2,601 is passed over, and so is one whose CRC does not match.
  Bytes fake = {0x60, 0xEA, 0x29, 0x0A};
  fake.resize(3000, 0);
  EXPECT_EQ(with(fake), kArjOk);
  Bytes badCrc = writers::ArjHeader({30, 11, 1, 2, 0, 0, 2});
  // Signature and size take bytes 0 to 3, so byte 6 lies inside the header. Flipping one of its
  // bits leaves the stored CRC out of date.
  badCrc[6] ^= 1;
  EXPECT_EQ(with(badCrc), kArjOk);
  EXPECT_EQ(Unpack({}).code, kArjNoMainHeader);
  EXPECT_EQ(Unpack({0x60, 0xEA}).code, kArjNoMainHeader);
}

TEST(ArjLoad, BrokenArchivesAreRefused) {
  Bytes text = writers::SampleText(20000);
  Bytes good = writers::ArjArchive({{"m", text, 1}});
  size_t mainSize = good[2] | (good[3] << 8);
  // Skips the signature and size (4), the main header itself, its CRC (4) and the two-byte size of
  // an extended header.
  size_t local = 4 + mainSize + 4 + 2;  // the member's header
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    int expect;
  };
  // A value of 0x0B in the high byte makes the size at least 0x0B00, which is 2816. The 0xFF lands
  // in a header byte whose CRC is not brought up to date.
  const Case cases[] = {
      {"member header signature", local, 0x61, kArjBadMemberHeader},
      {"member header CRC", local + 4 + 9, 0xFF, kArjBadMemberHeader},
      {"member size above 2,600", local + 3, 0x0B, kArjBadMemberHeader},
      {"member data", good.size() - 200, 0x5A, kArjBadData},
      {"no member", local + 2, 0x00, kArjNoMember},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    // The table changes one byte, but the end of the archive is marked by a size of 0 in both
    // bytes, so the high one is cleared here.
    if (std::string(c.what) == "no member") b[local + 3] = 0;
    b[c.at] = c.value;
    int code = Unpack(b).code;
    // A changed byte in the packed data may break the decoding or merely give wrong output, which
    // the CRC then catches. Either answer is right.
    if (c.expect == kArjBadData) {
      EXPECT_TRUE(code == kArjBadData || code == kArjBadCrc) << code;
    } else {
      EXPECT_EQ(code, c.expect);
    }
  }
  // Every cut of the archive is refused, never read past.
  for (size_t cut = 0; cut < good.size(); cut += 97) {
    Bytes b(good.begin(), good.begin() + cut);
    EXPECT_NE(Unpack(b).code, kArjOk) << cut;
  }
}

// Patches one basic-header field of the member and fixes the header's CRC.
Bytes PatchMember(Bytes file, size_t field, const Bytes& value) {
  size_t mainSize = file[2] | (file[3] << 8);
  size_t local = 4 + mainSize + 4 + 2;
  size_t size = file[local + 2] | (file[local + 3] << 8);
  // The caller has to keep field plus value within the header; nothing here checks it.
  for (size_t i = 0; i < value.size(); ++i) file[local + 4 + field + i] = value[i];
  // Without a new CRC the patched header would be refused as kArjBadMemberHeader before the
  // changed field was looked at.
  uint32_t crc = Crc32(file.data() + local + 4, size);
  for (int i = 0; i < 4; ++i) file[local + 4 + size + i] = static_cast<uint8_t>(crc >> (8 * i));
  return file;
}

TEST(ArjLoad, MemberFieldsAreChecked) {
  Bytes text = writers::SampleText(20000);
  Bytes good = writers::ArjArchive({{"m", text, 1}});
  // In the ARJ header, byte 20 starts the data's CRC, 5 is the method, 4 the flags, 16 the
  // original size, 12 the packed size and 0 the length of the fixed part. The size 0x02000000 is
  // 32 MiB; the packed size 0x00FFFFFF is far more than the file holds.
  EXPECT_EQ(Unpack(PatchMember(good, 20, {1, 2, 3, 4})).code, kArjBadCrc);
  EXPECT_EQ(Unpack(PatchMember(good, 5, {4})).code, kArjUnsupportedMethod);
  EXPECT_EQ(Unpack(PatchMember(good, 4, {0x01})).code, kArjUnsupportedMethod);  // garbled
  EXPECT_EQ(Unpack(PatchMember(good, 16, {0x00, 0x00, 0x00, 0x02})).code, kArjTooLarge);
  EXPECT_EQ(Unpack(PatchMember(good, 12, {0xFF, 0xFF, 0xFF, 0x00})).code, kArjBadMemberHeader);
  EXPECT_EQ(Unpack(PatchMember(good, 0, {29})).code, kArjBadMemberHeader);
  // A stored member whose stored size is below its size.
  Bytes stored = writers::ArjArchive({{"s", Bytes(100, 7), 0}});
  // A stored member is copied as it is, so a size of 101 cannot come from 100 stored bytes.
  EXPECT_EQ(Unpack(PatchMember(stored, 16, {101})).code, kArjBadMemberHeader);
  // A larger size than the stream holds decodes zero bits past the end and fails the CRC.
  EXPECT_NE(Unpack(PatchMember(good, 16, {0x00, 0x00, 0x01, 0x00})).code, kArjOk);
}

// Hand-made streams for the table builder.
struct StreamBits {
  Bytes out;
  // Holds the n bits, 0 to 7 of them, that do not yet fill a byte.
  uint32_t acc = 0;
  int n = 0;
  // Writes the highest bit first, so Put(1, 16) gives the bytes 0x00 0x01. It returns the object
  // so that calls can be chained.
  StreamBits& Put(uint32_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc = (acc << 1) | ((v >> i) & 1);
      if (++n == 8) {
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
    return *this;
  }
  Bytes Done() {
    while (n) Put(0, 1);
    return out;
  }
};

TEST(ArjDecode, TablesFromTheFileAreValidated) {
  uint8_t out[64];
  struct Case {
    const char* what;
    Bytes stream;
    int expect;
  };
  // In a table a count of 0 means that one symbol follows and takes no bits when used. The first
  // stream is therefore complete after 16 + 10 + 18 + 10 = 54 bits, with nothing after the tables.
  std::vector<Case> cases;
  // Block of 1 code; code-length codes single 0; c single 'A'; p single 0.
  cases.push_back({"single-symbol tables",
                   StreamBits().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('A', 9).Put(0, 5).Put(0, 5).Done(),
                   kArjOk});
  cases.push_back(
      {"code-length symbol out of range", StreamBits().Put(1, 16).Put(0, 5).Put(19, 5).Done(), kArjBadData});
  cases.push_back({"c symbol out of range",
                   StreamBits().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(510, 9).Done(), kArjBadData});
  cases.push_back({"too many code-length lengths", StreamBits().Put(1, 16).Put(20, 5).Done(), kArjBadData});
  // Two code-length codes of length 1 and one of length 2: over-subscribed.
  cases.push_back({"over-subscribed lengths",
                   StreamBits().Put(1, 16).Put(3, 5).Put(1, 3).Put(1, 3).Put(2, 3).Put(0, 2).Done(), kArjBadData});
  // One code of length 1: incomplete.
  cases.push_back({"incomplete lengths", StreamBits().Put(1, 16).Put(1, 5).Put(1, 3).Done(), kArjBadData});
  // A length of 17 in unary.
  cases.push_back({"length above 16", StreamBits().Put(1, 16).Put(2, 5).Put(7, 3).Put(0x3FF, 10).Put(0, 1).Done(),
                   kArjBadData});
  // A match at the start reaches before the output.
  cases.push_back({"copy before the start",
                   StreamBits().Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(256, 9).Put(0, 5).Put(0, 5).Done(),
                   kArjBadData});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One byte of output is enough: it makes the decoder read the tables and one code. In the last
    // case that code is 256, the first match code, with nothing written yet to copy from.
    EXPECT_EQ(ArjDecode(c.stream.data(), c.stream.size(), out, 1), c.expect);
  }
}

TEST(ArjDecode, TheOutputStopsAtTheSizeAskedFor) {
  Bytes data(1000, 'a');
  Bytes stream = writers::ArjCompress(data.data(), data.size());
  Bytes out(600, 0);
  // The stream holds 1000 bytes, so the decoder must stop in the middle of it, cutting a match
  // short if it crosses 500. Byte 500 keeps its 0 as proof.
  ASSERT_EQ(ArjDecode(stream.data(), stream.size(), out.data(), 500), kArjOk);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 500), Bytes(500, 'a'));
  EXPECT_EQ(out[500], 0);
}

}  // namespace
