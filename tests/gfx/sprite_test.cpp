// Sprite and palette slots, the library and palette readers, and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/draw.h"
#include "gfx/input.h"
#include "gfx/rlewalk.h"
#include "tests/gfx/fixture.h"
#include "tests/support/sprite_images.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/sprites.h"

using namespace vyktest;

namespace {

std::array<writers::Rgb6, 256> Grey(int level) {
  std::array<writers::Rgb6, 256> p{};
  for (auto& c : p) c = {static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level)};
  return p;
}

// A black palette whose entry i is red.
std::array<writers::Rgb6, 256> OneRed(int i) {
  std::array<writers::Rgb6, 256> p{};
  p[i].r = 2;
  return p;
}

class SlotTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    FreshDisplay(GetParam().masks);
    ResetSpriteSlots();
  }
  void TearDown() override {
    FreeAllSpriteSlots();
    FreeMouseCursor();
    DisplayShutdown();
  }
  bool k565() const { return GetParam().pixelFormat == 16; }
};

TEST_P(SlotTest, PaletteConversion) {
  struct Case {
    writers::Rgb6 in;
    uint16_t as565, as555;
  } cases[] = {{{63, 63, 63}, 0xFFDF, 0x7FFF}, {{63, 0, 0}, 0xF800, 0x7C00}, {{0, 63, 0}, 0x07C0, 0x03E0},
               {{0, 0, 63}, 0x001F, 0x001F},   {{1, 1, 1}, 0x0000, 0x0000},  {{2, 4, 6}, 0x0883, 0x0443}};
  for (const Case& c : cases) {
    std::array<writers::Rgb6, 256> p{};
    p[7] = c.in;
    std::vector<uint8_t> bytes = writers::WritePaletteFile(p);
    uint16_t colours[256];
    ConvertPaletteColours(bytes.data(), colours);
    EXPECT_EQ(colours[7], k565() ? c.as565 : c.as555) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
  }
}

TEST_P(SlotTest, DirectPixelsSwapRedAndBlue) {
  EXPECT_EQ(ConvertDirectPixel(0x001F), k565() ? 0xF800 : 0x7C00);  // stored red
  EXPECT_EQ(ConvertDirectPixel(0x7C00), 0x001F);                    // stored blue
  EXPECT_EQ(ConvertDirectPixel(0x03E0), k565() ? 0x07C0 : 0x03E0);
  EXPECT_EQ(ConvertDirectPixel(0x8000), 0x0000);
}

TEST_P(SlotTest, IdenticalPalettesShareASlot) {
  std::vector<uint8_t> a = writers::WritePaletteFile(Grey(10));
  std::vector<uint8_t> b = writers::WritePaletteFile(Grey(20));
  EXPECT_EQ(ReadPalLib(a.data(), a.size()), 0);  // the first after a reset is slot 0
  EXPECT_EQ(ReadPalLib(b.data(), b.size()), 1);
  EXPECT_EQ(ReadPalLib(a.data(), a.size()), 0);
  EXPECT_EQ(PaletteSlot.count, 2);
  ResetSpriteSlots();
  EXPECT_EQ(ReadPalLib(b.data(), b.size()), 0);
  EXPECT_EQ(PaletteSlot.count, 1);
}

TEST_P(SlotTest, ReadsALibrary) {
  std::vector<uint8_t> file = writers::WriteSpriteFile({Box(3, 2, 5, -1, -2), Box(1, 1, 9, 4, 7)}, 1);
  int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, file.data(), file.size(), "two._sp", false);
  ASSERT_EQ(SpriteSlot.count[slot], 2);
  const SpriteRecord& r = SpriteSlot.records[slot][0];
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(r.xOffset, -1);
  EXPECT_EQ(r.yOffset, -2);
  EXPECT_EQ(r.palette, PaletteSlot.colours[0]);
  EXPECT_EQ(SpriteSlot.records[slot][1].xOffset, 4);
  EXPECT_EQ(AllocSpriteSlot(), slot + 1);
}

TEST_P(SlotTest, DirectLibraryIsConvertedForTheDisplay) {
  std::vector<uint8_t> file = writers::WriteSpriteFile({Box(2, 1, writers::StoredDirectPixel(31, 0, 0))}, 2);
  int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, file.data(), file.size(), "face._sp", true);
  const SpriteRecord& r = SpriteSlot.records[slot][0];
  EXPECT_EQ(r.palette, nullptr);
  uint16_t px;
  std::memcpy(&px, r.data + 6, 2);  // after the run count, skip and count bytes
  EXPECT_EQ(px, k565() ? 0xF800 : 0x7C00);
}

// Every stored value, in runs of 1 to 255 pixels (the conversion's whole words and its tail), comes out as
// ConvertDirectPixel gives it.
void ExpectEveryStoredValueConverted() {
  writers::SpriteImage s;
  s.width = 255;
  s.height = 258;
  for (int i = 0; i < s.width * s.height; ++i) {
    s.pixels.push_back(static_cast<uint16_t>(i));
    const int y = i / s.width, x = i % s.width;
    s.covered.push_back(x != y % s.width ? 1 : 0);  // row y's hole at column y: runs of y and 254 - y
  }
  std::vector<uint8_t> file = writers::WriteSpriteFile({s}, 2);
  int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, file.data(), file.size(), "all._sp", true);
  const uint8_t* p = SpriteSlot.records[slot][0].data;
  uint32_t runs = p[0] | p[1] << 8, place = 0, checked = 0;
  p += 2;
  while (runs--) {
    place += p[0] | p[1] << 8;
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    for (uint32_t k = 0; k < n; ++k, ++place, p += 2) {
      const uint32_t y = place / 640, x = place % 640;
      const uint16_t stored = s.pixels[y * 255 + x];
      ASSERT_EQ(p[0] | p[1] << 8, ConvertDirectPixel(stored)) << "stored " << stored;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 255u * 258 - 258);
  FreeSpriteSlot(slot);
}

// The conversion on every vector path the processor has.
TEST_P(SlotTest, DirectLibraryConvertsEveryStoredValue) {
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
    rlewalk::LimitVectorPaths(path);
    SCOPED_TRACE(path);
    ExpectEveryStoredValueConverted();
  }
  rlewalk::LimitVectorPaths(widest);
}

TEST_P(SlotTest, SetSpritePalette) {
  std::vector<uint8_t> a = writers::WritePaletteFile(Grey(10));
  std::vector<uint8_t> b = writers::WritePaletteFile(Grey(20));
  ReadPalLib(a.data(), a.size());
  int second = ReadPalLib(b.data(), b.size());
  std::vector<uint8_t> file = writers::WriteSpriteFile({Box(1, 1, 0), Box(1, 1, 0)}, 1);
  int slot = AllocSpriteSlot();
  ReadSpriteLibrary(slot, file.data(), file.size(), "x._sp", false);
  SetSpritePalette(slot, 2, second);
  EXPECT_EQ(SpriteSlot.records[slot][0].palette, PaletteSlot.colours[0]);
  EXPECT_EQ(SpriteSlot.records[slot][1].palette, PaletteSlot.colours[second]);
  SetSpritePalette(slot, 3, 0);  // beyond the count: nothing changes
  EXPECT_EQ(SpriteSlot.records[slot][1].palette, PaletteSlot.colours[second]);
  SetSpritePalette(slot, 0, second);
  EXPECT_EQ(SpriteSlot.records[slot][0].palette, PaletteSlot.colours[second]);
  SetSpritePalette(slot, 1, -1);
  EXPECT_EQ(SpriteSlot.records[slot][0].palette, nullptr);
  DrawSprite(100, 100, slot, 0);  // no palette: nothing drawn, nothing read
}

TEST_P(SlotTest, SlotsAreHandedOutLowestFirst) {
  int n = AllocSpriteSlot();
  EXPECT_EQ(AllocSpriteSlot(), n);  // still free until its count is set
  SpriteSlot.count[n] = 1;
  SpriteSlot.records[n] = static_cast<SpriteRecord*>(MemAlloc(sizeof(SpriteRecord)));
  EXPECT_EQ(AllocSpriteSlot(), n + 1);
  // A library of no sprites keeps its slot.
  std::vector<uint8_t> empty = writers::WriteSpriteFile({}, 1);
  ReadSpriteLibrary(n + 1, empty.data(), empty.size(), "none._sp", false);
  EXPECT_EQ(AllocSpriteSlot(), n + 2);
  FreeSpriteSlot(n + 1);
  EXPECT_EQ(AllocSpriteSlot(), n + 1);
  FreeSpriteSlot(n);
  EXPECT_EQ(SpriteSlot.count[n], 0);
  EXPECT_EQ(SpriteSlot.records[n], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, SlotTest, ::testing::ValuesIn(kFormats), FormatName);

void DieQuietly() { plat::headless::EchoTrace(true); }

TEST(SlotDeath, OutOfSpriteSlot) {
  EXPECT_EXIT(
      {
        FreshDisplay(plat::kMasks565);
        ResetSpriteSlots();
        DieQuietly();
        for (int i = 0; i < 254; ++i) SpriteSlot.taken[AllocSpriteSlot()] = 1;
        AllocSpriteSlot();
      },
      ::testing::ExitedWithCode(1), "Out Of Sprite Slot");
}

TEST(SlotDeath, OutOfPaletteSlot) {
  EXPECT_EXIT(
      {
        FreshDisplay(plat::kMasks565);
        ResetSpriteSlots();
        DieQuietly();
        for (int i = 0; i < 64; ++i) {
          ReadPalLib(writers::WritePaletteFile(OneRed(i)).data(), 768);  // 64 palettes that differ
        }
      },
      ::testing::ExitedWithCode(1), "Out of Palette Slot");
}

// The palette check ReadPalLib makes: exactly one whole file.
TEST(SlotLoad, ThePaletteCheckTakesOnlyAWholeFile) {
  std::vector<uint8_t> bytes = writers::WritePaletteFile(Grey(3));
  bytes.push_back(0);
  EXPECT_FALSE(ValidPaletteFile(bytes.data(), kPaletteFileSize - 1));
  EXPECT_TRUE(ValidPaletteFile(bytes.data(), kPaletteFileSize));
  EXPECT_FALSE(ValidPaletteFile(bytes.data(), kPaletteFileSize + 1));
  EXPECT_FALSE(ValidPaletteFile(nullptr, kPaletteFileSize));
}

TEST(SlotDeath, PaletteOfTheWrongSize) {
  std::vector<uint8_t> bytes = writers::WritePaletteFile(Grey(3));
  EXPECT_EXIT(
      {
        FreshDisplay(plat::kMasks565);
        ResetSpriteSlots();
        DieQuietly();
        ReadPalLib(bytes.data(), 767);
      },
      ::testing::ExitedWithCode(1), "LoadPalLib");
}

// Broken libraries: every one is refused with the file's name, before anything is drawn from it.
TEST(SlotDeath, BrokenLibrariesAreRefused) {
  std::vector<uint8_t> good = writers::WriteSpriteFile({Box(4, 3, 1)}, 1);
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // Sprite header at 128: size u32, w, h, ox, oy; data at 140: run count, then per run skip, count/4, count%4.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"count past the data", with(66, 2)},
      {"negative count", with(67, 0x80)},
      {"size past the file", with(130, 1)},
      {"run past the row end", with(132, 2)},    // width 2 under runs of 4 pixels
      {"run below the last row", with(134, 1)},  // height 1 under three rows
      {"wider than a row", with(133, 3)},        // width 4 + 768
      {"rest byte above 3", with(145, 4)},
      {"more runs than data", with(140, 9)},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          FreshDisplay(plat::kMasks565);
          ResetSpriteSlots();
          DieQuietly();
          ReadSpriteLibrary(AllocSpriteSlot(), c.bytes.data(), c.bytes.size(), "broken._sp", false);
        },
        ::testing::ExitedWithCode(1), "Broken File : broken._sp")
        << c.what;
  }
}

class CursorTest : public SlotTest {};

TEST_P(CursorTest, DrawsTheShapeAtTheCursorAndKeepsTheFrameAsFound) {
  std::vector<uint8_t> shapes = writers::WriteCursorSet({Box(2, 2, 1, 0, 0), Box(3, 3, 2, -1, -1)});
  ReadCursorSprites(shapes.data(), shapes.size(), "default._cu");
  std::array<writers::Rgb6, 256> pal{};
  pal[1] = {63, 63, 63};
  pal[2] = {0, 0, 63};
  std::vector<uint8_t> palette = writers::WritePaletteFile(pal);
  ReadCursorPalette(palette.data(), 7);  // short: only entries 0 and 1 (2 reads as black)
  ASSERT_EQ(MouseCursor.count, 2);
  InputState.x = 100;
  InputState.y = 50;

  DrawMouseCursor();  // hidden: nothing
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels[50 * 640 + 100], 0);
  UnlockFrame();

  SetMouseCursorShape(1);
  EXPECT_EQ(MouseCursor.shown, 1);
  DrawMouseCursor();  // unlocked: locks and unlocks itself
  EXPECT_EQ(FrameLocked, 0);
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_EQ(BackBufferPixels[49 * 640 + 99], 0);  // hot spot at the shape's centre; entry 2 is black
  SetMouseCursorShape(0);
  DrawMouseCursor();
  EXPECT_EQ(FrameLocked, 1);
  EXPECT_EQ(BackBufferPixels[50 * 640 + 100], k565() ? 0xFFDF : 0x7FFF);
  EXPECT_EQ(BackBufferPixels[51 * 640 + 101], k565() ? 0xFFDF : 0x7FFF);
  BackBufferPixels[50 * 640 + 100] = 0;
  SetMouseCursorShape(2);  // beyond the set: nothing
  DrawMouseCursor();
  EXPECT_EQ(BackBufferPixels[50 * 640 + 100], 0);
  UnlockFrame();
}

INSTANTIATE_TEST_SUITE_P(Formats, CursorTest, ::testing::ValuesIn(kFormats), FormatName);

}  // namespace

namespace {

// The loaders ask the archive for lower-case names, made in a copy: names given as (read-only) literals in
// capitals work. (Archive 0 here holds each entry as 768 zero bytes; the trace names each entry loaded.)
TEST(SlotLoad, NamesAreLowerCasedInACopy) {
  FreshDisplay(plat::kMasks565);
  ResetSpriteSlots();
  std::string folder = MakeTempDir("slotload");
  std::vector<writers::ArchiveItem> items;
  for (const char* name : {"hero._sp", "hero._pa", "face01._sp", "default._cu", "default._pa"})
    items.push_back({name, std::vector<uint8_t>(768, 0)});
  ASSERT_TRUE(writers::WriteArchive(folder, 0, items));
  ProgramFolder = folder;
  AllocWorkBlock();
  plat::headless::ClearTrace();
  int slot = LoadSpriteLibrary("HERO._SP", "Hero._PA");
  EXPECT_EQ(SpriteSlot.taken[slot], 1);
  LoadDirectSpriteLibrary("Face01._SP");
  InitMouseCursor();
  std::vector<std::string> asked;
  for (const std::string& line : plat::headless::TraceLines()) {
    if (line.rfind("archive-load 0 ", 0) == 0) asked.push_back(line.substr(15, line.rfind(' ') - 15));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"hero._sp", "hero._pa", "face01._sp", "default._cu", "default._pa"}));
  FreeAllSpriteSlots();
  FreeMouseCursor();
  DisplayShutdown();
}

// A sprite of no size is never drawn, so a library may store it with no data bytes: both kinds of library
// load it as a sprite of no runs, and drawing it leaves the screen as it was.
TEST(SlotLoad, SpritesOfNoSizeMayCarryNoDataBytes) {
  FreshDisplay(plat::kMasks565);
  ResetSpriteSlots();
  std::string folder = MakeTempDir("nodata");
  writers::SpriteImage none;
  none.noData = true;
  writers::SpriteImage box;
  box.width = box.height = 2;
  box.pixels.assign(4, 1);
  ASSERT_TRUE(writers::WriteArchive(folder, 0,
                                    {{"lib._sp", writers::WriteSpriteFile({none, box}, 1)},
                                     {"lib._pa", std::vector<uint8_t>(768, 0)},
                                     {"direct._sp", writers::WriteSpriteFile({box, none}, 2)}}));
  ProgramFolder = folder;
  AllocWorkBlock();
  const int lib = LoadSpriteLibrary("lib._sp", "lib._pa");
  const int direct = LoadDirectSpriteLibrary("direct._sp");
  ASSERT_EQ(SpriteSlot.count[lib], 2);
  ASSERT_EQ(SpriteSlot.count[direct], 2);
  EXPECT_EQ(SpriteSlot.records[lib][0].size, 0);
  EXPECT_EQ(SpriteSlot.records[direct][1].size, 0);
  std::vector<uint16_t> screen(kBackBufferWidth * kBackBufferHeight, 0x1234);
  BackBufferPixels = screen.data();
  DrawSprite(100, 100, lib, 0);
  DrawDirectSprite(100, 100, direct, 1);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0x1234), static_cast<ptrdiff_t>(screen.size()));
  BackBufferPixels = nullptr;
  FreeAllSpriteSlots();
  DisplayShutdown();
}

}  // namespace
