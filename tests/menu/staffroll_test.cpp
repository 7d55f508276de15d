// The staff roll: its frames by count (the fade-in, the pan, the list's scroll, the fade-out and the end over
// black), the pixels of its first frame, and the direct draws that stop at the buffer's ends.
#include "menu/staffroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/program.h"
#include "field/loop.h"
#include "gfx/display.h"
#include "gfx/fade.h"
#include "gfx/rlewalk.h"
#include "gfx/sprite.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_swap.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/archive.h"
#include "tools/writers/sprites.h"

namespace {

std::vector<StaffRollFrame> g_frames;
// Frame 1's pixels of column 8, rows 0..19.
std::vector<uint16_t> g_firstColumn;

void Probe(const StaffRollFrame& frame) {
  g_frames.push_back(frame);
  if (g_frames.size() == 1 && LockFrame()) {
    for (int y = 0; y < 20; ++y) g_firstColumn.push_back(BackBufferPixels[y * 640 + 8]);
    UnlockFrame();
  }
}

class StaffRollTest : public HeadlessTest {
 protected:
  // Each frame of the roll is noted.
  vyktest::ScopedSwap<void (*)(const StaffRollFrame&)> probe_{StaffRollFrameProbe, Probe};

  void SetUp() override {
    HeadlessTest::SetUp();
    if (!PackedBuffer) AllocWorkBlock();
    SoundEnabled = 0;
    ResetSpriteSlots();
    g_frames.clear();
    g_firstColumn.clear();
    std::array<writers::Rgb6, 256> colours{};
    colours[1] = {63, 63, 63};
    std::vector<writers::ArchiveItem> files = {{"staff._sp", writers::WriteSpriteFile({vyktest::Box(4, 4, 1)}, 1)},
                                               {"staff._pa", writers::WritePaletteFile(colours)}};
    // Tiny strips of their own colours; strip 3 is 400 rows high, so that on the first frame (at y -370) its
    // last 30 rows are on the screen.
    const uint16_t stored[4] = {0x001F, 0x03E0, 0x7C00, 0x7FFF};
    for (int s = 0; s < 4; ++s) {
      for (const char* set : {"ed01", "ed02", "ed03"}) {
        files.emplace_back(std::string(set) + "_" + std::to_string(s) + "._sp",
                           writers::WriteSpriteFile({vyktest::Box(4, s == 3 ? 400 : 4, stored[s])}, 2));
      }
    }
    ASSERT_TRUE(writers::WriteArchive(folder_, 0, files));
    NextJob = kJobNone;
  }
  void TearDown() override {
    FramePeriod = kFieldFramePeriod;
    NextJob = kJobNone;
    HeadlessTest::TearDown();
  }
};

TEST_F(StaffRollTest, ThreeThousandTwoHundredSeventyOneFramesThenTheEnding) {
  const size_t before = Lines("present").size();
  StaffRollJob(1);
  ASSERT_EQ(g_frames.size(), static_cast<size_t>(kRollPresents));
  EXPECT_EQ(Lines("present").size() - before, static_cast<size_t>(kRollPresents)) << "k = 64 is not presented";
  EXPECT_EQ(NextJob, kJobEnding);
  EXPECT_EQ(FramePeriod, 33u) << "the frame period is the field's again";
  // Frame 1: the strips at -2,920, -2,070, -1,220, -370 (base -2,070), faded to level 30; the list at 511.
  const StaffRollFrame& first = g_frames.front();
  EXPECT_EQ(first.phase, 0);
  EXPECT_EQ(first.base, -2070);
  EXPECT_EQ(first.list, 511);
  EXPECT_EQ(first.stripLevel, 30);
  ASSERT_EQ(g_firstColumn.size(), 20u);
  const uint16_t white = ConvertDirectPixel(0x7FFF);
  const uint16_t faded =
      static_cast<uint16_t>(ScreenFadeTables.black.red[31][30] | ScreenFadeTables.black.green[31][30] |
                            ScreenFadeTables.black.blue[31][30]);
  EXPECT_NE(faded, white);
  EXPECT_EQ(g_firstColumn[0], faded) << "strip 3's last rows, faded";
  // The fade-in: levels 30, 28, .. 0 over 16 frames, then the show.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g_frames[static_cast<size_t>(i)].stripLevel, (15 - i) * 2) << i;
  EXPECT_EQ(g_frames[16].phase, 1);
  EXPECT_EQ(g_frames[16].stripLevel, 0);
  // The pan ends after 2,920 frames (base 850), the list stops at -2,640 after 3,152, 40 frames before the
  // fade-out (16 + 3,176 frames in).
  EXPECT_EQ(g_frames[2919].base, 849);
  EXPECT_EQ(g_frames[2920].base, 850);
  EXPECT_EQ(g_frames[2921].base, 850);
  EXPECT_EQ(g_frames[3150].list, -2639);
  EXPECT_EQ(g_frames[3151].list, -2640);
  EXPECT_EQ(g_frames.back().list, -2640);
  EXPECT_EQ(g_frames[3191].phase, 1);
  EXPECT_EQ(g_frames[3192].phase, 2);
  EXPECT_EQ(g_frames[3192].stripLevel, 0);
  EXPECT_EQ(g_frames[3207].stripLevel, 30);
  // Over black: k 1 .. 63 presented; the list fades from k = 32 (level 1) to k = 62 (31); k = 63 is black.
  const size_t end = 16 + 3176 + 16;
  EXPECT_EQ(g_frames[end].phase, 3);
  EXPECT_EQ(g_frames[end].k, 0) << "the counter as the frame drew (it is 1 when presented)";
  EXPECT_EQ(g_frames[end + 30].endFade, 0);
  EXPECT_EQ(g_frames[end + 31].endFade, 1);
  EXPECT_EQ(g_frames[end + 61].endFade, 31);
  EXPECT_EQ(g_frames[end + 62].endFade, 32);
  EXPECT_EQ(g_frames.size(), end + 63);
  ASSERT_EQ(LockFrame(), 1);
  EXPECT_TRUE(std::all_of(BackBufferPixels, BackBufferPixels + 640 * 480, [](uint16_t p) { return p == 0; }))
      << "the last presented frame is black";
  UnlockFrame();
  // Every slot the roll loaded is free again.
  for (int slot = 0; slot < kSpriteSlots; ++slot) EXPECT_EQ(SpriteSlot.count[slot], 0) << slot;
}

TEST_F(StaffRollTest, EachVariantLoadsItsOwnStrips) {
  probe_.Set(nullptr);
  for (int variant = 0; variant < 3; ++variant) {
    plat::headless::ClearTrace();
    StaffRollJob(variant);
    const std::string want = "ed0" + std::to_string(variant + 1) + "_";
    int loads = 0;
    for (const std::string& l : Lines("archive-load 0 ed0")) {
      EXPECT_NE(l.find(want), std::string::npos) << l;
      ++loads;
    }
    EXPECT_EQ(loads, 4) << variant;
  }
}

TEST_F(StaffRollTest, DirectDrawsStopAtTheBuffersEnds) {
  const int slot = LoadDirectSpriteLibrary("ed02_3._sp");  // 4 x 400
  const int staff = LoadSpriteLibrary("staff._sp", "staff._pa");
  BuildFadeTables();
  ASSERT_EQ(LockFrame(), 1);
  std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, 0);
  const uint16_t white = ConvertDirectPixel(0x7FFF);
  DrawRollPicture(8, -400, slot, 0);  // wholly above: nothing
  EXPECT_TRUE(std::all_of(BackBufferPixels, BackBufferPixels + 640 * 480, [](uint16_t p) { return p == 0; }));
  DrawRollPicture(8, -398, slot, 0);  // its last two rows
  EXPECT_EQ(BackBufferPixels[0 * 640 + 8], white);
  EXPECT_EQ(BackBufferPixels[1 * 640 + 11], white);
  EXPECT_EQ(BackBufferPixels[2 * 640 + 8], 0);
  DrawRollPicture(636, 470, slot, 0);  // past the end: the rows wrap along the pitch until the buffer ends
  EXPECT_EQ(BackBufferPixels[479 * 640 + 639], white);
  EXPECT_EQ(BackBufferPixels[470 * 640 + 639], white);
  DrawRollPictureFaded(8, 100, slot, 0, 31);
  EXPECT_EQ(BackBufferPixels[100 * 640 + 8], 0) << "level 31 is black";
  DrawRollPictureFaded(8, 100, slot, 0, 0);
  EXPECT_EQ(BackBufferPixels[100 * 640 + 8], white) << "level 0 leaves it";
  // The staff list through its palette; an index it does not hold draws nothing.
  DrawStaffSprite(20, 478, staff, 0);
  EXPECT_EQ(BackBufferPixels[479 * 640 + 23], SpriteSlot.records[staff][0].palette[1]);
  DrawStaffSprite(40, 40, staff, 1);
  EXPECT_EQ(BackBufferPixels[40 * 640 + 40], 0);
  UnlockFrame();
  FreeSpriteSlot(slot);
  FreeSpriteSlot(staff);
}

// The plain walks the roll's draws must match: every pixel of every run at its place along the 640 pitch,
// written only inside the buffer; the direct ones end at the first pixel past it.
constexpr int64_t kPixels = 640 * 480;

void PlainWalk(const SpriteRecord* r, int64_t place, uint32_t pixelBytes, bool endAtTheEnd,
               uint16_t (*pixel)(const uint8_t* data, const SpriteRecord* r, int level), int level) {
  const uint8_t* p = r->data;
  uint32_t runs = p[0] | p[1] << 8;
  p += 2;
  while (runs--) {
    place += p[0] | p[1] << 8;
    const uint32_t n = p[2] * 4u + p[3];
    p += 4;
    for (uint32_t i = 0; i < n; ++i, ++place) {
      if (endAtTheEnd && place >= kPixels) return;
      if (place >= 0 && place < kPixels) BackBufferPixels[place] = pixel(p + i * pixelBytes, r, level);
    }
    p += n * pixelBytes;
  }
}

uint16_t Stored(const uint8_t* d, const SpriteRecord*, int) { return static_cast<uint16_t>(d[0] | d[1] << 8); }
uint16_t Indexed(const uint8_t* d, const SpriteRecord* r, int) { return r->palette[*d]; }
uint16_t Faded(const uint8_t* d, const SpriteRecord*, int l) {
  const uint16_t p = Stored(d, nullptr, 0);
  const FadeTable& t = ScreenFadeTables.black;
  return PixelFormat == 15
             ? static_cast<uint16_t>(t.red[(p >> 10) & 31][l] | t.green[(p >> 5) & 31][l] | t.blue[p & 31][l])
             : static_cast<uint16_t>(t.red[(p >> 11) & 31][l] | t.green[(p >> 6) & 31][l] | t.blue[p & 31][l]);
}

// A w x h picture of every 16-bit value over and over, holed so that the runs are 1 to 97 pixels long.
writers::SpriteImage Holed(int w, int h, uint32_t seed) {
  writers::SpriteImage s;
  s.width = w, s.height = h;
  uint32_t x = seed, run = 0;
  bool covered = true;
  for (int i = 0; i < w * h; ++i) {
    if (run == 0) {
      x = x * 1103515245u + 12345u;
      run = 1 + (x >> 16) % 97;
      covered = !covered;
    }
    --run;
    s.pixels.push_back(static_cast<uint16_t>(i * 40503u + (i >> 16)));
    s.covered.push_back(covered ? 1 : 0);
  }
  return s;
}

// The roll's draws on each vector path the processor has, in both formats, with and without the marks of their
// runs, against the plain walks: a direct picture and a palette one nearly as wide as the pitch (drawn near its
// end, their rows run on into the next rows) and a small palette one (no table of pixel pairs), with rows above
// and below the buffer, places before its start and past its end.
TEST_F(StaffRollTest, DrawsMatchThePlainWalkOnEveryVectorPath) {
  const std::vector<uint8_t> direct = writers::WriteSpriteFile({Holed(600, 520, 1)}, 2);
  const std::vector<uint8_t> indexed = writers::WriteSpriteFile({Holed(600, 520, 2), Holed(90, 70, 3)}, 1);
  std::array<writers::Rgb6, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i * 5) & 63), static_cast<uint8_t>(i >> 2)};
  }
  const std::vector<uint8_t> palette = writers::WritePaletteFile(colours);
  const struct {
    int x, y;
  } places[] = {{8, 0},   {8, -30}, {8, -519}, {8, -520},    {-100, 200}, {500, 100},
                {0, 470}, {8, 479}, {8, 480},  {-2000, -40}, {630, -1}};
  const int levels[] = {-1, 0, 1, 17, 30, 31, 40};  // -1: the unfaded draw
  std::vector<uint16_t> want(kPixels), got(kPixels);
  const int widest = rlewalk::LimitVectorPaths(rlewalk::kVectorsBytePermutes);
  for (int format : {16, 15}) {
    PixelFormat = format;
    BuildFadeTables();
    ResetSpriteSlots();
    const int pictures = AllocSpriteSlot();
    ReadSpriteLibrary(pictures, direct.data(), static_cast<uint32_t>(direct.size()), "walk._sp", true);
    const int palettes = AllocSpriteSlot();
    ReadSpriteLibrary(palettes, indexed.data(), static_cast<uint32_t>(indexed.size()), "walk2._sp", false);
    const int pal = ReadPalLib(palette.data(), static_cast<uint32_t>(palette.size()));
    SetSpritePalette(palettes, 0, pal);
    const RollRunMarks pictureMarks = MarkRollRuns(pictures, 0, 2);
    const RollRunMarks paletteMarks[2] = {MarkRollRuns(palettes, 0, 1), MarkRollRuns(palettes, 1, 1)};
    ASSERT_GT(pictureMarks.size(), 10u);
    ASSERT_EQ(LockFrame(), 1);
    for (int path = rlewalk::kVectorsPlain; path <= widest; ++path) {
      ASSERT_EQ(rlewalk::LimitVectorPaths(path), path);
      for (const auto& at : places) {
        for (int level : levels) {
          const SpriteRecord* r = &SpriteSlot.records[pictures][0];
          const int l = std::clamp(level, 0, 31);
          for (int i = 0; i < kPixels; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 7);
          if (at.y + r->height > 0) {
            PlainWalk(r, static_cast<int64_t>(at.y) * 640 + at.x, 2, true, level < 0 ? Stored : Faded, l);
          }
          want.assign(BackBufferPixels, BackBufferPixels + kPixels);
          for (const RollRunMarks* marks : {static_cast<const RollRunMarks*>(nullptr), &pictureMarks}) {
            for (int i = 0; i < kPixels; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 7);
            if (level < 0) {
              DrawRollPicture(at.x, at.y, pictures, 0, marks);
            } else {
              DrawRollPictureFaded(at.x, at.y, pictures, 0, level, marks);
            }
            got.assign(BackBufferPixels, BackBufferPixels + kPixels);
            ASSERT_TRUE(got == want) << "format " << format << " path " << path << " at " << at.x << "," << at.y
                                     << " level " << level << (marks ? " from the marks" : "");
          }
        }
        for (int index : {0, 1}) {
          const SpriteRecord* r = &SpriteSlot.records[palettes][index];
          for (int i = 0; i < kPixels; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 7);
          PlainWalk(r, static_cast<int64_t>(at.y) * 640 + at.x, 1, false, Indexed, 0);
          want.assign(BackBufferPixels, BackBufferPixels + kPixels);
          for (const RollRunMarks* marks : {static_cast<const RollRunMarks*>(nullptr), &paletteMarks[index]}) {
            for (int i = 0; i < kPixels; ++i) BackBufferPixels[i] = static_cast<uint16_t>(i * 7);
            DrawStaffSprite(at.x, at.y, palettes, index, marks);
            got.assign(BackBufferPixels, BackBufferPixels + kPixels);
            ASSERT_TRUE(got == want) << "format " << format << " path " << path << " at " << at.x << "," << at.y
                                     << " sprite " << index << (marks ? " from the marks" : "");
          }
        }
      }
    }
    UnlockFrame();
    rlewalk::LimitVectorPaths(widest);
    FreeSpriteSlot(pictures);
    FreeSpriteSlot(palettes);
  }
  PixelFormat = 16;
}

}  // namespace
