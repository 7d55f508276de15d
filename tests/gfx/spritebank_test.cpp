#include "gfx/spritebank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "gfx/sprite.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/sprite_images.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/objects.h"

namespace {

std::array<writers::Rgb6, 256> Palette(uint8_t red) {
  std::array<writers::Rgb6, 256> p{};
  p[1] = {red, 10, 20};
  return p;
}

class SpriteBankTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetSpriteSlots();
  }
  void TearDown() override {
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }
};

TEST_F(SpriteBankTest, BothReadersGiveTheSameSlot) {
  std::vector<uint8_t> bank =
      writers::WriteSpriteBank(Palette(40), {vyktest::Box(3, 2, 1, -16, 5), vyktest::Box(1, 1, 1, 0, 0)});
  EXPECT_TRUE(ValidSpriteBankImage(bank.data(), static_cast<uint32_t>(bank.size())));  // ends at the end
  bank.insert(bank.end(), {9, 9, 9});  // what follows a bank is not its business
  EXPECT_TRUE(ValidSpriteBankImage(bank.data(), static_cast<uint32_t>(bank.size())));
  int a = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "a");
  writers::SaveFile(Path("bank.bin"), bank);
  FileHandle file;
  ASSERT_TRUE(OpenFileHandle(&file, "bank.bin"));
  int b = ReadSpriteBankFromFile(&file, static_cast<uint32_t>(bank.size()), "b");
  // The file is left just past the bank.
  uint8_t rest[8];
  EXPECT_EQ(ReadFileData(&file, rest, 3, sizeof rest), 3u);
  CloseFileHandle(&file);
  ASSERT_NE(a, b);
  for (int slot : {a, b}) {
    ASSERT_EQ(SpriteSlot.count[slot], 2);
    const SpriteRecord& r = SpriteSlot.records[slot][0];
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.xOffset, -16);  // i16 0xFFF0
    EXPECT_EQ(r.yOffset, 5);
    ASSERT_NE(r.palette, nullptr);
    EXPECT_EQ(r.palette, SpriteSlot.records[a][0].palette);  // one palette slot for both
  }
  EXPECT_EQ(PaletteSlot.count, 1);
  EXPECT_EQ(std::vector<uint8_t>(SpriteSlot.records[a][1].data, SpriteSlot.records[a][1].data + 6),
            std::vector<uint8_t>(SpriteSlot.records[b][1].data, SpriteSlot.records[b][1].data + 6));
  // A bank of no frames keeps a slot with no records.
  std::vector<uint8_t> empty = writers::WriteSpriteBank(Palette(40), {});
  int c = ReadSpriteBankFromImage(empty.data(), static_cast<uint32_t>(empty.size()), "c");
  EXPECT_EQ(SpriteSlot.count[c], 0);
  EXPECT_NE(AllocSpriteSlot(), c);
}

// Each broken bank is the fatal error naming the file, from either reader.
TEST_F(SpriteBankTest, BrokenBanksAreRefused) {
  std::vector<uint8_t> good = writers::WriteSpriteBank(Palette(40), {vyktest::Box(3, 2, 1, 0, 0)});
  auto withCount = [&](uint32_t n) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[768 + i] = static_cast<uint8_t>(n >> (8 * i));
    return b;
  };
  std::vector<uint8_t> hugeSize = good;
  hugeSize[772 + 8] = 0xFF;  // the frame's data size runs past the end
  std::vector<uint8_t> badRun = good;
  badRun[772 + 12 + 2] = 0x40;  // the first run's skip puts it below the sprite
  std::vector<uint8_t> wide = good;
  wide[772] = 0xF0;  // 1264 pixels wide, wider than a row
  wide[773] = 0x04;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 700)},
      {"count", withCount(2)},
      {"huge count", withCount(0xFFFFFFFFu)},
      {"size", hugeSize},
      {"run", badRun},
      {"width", wide},
      {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
  };
  std::string folder = folder_;
  for (const auto& c : cases) {
    // The check the image reader makes refuses it without ending anything.
    EXPECT_FALSE(ValidSpriteBankImage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) << c.what;
    for (bool fromFile : {false, true}) {
      auto lines = vyktest::TraceOfErrorExit([&] {
        plat::StartupWith(plat::BackendKind::Headless);
        ProgramFolder = folder;
        plat::SetCurrentDirectory(folder);
        if (fromFile) {
          writers::SaveFile(folder + "/bank.bin", c.bytes);
          FileHandle file;
          OpenFileHandle(&file, "bank.bin");
          ReadSpriteBankFromFile(&file, static_cast<uint32_t>(c.bytes.size()), "OBANK.OBC");
        } else {
          ReadSpriteBankFromImage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "OBANK.OBC");
        }
      });
      int box = vyktest::FindLine(lines, "msgbox ");
      ASSERT_GE(box, 0) << c.what << fromFile;
      EXPECT_NE(lines[box].find("Broken File : OBANK.OBC"), std::string::npos) << c.what << lines[box];
    }
  }
}

}  // namespace
