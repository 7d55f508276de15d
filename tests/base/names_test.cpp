#include "base/names.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One verdict per name, whoever asks: the sound effects, the tile sets, the enemy groups, the map's ambient
// sound and the names of a saved game all take the same test, each with its own length.
TEST(NamesTest, APlainFileNameIsJudgedTheSameByEveryReader) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"town01.arj", true},
      {"a", true},
      {"a..b", true},  // dots inside a name stay in the folder
      {"...", true},
      {"a b-c_d.e", true},
      {"\x95\x5C", true},  // 表: its trail byte is 0x5C, no separator
      {"\x95\x5C\x95\x5C", true},
      {"\x93\xFA\x96\x7B", true},  // 日本
      {"\x95", true},              // a lead byte at the end is a byte of its own
      {"", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"\\", false},
      {"..\\objs", false},
      {"c:x", false},
      {"x\ty", false},
      {"\x1F", false},
      {"A\x5C", false},        // 0x5C after a single-byte character is a backslash
      {"\x95\x5C\\x", false},  // a backslash after a whole double-byte character
      {"\xB1\x5C", false},     // half-width katakana lead nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainFileName(c.name, 15), c.plain) << c.name;
    char field[12] = {};
    std::memcpy(field, c.name, std::strlen(c.name));
    EXPECT_EQ(IsPlainNameField(field, sizeof field), c.plain || c.name[0] == 0) << c.name;
  }
}

TEST(NamesTest, TheLengthEndsAtTheLimitAndAFieldMustHoldItsEnd) {
  EXPECT_FALSE(IsPlainFileName(nullptr, 15));
  EXPECT_TRUE(IsPlainFileName("abc", 3));
  EXPECT_FALSE(IsPlainFileName("abcd", 3));
  EXPECT_FALSE(IsPlainFileName("ab\x95\x5C", 3)) << "a double-byte character past the limit";
  char field[12];
  std::memset(field, 'a', sizeof field);
  EXPECT_FALSE(IsPlainNameField(field, sizeof field)) << "no end inside the field";
  field[11] = 0;
  EXPECT_TRUE(IsPlainNameField(field, sizeof field));
  field[0] = 0;
  EXPECT_TRUE(IsPlainNameField(field, sizeof field)) << "an empty field names nothing and is kept";
}

}  // namespace
