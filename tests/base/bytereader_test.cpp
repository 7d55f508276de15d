// The bounded little-endian reader and the unchecked loads.
#include "base/bytereader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the writers' byte buffer writes, the reader reads back, field by field.
TEST(ByteReaderTest, ReadsWhatTheWritersWrite) {
  writers::Bytes b;
  b.U8(0xC3);
  b.U16(0xBEEF);
  b.U32(0x89ABCDEF);
  b.U16(0xFFFE);  // -2 as i16
  b.I32(-100000);
  b.Fixed("NAME", 8);
  b.Raw("xyz");
  ByteReader r(b.data().data(), b.size());
  EXPECT_EQ(r.U8(), 0xC3);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.U32(), 0x89ABCDEFu);
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.I32(), -100000);
  char name[9];
  r.Text(name, sizeof name, 8);
  EXPECT_STREQ(name, "NAME");
  const uint8_t* rest = r.Take(3);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest, b.data().data() + 21);  // where the bytes lie, not a copy
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.position(), 24u);
  EXPECT_EQ(r.remaining(), 0u);
}

// Each read at its limit: ending exactly at the end succeeds; with one byte fewer it fails, gives 0, leaves
// the reader at the end, and the reader stays failed (a byte that was there is not read afterwards, and a
// seek back does not revive it).
TEST(ByteReaderTest, AReadEndingAtTheEndSucceedsAndOneByteMoreFailsForGood) {
  struct Case {
    const char* what;
    size_t width;
    std::function<uint64_t(ByteReader&)> read;  // the value read (0 when nothing came back)
  };
  const Case cases[] = {
      {"U8", 1, [](ByteReader& r) { return r.U8(); }},
      {"U16", 2, [](ByteReader& r) { return r.U16(); }},
      {"U32", 4, [](ByteReader& r) { return r.U32(); }},
      {"I16", 2, [](ByteReader& r) { return static_cast<uint16_t>(r.I16()); }},
      {"I32", 4, [](ByteReader& r) { return static_cast<uint32_t>(r.I32()); }},
      {"Bytes 5", 5,
       [](ByteReader& r) {
         uint8_t out[5];
         std::memset(out, 0xEE, sizeof out);
         r.Bytes(out, sizeof out);
         uint64_t v = 0;
         for (uint8_t b : out) v = v << 8 | b;
         return v;
       }},
      {"Text 6", 6,
       [](ByteReader& r) {
         char out[8];
         std::memset(out, 'x', sizeof out);
         r.Text(out, sizeof out, 6);
         uint64_t v = 0;
         for (char c : out) v = v << 8 | static_cast<uint8_t>(c);
         return v;
       }},
      {"Take 3", 3, [](ByteReader& r) { return r.Take(3) ? uint64_t{1} : 0; }},
      {"Skip 7", 7,
       [](ByteReader& r) {
         r.Skip(7);
         return r.ok() ? uint64_t{1} : 0;
       }},
  };
  const Bytes image(16, 0x41);
  for (const Case& c : cases) {
    for (size_t before : {size_t{0}, size_t{9}}) {  // from the start, and after other fields
      ByteReader exact(image.data(), before + c.width);
      exact.Skip(before);
      EXPECT_NE(c.read(exact), 0u) << c.what;
      EXPECT_TRUE(exact.ok()) << c.what;
      EXPECT_EQ(exact.remaining(), 0u) << c.what;

      ByteReader shorter(image.data(), before + c.width - 1);
      shorter.Skip(before);
      EXPECT_TRUE(shorter.ok()) << c.what;
      EXPECT_EQ(c.read(shorter), 0u) << c.what;
      EXPECT_FALSE(shorter.ok()) << c.what;
      EXPECT_EQ(shorter.position(), shorter.size()) << c.what;
      EXPECT_EQ(shorter.remaining(), 0u) << c.what;
      shorter.Seek(0);
      EXPECT_EQ(shorter.U8(), 0u) << c.what;
      EXPECT_FALSE(shorter.ok()) << c.what;
    }
  }
  // A wide read that fails takes nothing: the byte that was there is not read either.
  ByteReader r(image.data(), 3);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U8(), 0u);
  EXPECT_FALSE(r.ok());
}

// A field read that fails clears what it could not read: the whole destination, every byte of it.
TEST(ByteReaderTest, AFailedFieldReadClearsItsDestination) {
  const Bytes image = {'a', 'b', 'c', 'd', 'e'};
  ByteReader r(image.data(), image.size());
  uint8_t out[6];
  std::memset(out, 0xEE, sizeof out);
  r.Bytes(out, sizeof out);
  EXPECT_EQ(Bytes(out, out + sizeof out), Bytes(6, 0));
  char text[8];
  std::memset(text, 'x', sizeof text);
  ByteReader t(image.data(), image.size());
  t.Text(text, sizeof text, 6);
  EXPECT_EQ(std::string(text, sizeof text), std::string(8, '\0'));
}

TEST(ByteReaderTest, TextFieldsEndAtTheirFirstNulAndFitTheirBuffer) {
  struct Case {
    std::string field;
    size_t outSize;
    std::string expect;
  } cases[] = {
      {std::string("ab\0\0\0\0", 6), 8, "ab"},
      {std::string("ab\0cd\0", 6), 8, "ab"},  // what follows the NUL is padding
      {"abcdef", 7, "abcdef"},                // a field filled to its end
      {"abcdef", 4, "abc"},                   // cut to the buffer, still NUL-terminated
      {"abcdef", 1, ""},
  };
  for (const Case& c : cases) {
    Bytes image(c.field.begin(), c.field.end());
    image.push_back('z');
    ByteReader r(image.data(), image.size());
    char out[8];
    std::memset(out, 'x', sizeof out);
    r.Text(out, c.outSize, 6);
    EXPECT_EQ(std::string(out), c.expect) << c.field << " " << c.outSize;
    EXPECT_EQ(r.U8(), 'z') << "the whole field is passed";
  }
}

TEST(ByteReaderTest, SeekReachesTheEndButNotPastIt) {
  const Bytes image = {1, 2, 3, 4};
  ByteReader r(image.data(), image.size());
  r.Seek(2);
  EXPECT_EQ(r.U16(), 0x0403);
  r.Seek(4);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  r.Seek(0);
  EXPECT_EQ(r.U8(), 1);
  r.Seek(5);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.position(), 4u);
  // A null image holds nothing, whatever its size says.
  ByteReader none(nullptr, 100);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.U8(), 0u);
  EXPECT_FALSE(none.ok());
}

TEST(ByteReaderTest, UncheckedLoadsReadLittleEndianAtAnyAlignment) {
  const uint8_t bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(LoadU16LE(bytes + 1), 0x2211);
  EXPECT_EQ(LoadU32LE(bytes + 1), 0x44332211u);
  EXPECT_EQ(LoadU32LE(bytes + 2), 0x55443322u);
}

}  // namespace
