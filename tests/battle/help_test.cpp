// The help panel's description lines: a line ends at an "@" mark, and a double-byte character whose second
// byte is 0x40 (法 is 0x96 0x40) stays whole.
#include "battle/help.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = HelpLineEnd(text, start);
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(BattleHelp, ADescriptionSplitsAtItsMarksAndKeepsEveryCharacterWhole) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"ab", {"ab"}},
      {"ab@cd", {"ab", "cd"}},
      {"ab@", {"ab", ""}},
      {"@@", {"", "", ""}},
      {"\x96\x40\x96\x40", {"\x96\x40\x96\x40"}},         // 法法: no mark in it
      {"\x8E\xF4\x96\x40@x", {"\x8E\xF4\x96\x40", "x"}},  // a mark after a character ending in 0x40
      {"\xE0\x40@\xDF@", {"\xE0\x40", "\xDF", ""}},       // a high lead byte; a half-width katakana alone
      {"a\x96", {"a\x96"}},                               // a lead byte at the very end stays one byte
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

}  // namespace
