// The character graphics table: a character file's parts and named animations, the table's rules, broken files.
#include "field/charbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/fieldmap.h"
#include "gfx/shadow.h"
#include "tests/field/fixture.h"
#include "tools/writers/character_sheet.h"

namespace {

class CharBaseTest : public vyktest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    ClearCharBase();
    ClearShadowBanks();
    FieldMap = FieldMapRecord{};
  }
  void TearDown() override {
    FreeAllShadowBanks();
    FieldTest::TearDown();
  }
  static std::vector<uint8_t> Walker(
      std::vector<writers::CharacterAnimation> rows = writers::WalkingAnimations()) {
    writers::CharacterSheet sheet;
    sheet.shortName = "キャラ";
    writers::CharacterGraphics g{writers::WalkingBank(24, 48), std::move(rows), std::vector<uint8_t>(400, 0x5A)};
    return writers::CharacterFile(sheet, g);
  }
};

TEST_F(CharBaseTest, ACharacterFileGivesItsNamedAnimations) {
  std::vector<writers::CharacterAnimation> rows = writers::WalkingAnimations();
  rows.push_back({"ゼロ", 3, 0, {1}});        // a step count of 0 is taken as 1
  rows.push_back({"多すぎ", 3, 11, {1, 2}});  // above 10 as 10
  Archive(1, {{"00cyra1f._ch", Walker(rows)}});
  FieldMap.header.shadowStyle = 4;  // a cast shadow, translucent
  FieldMap.header.shadowLength = 5;
  int32_t e = LoadCharFile("00CYRA1F");
  ASSERT_EQ(e, 0);
  const CharBaseEntry& entry = CharBase.entries[e];
  EXPECT_STREQ(entry.name, "00CYRA1F");
  EXPECT_STREQ(reinterpret_cast<const char*>(entry.header + 16), "キャラ");  // the sheet's display name
  ASSERT_EQ(SpriteSlot.count[entry.spriteSlot], 8);
  EXPECT_EQ(SpriteSlot.records[entry.spriteSlot][7].height, 48);
  EXPECT_EQ(SpriteSlot.records[entry.spriteSlot][7].yOffset, -48);
  EXPECT_EQ(ShadowBank.count[entry.spriteSlot], 8);
  EXPECT_EQ(entry.battle[399], 0x5A);
  const char* names[] = {"基本待機U", "基本待機R", "基本待機D", "基本待機L", "歩きU", "歩きR",
                         "歩きD",     "歩きL",     "走りU",     "走りR",     "走りD", "走りL"};
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(FindCharAnimation(e, names[i]), i) << i;
    const CharAnimation& a = entry.animations[i];
    EXPECT_EQ(a.stepCount, i < 4 ? 1u : 2u);
    EXPECT_EQ(a.sprites[0], static_cast<uint32_t>(2 * (i % 4)));
  }
  EXPECT_EQ(entry.animations[12].stepCount, 1u);
  EXPECT_EQ(entry.animations[13].stepCount, 10u);
  // A name no row carries: -1, and the actors' lookup falls back to row 0.
  EXPECT_EQ(FindCharAnimation(e, "歩き"), -1);
  EXPECT_EQ(FindCharAnimation(e, "歩きu"), -1);
  EXPECT_EQ(CharAnimationRow(e, "飛びU"), 0);
  EXPECT_EQ(CharAnimationRow(e, "走りL"), 11);
  EXPECT_EQ(FindCharAnimation(1, "歩きU"), -1);  // no such entry
}

// The map's shadow setting picks the kind of shadow each character gets: settings 1 to 3 slant it to the right,
// mirror it below the feet, slant it to the left, and 4 to 6 repeat them (their shadows are translucent). The
// kinds tell apart on a 24 x 48 sprite standing on its origin (x offset -12), at half length: a slant is half
// the height wider (48) and keeps 24 rows ending at the feet (y offset -24), the left one moved left by that
// half (x offset -36); a mirror keeps the width and starts at the origin (y offset 0).
TEST_F(CharBaseTest, TheMapsShadowSettingPicksTheShadowKind) {
  struct Shape {
    int32_t width, xOffset, yOffset;
  };
  constexpr Shape kSlantRight{48, -12, -24}, kMirror{24, -12, 0}, kSlantLeft{48, -36, -24};
  const struct {
    int32_t setting;
    Shape shadow;
  } cases[] = {{1, kSlantRight}, {2, kMirror}, {3, kSlantLeft}, {4, kSlantRight}, {5, kMirror}, {6, kSlantLeft}};
  Archive(1, {{"00cyra1f._ch", Walker()}});
  FieldMap.header.shadowLength = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    ClearCharBase();
    FieldMap.header.shadowStyle = c.setting;
    const int32_t slot = CharBase.entries[LoadCharFile("00CYRA1F")].spriteSlot;
    ASSERT_EQ(ShadowBank.count[slot], 8);
    const SpriteRecord& r = ShadowBank.records[slot][0];
    EXPECT_EQ((std::vector<int32_t>{r.width, r.xOffset, r.yOffset}),
              (std::vector<int32_t>{c.shadow.width, c.shadow.xOffset, c.shadow.yOffset}));
    FreeAllShadowBanks();
  }
  ClearCharBase();
  FieldMap.header.shadowStyle = 0;
  const int32_t slot = CharBase.entries[LoadCharFile("00CYRA1F")].spriteSlot;
  EXPECT_EQ(ShadowBank.count[slot], 0) << "setting 0: no shadows";
}

// The table compares names exactly; the file name is lower-cased.
TEST_F(CharBaseTest, NamesAreLoadedOnceAndCaseMatters) {
  Archive(1, {{"00kana1f._ch", Walker()}});
  EXPECT_EQ(LoadCharFile("00KANA1F"), 0);
  EXPECT_EQ(LoadCharFile("00KANA1F"), 0);
  EXPECT_EQ(LoadCharFile("00kana1f"), 1);
  EXPECT_EQ(CharBase.count, 2);
  EXPECT_EQ(Lines("archive-load 1 00kana1f._ch").size(), 2u);  // one read per entry
  ClearCharBase();
  EXPECT_EQ(CharBase.count, 0);
  EXPECT_EQ(LoadCharFile("00kana1f"), 0);
}

// A clear leaves every byte of the table as a fresh one has them, however many entries the map used.
TEST_F(CharBaseTest, AClearLeavesTheWholeTableEmpty) {
  Archive(1, {{"00kana1f._ch", Walker()}, {"00kana2f._ch", Walker()}, {"00kana3f._ch", Walker()}});
  static const CharBaseTable kFresh{};
  const char* names[] = {"00kana1f", "00kana2f", "00kana3f"};
  for (int used : {3, 1, 0, 2}) {
    SCOPED_TRACE(used);
    for (int i = 0; i < used; ++i) EXPECT_EQ(LoadCharFile(names[i]), i);
    ClearCharBase();
    EXPECT_EQ(std::memcmp(&CharBase, &kFresh, sizeof CharBase), 0);
  }
}

TEST_F(CharBaseTest, TheThirtyThirdCharacterIsFatal) {
  std::vector<writers::ArchiveItem> files;
  std::vector<uint8_t> bytes = Walker();
  for (int i = 0; i < 33; ++i) files.emplace_back("c" + std::to_string(i) + "._ch", bytes);
  Archive(1, files);
  std::vector<std::string> trace;
  std::string box = FatalBox(
      [] {
        AllocWorkBlock();
        ResetSpriteSlots();
        ClearCharBase();
        for (int i = 0; i < 32; ++i) {
          if (LoadCharFile(("c" + std::to_string(i)).c_str()) != i) return;
        }
        plat::Trace("thirty-two loaded");
        LoadCharFile("c32");
      },
      &trace);
  EXPECT_GE(vyktest::FindLine(trace, "thirty-two loaded"), 0);
  EXPECT_NE(box.find("Not Enough CharBase"), std::string::npos) << box;
}

// The file is read part by part: bytes after the battle block, one or many, are never read, and every part is
// the one at its place (the battle block the 400 bytes after the animations, not the file's last 400).
TEST_F(CharBaseTest, BytesAfterTheBattleBlockAreNotRead) {
  const std::vector<uint8_t> good = Walker();
  for (size_t extra : {size_t{1}, size_t{401}}) {
    SCOPED_TRACE(extra);
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), extra, 0xC3);
    CharFileLayout layout;
    EXPECT_EQ(ParseCharFile(longer.data(), static_cast<uint32_t>(longer.size()), &layout), nullptr);
    EXPECT_EQ(layout.battleOffset + 400, good.size());
    ClearCharBase();
    Archive(1, {{"00cyra1f._ch", longer}});
    const int32_t e = LoadCharFile("00CYRA1F");
    ASSERT_EQ(e, 0);
    const CharBaseEntry& entry = CharBase.entries[e];
    EXPECT_EQ(SpriteSlot.count[entry.spriteSlot], 8);
    EXPECT_EQ(FindCharAnimation(e, "歩きL"), 7);
    EXPECT_EQ(entry.battle[0], 0x5A);
    EXPECT_EQ(entry.battle[399], 0x5A);
    FreeAllSpriteSlots();
  }
}

TEST_F(CharBaseTest, BrokenCharacterFilesAreRefused) {
  const std::vector<uint8_t> good = Walker();
  CharFileLayout layout;
  ASSERT_EQ(ParseCharFile(good.data(), static_cast<uint32_t>(good.size()), &layout), nullptr);
  std::vector<uint8_t> count = good;
  count[400 + 768 + 1] = 0x10;  // 4,104 frames, eight there
  const struct {
    const char* why;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no header", std::vector<uint8_t>(good.begin(), good.begin() + 399)},
      {"sprite bank", std::vector<uint8_t>(good.begin(), good.begin() + 400 + 771)},
      {"sprite bank", count},
      {"animations", std::vector<uint8_t>(good.begin(), good.end() - 1)},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ParseCharFile(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &layout), c.why);
    Archive(1, {{"00bad._ch", c.bytes}});
    std::string box = FatalBox([] {
      AllocWorkBlock();
      ClearCharBase();
      LoadCharFile("00BAD");
    });
    EXPECT_NE(box.find(std::string("Broken File : 00bad._ch (") + c.why + ")"), std::string::npos) << box;
  }
}

}  // namespace
