#include "gfx/objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/objects.h"

namespace {

TEST(ObjectNameTest, TwelveNamesAreRawEntriesEveryOtherIsPacked) {
  const struct {
    const char* name;
    const char* file;
    bool raw;
  } cases[] = {
      {"OBD", "OBD.OBC", true},
      {"obd", "OBD._OB", false},  // the list compares exactly
      {"OGARO", "OGARO.OBC", true},
      {"ODARK7_", "ODARK7_.OBC", true},
      {"oitem", "OITEM._OB", false},
      {"O2MUG-S4", "O2MUG-S4.OBC", true},
      {"Ofire_a", "OFIRE_A._OB", false},
      {"", "._OB", false},
      {"\x83\x5c"
       "a",
       "\x83\x5c"
       "A._OB",
       false},                                              // a double-byte character keeps its second byte
      {"\x80\x61\xFD\x62", "\x80\x61\xFD\x62._OB", false},  // 0x80 and 0xFD lead as in the text drawer
  };
  for (const auto& c : cases) {
    char out[kObjectFileNameSize];
    EXPECT_EQ(ResolveObjectFileName(c.name, out, sizeof out), c.raw) << c.name;
    EXPECT_STREQ(out, c.file);
  }
  for (const char* n : ObcNames) {
    char out[kObjectFileNameSize];
    EXPECT_TRUE(ResolveObjectFileName(n, out, sizeof out)) << n;
  }
  // A name too long for the buffer is cut, and still ends in its extension.
  char small[12];
  EXPECT_FALSE(ResolveObjectFileName("ABCDEFGHIJKLMNOP", small, sizeof small));
  EXPECT_STREQ(small, "ABCDEFG._OB");
}

std::vector<uint8_t> Bank(int frames) {
  std::array<writers::Rgb6, 256> palette{};
  palette[1] = {63, 0, 0};
  std::vector<writers::SpriteImage> f;
  for (int i = 0; i < frames; ++i) {
    writers::SpriteImage s;
    s.width = 2 + i;
    s.height = 2;
    s.pixels.assign(static_cast<size_t>(s.width) * 2, 1);
    f.push_back(s);
  }
  return writers::WriteSpriteBank(palette, f);
}

// The check the packed reader makes before it takes anything (and a raw entry must pass): the header, a
// sequence that fits the bytes after it, a whole bank after the sequence. Pinned where the sequence just fits.
TEST(ObjectCheckTest, RefusesWhatTheReaderRefuses) {
  const std::vector<uint8_t> bank = Bank(2), empty = Bank(0);
  const std::vector<uint8_t> file = writers::WriteObjectSpriteFile(3, 2, {0, 1}, bank);
  auto with = [&](std::vector<uint8_t> b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  // An empty bank is 772 bytes: 193 frame numbers in its place leave none for it, 192 leave 4.
  std::vector<uint8_t> fits = writers::WriteObjectSpriteFile(1, 0, {}, empty);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  } cases[] = {
      {"whole", file, true},
      {"no sequence, empty bank", fits, true},
      {"header cut short", std::vector<uint8_t>(file.begin(), file.begin() + 66), false},
      {"sequence length in all bytes", with(file, 64, 0xFF), false},
      {"sequence longer than the entry", with(file, 64, 250), false},
      {"sequence eats the bank", with(fits, 64, 193), false},
      {"sequence leaves part of a bank", with(fits, 64, 192), false},
      {"bank cut short", std::vector<uint8_t>(file.begin(), file.end() - 1), false},
      {"bank frame count past its bytes", with(file, 64 + 4 + 8 + 768, 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidObjectSpriteFile(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.valid) << c.what;
  }
}

class ObjectFileTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    AllocWorkBlock();
    ResetSpriteSlots();
  }
  void TearDown() override {
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }
};

TEST_F(ObjectFileTest, PackedAndRawEntriesReadAlike) {
  std::array<int32_t, 16> header{};
  for (int i = 0; i < 16; ++i) header[i] = 100 + i;
  std::vector<uint8_t> file = writers::WriteObjectSpriteFile(header, {2, 0, 1}, Bank(3));
  ASSERT_TRUE(writers::WriteArchive(folder_, kObjectArchive,
                                    {{"OTHER._OB", {1, 2, 3}},
                                     {"OITEM._OB", file, writers::Pack::kAuto},
                                     {"OBD.OBC", file, writers::Pack::kRaw}}));
  for (const char* name : {"OITEM", "OBD"}) {
    ObjectSprites s;
    ReadObjectSpriteFile(name, &s);
    SCOPED_TRACE(name);
    EXPECT_EQ(s.header[1], 101);
    EXPECT_EQ(s.header[4], 104);
    EXPECT_EQ(s.header[15], 115);
    ASSERT_EQ(s.sequenceLength, 3u);
    EXPECT_EQ(s.sequence[0], 2u);
    EXPECT_EQ(s.sequence[2], 1u);
    ASSERT_GE(s.slot, 0);
    ASSERT_EQ(SpriteSlot.count[s.slot], 3);
    EXPECT_EQ(SpriteSlot.records[s.slot][2].width, 4);
    FreeObjectSprites(&s);
    EXPECT_EQ(s.slot, -1);
  }
  // No sequence at all: a slot and no frame numbers.
  ASSERT_TRUE(writers::WriteArchive(
      folder_, kObjectArchive,
      {{"OEMPTY._OB", writers::WriteObjectSpriteFile(1, 0, {}, Bank(1))},
       {"OBOMB.OBC", writers::WriteObjectSpriteFile(1, 0, {}, Bank(1)), writers::Pack::kRaw}}));
  for (const char* name : {"OEMPTY", "OBOMB"}) {
    ObjectSprites s;
    ReadObjectSpriteFile(name, &s);
    EXPECT_EQ(s.sequenceLength, 0u);
    EXPECT_EQ(s.sequence, nullptr);
    EXPECT_EQ(SpriteSlot.count[s.slot], 1);
    FreeObjectSprites(&s);
  }
}

// A frame of no size is never drawn, so it may carry no data bytes at all (a door's closed frames): the packed
// and the raw reader take it, and drawing it leaves the screen as it was. A frame with a size needs its runs.
TEST_F(ObjectFileTest, FramesOfNoSizeMayCarryNoDataBytes) {
  std::array<writers::Rgb6, 256> palette{};
  palette[1] = {63, 0, 0};
  writers::SpriteImage none;
  none.noData = true;
  writers::SpriteImage box;
  box.width = box.height = 2;
  box.pixels.assign(4, 1);
  writers::SpriteImage wide = none;
  wide.width = 5;  // 5 x 0
  const std::vector<uint8_t> file =
      writers::WriteObjectSpriteFileNoSequence({}, writers::WriteSpriteBank(palette, {none, box, wide}));
  ASSERT_TRUE(
      writers::WriteArchive(folder_, kObjectArchive,
                            {{"DGATE._OB", file, writers::Pack::kAuto}, {"OBD.OBC", file, writers::Pack::kRaw}}));
  std::vector<uint16_t> screen(kBackBufferWidth * kBackBufferHeight, 0x1234);
  BackBufferPixels = screen.data();
  for (const char* name : {"DGATE", "OBD"}) {
    SCOPED_TRACE(name);
    ObjectSprites s;
    ReadObjectSpriteFile(name, &s, nullptr, ObjectLayout::kNoSequence);
    ASSERT_GE(s.slot, 0);
    ASSERT_EQ(SpriteSlot.count[s.slot], 3);
    EXPECT_EQ(SpriteSlot.records[s.slot][0].size, 0);
    EXPECT_EQ(SpriteSlot.records[s.slot][2].width, 5);
    EXPECT_EQ(SpriteSlot.records[s.slot][1].width, 2);
    DrawSprite(100, 100, s.slot, 0);
    DrawSprite(100, 100, s.slot, 2);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0x1234), static_cast<ptrdiff_t>(screen.size()));
    FreeObjectSprites(&s);
  }
  BackBufferPixels = nullptr;
  // A frame of 2 x 2 without its runs is still refused.
  writers::SpriteImage bare = box;
  bare.noData = true;
  const std::vector<uint8_t> broken =
      writers::WriteObjectSpriteFileNoSequence({}, writers::WriteSpriteBank(palette, {bare}));
  EXPECT_FALSE(
      ValidObjectSpriteFile(broken.data(), static_cast<uint32_t>(broken.size()), ObjectLayout::kNoSequence));
  EXPECT_TRUE(ValidObjectSpriteFile(file.data(), static_cast<uint32_t>(file.size()), ObjectLayout::kNoSequence));
}

// A sequence longer than the entry, or a bank that does not fit, is the fatal error naming the entry.
TEST_F(ObjectFileTest, ASequenceThatDoesNotFitIsRefused) {
  std::vector<uint8_t> file = writers::WriteObjectSpriteFile(3, 2, {0, 1}, Bank(2));
  std::vector<uint8_t> huge = file;
  huge[64] = huge[65] = huge[66] = huge[67] = 0xFF;
  std::vector<uint8_t> over = file;
  over[64] = 250;  // 250 frame numbers: the bank's bytes are not enough
  std::vector<uint8_t> cut(file.begin(), file.begin() + 66);
  const struct {
    std::string name, entry;
    std::vector<uint8_t> bytes;
    writers::Pack how;
  } cases[] = {
      {"OBAD", "OBAD._OB", huge, writers::Pack::kAuto}, {"OBD", "OBD.OBC", huge, writers::Pack::kRaw},
      {"OBAD", "OBAD._OB", over, writers::Pack::kAuto}, {"OBD", "OBD.OBC", over, writers::Pack::kRaw},
      {"OBAD", "OBAD._OB", cut, writers::Pack::kAuto},  {"OBD", "OBD.OBC", cut, writers::Pack::kRaw},
  };
  std::string folder = folder_;
  for (const auto& c : cases) {
    ASSERT_TRUE(writers::WriteArchive(folder, kObjectArchive, {{c.entry, c.bytes, c.how}}));
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      ProgramFolder = folder;
      plat::SetCurrentDirectory(folder);
      AllocWorkBlock();
      ResetSpriteSlots();
      ObjectSprites s;
      ReadObjectSpriteFile(c.name.c_str(), &s);
    });
    int box = vyktest::FindLine(lines, "msgbox ");
    ASSERT_GE(box, 0) << c.entry;
    EXPECT_NE(lines[box].find("Broken File : " + c.entry), std::string::npos) << lines[box];
  }
}

}  // namespace
