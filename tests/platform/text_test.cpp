#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// The code page's two lead-byte ranges at their edges: 0x80 and 0xFD..0xFF lead nothing here.
TEST(Cp932Test, LeadBytesAreTheCodePagesTwoRanges) {
  struct Case {
    unsigned char byte;
    bool lead;
  } cases[] = {{0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
               {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}, {0xFF, false}};
  for (const Case& c : cases) EXPECT_EQ(plat::IsCp932LeadByte(c.byte), c.lead) << static_cast<int>(c.byte);
}

}  // namespace
