// The help panel's description lines: a line ends at an "@" mark, and a double-byte character whose second
// byte is 0x40 (法 is 0x96 0x40) stays whole. The pages' texts and where they stand: the spell's area under
// its heading, both lines of an item's description, every line of a skill's.
#include "battle/help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "battle/commands.h"
#include "data/master.h"
#include "tests/gfx/text_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/master_tables.h"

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

// The help panel's pages drawn over a synthetic face, compared with the texts drawn where they belong.
class HelpPageTest : public vyktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    panel_->slot = -1;  // no background: only the texts
    SetTextColor(0xFFFF);
  }
  void TearDown() override {
    HideBattleHelp();
    TextFixture::TearDown();
  }
  // The page as the panel draws it.
  static vyktest::Buffer Page(BattleHelpPage page) {
    vyktest::Buffer b(480);
    b.Use();
    ShowBattleHelp(page);
    DrawBattleHelp();
    return b;
  }
  // The texts at their places.
  static vyktest::Buffer Texts(const std::vector<std::pair<std::pair<int, int>, std::string>>& texts) {
    vyktest::Buffer b(480);
    b.Use();
    for (const auto& [at, text] : texts) DrawString(at.first, at.second, text.c_str());
    return b;
  }
  // The panel and what its pages show, put back after each test.
  vyktest::ScopedSwap<BattleHelpPanelRecord> panel_{BattleHelpPanel};
  vyktest::ScopedSwap<MasterTable<ItemRecord>> usable_{UsableTable};
  vyktest::ScopedSwap<int32_t> item_{OpenList.currentItem};
  vyktest::ScopedSwap<MasterTable<SkillRecord>> skills_{SkillTable};
  vyktest::ScopedSwap<int32_t> skill_{OpenList.currentSkill};
};

TEST_F(HelpPageTest, TheMagicPageShowsTheSpellsAreaUnderItsHeading) {
  struct Case {
    std::string area;
    std::vector<std::pair<std::pair<int, int>, std::string>> areaLines;
  } cases[] = {
      {"@範囲２", {{{456, 440}, "範囲２"}}},
      {"単体", {{{456, 440}, "単体"}}},
      {"@前方@三列", {{{456, 440}, "前方"}, {{456, 456}, "三列"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    writers::MagicRow row;
    row.code = "MF_TEST";
    row.name = "火球";
    row.description = "炎の玉。@射程４";
    row.area = c.area;
    const std::vector<uint8_t> bytes = writers::MagicRowBytes(row).data();
    ASSERT_EQ(bytes.size(), sizeof CurrentMagic);
    std::memcpy(&CurrentMagic, bytes.data(), sizeof CurrentMagic);
    std::vector<std::pair<std::pair<int, int>, std::string>> texts = {
        {{432, 376}, "火球"}, {{456, 392}, "炎の玉。"}, {{456, 408}, "射程４"}, {{432, 424}, "効果範囲"}};
    texts.insert(texts.end(), c.areaLines.begin(), c.areaLines.end());
    const vyktest::Buffer expected = Texts(texts);
    ASSERT_LT(expected.Count(0), 640 * 480);
    EXPECT_TRUE(Page(kHelpMagic).data == expected.data);
  }
}

TEST_F(HelpPageTest, TheItemPageShowsBothLinesOfTheDescription) {
  struct Case {
    std::string line1, line2;
    std::vector<std::pair<std::pair<int, int>, std::string>> lines;
  } cases[] = {
      {"傷を治す。", "ＨＰ５０回復", {{{456, 396}, "傷を治す。"}, {{456, 412}, "ＨＰ５０回復"}}},
      {"傷を@治す。",
       "ＨＰ５０回復",
       {{{456, 396}, "傷を"}, {{456, 412}, "治す。"}, {{456, 428}, "ＨＰ５０回復"}}},
      {"ＡＢＣＤＥＦＧＨＩＪ", "ＨＰ", {{{456, 396}, "ＡＢＣＤＥＦＧＨＩＪ"}, {{456, 412}, "ＨＰ"}}},  // 20 bytes
      {"傷を治す。", "", {{{456, 396}, "傷を治す。"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1 + " / " + c.line2);
    writers::ItemRow row;
    row.id = "UPOTION";
    row.name = "傷薬";
    row.line1 = c.line1;
    row.line2 = c.line2;
    const std::vector<uint8_t> bytes = writers::ItemRowBytes(row).data();
    ItemRecord record{};
    ASSERT_EQ(bytes.size(), sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);
    UsableTable = {1, &record};
    OpenList.currentItem = 0;
    std::vector<std::pair<std::pair<int, int>, std::string>> texts = {{{432, 380}, "傷薬"}};
    texts.insert(texts.end(), c.lines.begin(), c.lines.end());
    const vyktest::Buffer expected = Texts(texts);
    ASSERT_LT(expected.Count(0), 640 * 480);
    EXPECT_TRUE(Page(kHelpItem).data == expected.data);
  }
}

TEST_F(HelpPageTest, TheSkillPageShowsEveryLineOfTheDescription) {
  struct Case {
    std::vector<std::string> given;  // the four lines
    std::vector<std::pair<std::pair<int, int>, std::string>> lines;
  } cases[] = {
      {{"ＡＢＣＤＥＦＧＨＩＪ", "ＫＬＭＮＯＰＱＲＳＴ", "ＵＶＷＸＹＺ", "ＥＮＤ"},  // 20, 20, 12 and 8 bytes
       {{{456, 396}, "ＡＢＣＤＥＦＧＨＩＪ"},
        {{456, 412}, "ＫＬＭＮＯＰＱＲＳＴ"},
        {{456, 428}, "ＵＶＷＸＹＺ"},
        {{456, 444}, "ＥＮＤ"}}},
      {{"守りを@固める。", "ゲージ＋１５"},
       {{{456, 396}, "守りを"}, {{456, 412}, "固める。"}, {{456, 428}, "ゲージ＋１５"}}},
      {{"守りを固める。", "", "三行目"}, {{{456, 396}, "守りを固める。"}}},
      {{"", "二行目"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given[0]);
    writers::SkillRow row;
    row.code = "K_GUARD";
    row.name = "鉄壁";
    for (size_t i = 0; i < c.given.size(); ++i) row.lines[i] = c.given[i];
    const std::vector<uint8_t> bytes = writers::SkillRowBytes(row).data();
    SkillRecord record{};
    ASSERT_EQ(bytes.size(), sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);
    SkillTable = {1, &record};
    OpenList.currentSkill = 0;
    std::vector<std::pair<std::pair<int, int>, std::string>> texts = {{{432, 380}, "鉄壁"}};
    texts.insert(texts.end(), c.lines.begin(), c.lines.end());
    const vyktest::Buffer expected = Texts(texts);
    ASSERT_LT(expected.Count(0), 640 * 480);
    EXPECT_TRUE(Page(kHelpSkill).data == expected.data);
  }
}

}  // namespace
