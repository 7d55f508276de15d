#include "base/sjis.h"

#include <gtest/gtest.h>

namespace {

// The edges of the two lead-byte ranges, and the bytes the code page's stricter rule would not take (0x80 and
// 0xFD..0xFF lead here as they do in the text drawer).
TEST(SjisTest, LeadBytesAreTheTwoRangesOfTheTextDrawer) {
  struct Case {
    uint8_t byte;
    bool lead;
  } cases[] = {{0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, true},  {0x81, true},
               {0x9F, true},  {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},
               {0xFC, true},  {0xFD, true},  {0xFF, true}};
  for (const Case& c : cases) EXPECT_EQ(IsSjisLeadByte(c.byte), c.lead) << static_cast<int>(c.byte);
}

TEST(SjisTest, ACharacterIsTwoBytesOnlyWithItsTrail) {
  struct Case {
    const char* text;
    size_t bytes;
  } cases[] = {
      {"A", 1},        {"\xB1", 1},
      {"\x88\x9F", 2}, {"\x95\x5C", 2},  // a trail byte 0x5C is no backslash
      {"\x88\x40", 2}, {"\x80\x41", 2},
      {"\xFF\xFF", 2}, {"\x88", 1},  // a lead byte right before the end is one byte
  };
  for (const Case& c : cases) EXPECT_EQ(SjisCharBytes(c.text), c.bytes) << c.text;
}

}  // namespace
