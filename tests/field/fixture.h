// The field's tests: a headless platform with the work block, the map grid blocks, a program folder for the data
// archives and a CD-ROM drive q: holding all three disc markers (its "maps" folder takes the tile sets).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/disc.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "gfx/drawqueue.h"
#include "gfx/sprite.h"
#include "platform/drives.h"
#include "tests/support/camp_files.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/sprite_images.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/objects.h"
#include "tools/writers/scrambled.h"
#include "tools/writers/sprites.h"

namespace vyktest {

class FieldTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    if (!PackedBuffer) AllocWorkBlock();
    for (MemBlock& block : MapGridBlock) {
      if (!block.pointer) AllocMemBlock(&block, kMapGridBlockSize);
    }
    disc_ = MakeTempDir("field-disc");
    for (int n = 1; n <= 3; ++n) WriteFile(disc_ + "/vyk_win.cd" + std::to_string(n), "");
    MakeDirs(disc_ + "/maps");
    plat::ClearDrives();
    plat::SetDrive('q', disc_, plat::kDriveCdrom);
    InitDriveTable(&Drives);
    DiscRoot = "q:\\";
    MapState = MapStateRecord{};
    std::memset(&GameState, 0, sizeof GameState);
    ResetSpriteSlots();
  }
  void TearDown() override {
    // The last frame's queue may point into sprites the test has freed (the game's own way off a map empties it
    // first): no test leaves it to the next.
    ClearDrawQueue();
    FreeAllSpriteSlots();
    plat::ClearDrives();
    HeadlessTest::TearDown();
  }
  // A fresh demo data set made by the demo program: its install folder becomes the program folder and the
  // current folder, its disc drive q:.
  void UseDemoDataSet(const char* name) {
    const std::string dir = MakeTempDir(name);
    ToolResult demo = CopyDemoDataSet(dir);
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    folder_ = dir + "/install";
    ProgramFolder = folder_;
    plat::SetCurrentDirectory(folder_);
    plat::ClearDrives();
    plat::SetDrive('q', dir + "/disc", plat::kDriveCdrom);
    InitDriveTable(&Drives);
  }
  void Archive(int number, const std::vector<writers::ArchiveItem>& items) {
    ASSERT_TRUE(writers::WriteArchive(folder_, number, items));
  }
  // A saved block as save writes it to the file name (in the program folder), unscrambled; and plain bytes
  // scrambled into that file and given to load. Words are put and read at byte offsets of the plain bytes.
  std::vector<uint8_t> SavedPlain(const char* name, const std::function<bool(int32_t)>& save) {
    const int32_t file = CreateForWrite(name);
    EXPECT_TRUE(save(file));
    CloseFile(file);
    const std::string stored = ReadFile(Path(name));
    std::vector<uint8_t> plain(stored.begin(), stored.end());
    for (uint8_t& b : plain) b = UnscrambleByte(b);
    return plain;
  }
  bool LoadPlain(const char* name, const std::vector<uint8_t>& plain, const std::function<bool(int32_t)>& load) {
    EXPECT_TRUE(writers::SaveScrambled(Path(name), plain));
    const int32_t file = OpenForRead(name);
    const bool ok = load(file);
    CloseFile(file);
    return ok;
  }
  static void Put(std::vector<uint8_t>& plain, size_t offset, int32_t v) { std::memcpy(&plain[offset], &v, 4); }
  static int32_t Get(const std::vector<uint8_t>& plain, size_t offset) {
    int32_t v;
    std::memcpy(&v, &plain[offset], 4);
    return v;
  }

  // The fatal box's line when the body ends the program through the error exit, else ""; trace, when given,
  // receives the whole trace of the run.
  std::string FatalBox(const std::function<void()>& body, std::vector<std::string>* trace = nullptr) {
    std::string folder = folder_, disc = disc_;
    std::vector<std::string> lines = TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      ProgramFolder = folder;
      plat::SetCurrentDirectory(folder);
      plat::SetDrive('q', disc, plat::kDriveCdrom);
      InitDriveTable(&Drives);
      body();
    });
    if (trace) *trace = lines;
    int box = FindLine(lines, "msgbox ");
    return box < 0 ? std::string() : lines[box];
  }

  // The files that every field map entry loads: the leader's character file (data archive 1; party slot 0
  // names it), and in data archive 0 the small digits, the window skin and the loading indicator's ten frames
  // (frame n a 16 x 8 box of palette colour n + 1).
  void FieldScreenFiles() {
    std::array<writers::Rgb6, 256> colours{};
    for (int n = 0; n < 10; ++n) colours[n + 1] = LoadingRgb(n);
    std::vector<writers::SpriteImage> frames;
    for (int n = 0; n < 10; ++n) frames.push_back(Box(16, 8, static_cast<uint16_t>(n + 1)));
    const std::vector<uint8_t> one = writers::WriteSpriteFile({Box(8, 8, 1)}, 1);
    const std::vector<uint8_t> palette = writers::WritePaletteFile(colours);
    // The leader every map entry creates the player from (party slot 0).
    writers::CharacterGraphics walker{writers::WalkingBank(24, 48), writers::WalkingAnimations(), {}};
    Archive(1, {{"00cyra1f._ch", writers::CharacterFile(writers::CharacterSheet{}, walker)}});
    std::strcpy(MapState.partySlots[0], "00CYRA1F");
    std::vector<writers::ArchiveItem> screen = CampMenuFiles({"00CYRA1F"});
    std::vector<writers::ArchiveItem> fixed = {
        {"loading._sp", writers::WriteSpriteFile(frames, 1)},
        {"loading._pa", palette},
        {"snfont._sp", one},
        {"snfont._pa", palette},
        {"tbtn._sp", one},
        {"tbtn._pa", palette},
        {"sign._sp", writers::WriteSpriteFile(std::vector<writers::SpriteImage>(7, Box(8, 8, 1)), 1)},
        {"sign._pa", palette},
        {"trbox._sp", writers::WriteSpriteFile(std::vector<writers::SpriteImage>(4, Box(8, 8, 1)), 1)},
        {"trbox._pa", palette}};
    screen.insert(screen.begin(), fixed.begin(), fixed.end());
    Archive(0, screen);
    // The door the busy maps place.
    Archive(5, {{"D1._OB",
                 writers::WriteObjectSpriteFileNoSequence({1, 1}, writers::WriteSpriteBank({}, {Box(8, 8, 1)}))}});
  }
  static writers::Rgb6 LoadingRgb(int n) {
    return {static_cast<uint8_t>(6 * n + 3), static_cast<uint8_t>(60 - 5 * n), static_cast<uint8_t>(32)};
  }
  // The loading frame whose colour a screen pixel's red (8 bits) shows, -1 for none: frame n's red is 3n + 1
  // of 31.
  static int LoadingFrameOf(uint8_t red) {
    const int r5 = red >> 3;
    return r5 >= 1 && (r5 - 1) % 3 == 0 && (r5 - 1) / 3 < 10 ? (r5 - 1) / 3 : -1;
  }
  // Field maps as NAME._AC of data archive 2 (zones 0 to 5), each on a tile set of its own whose every cell
  // shows one flat tile of the map's 5-5-5 colour.
  struct FieldMapData {
    std::string name;  // upper case, without "._AC"
    writers::MapFileContent content;
    uint16_t colour555;
  };
  void FieldMaps(std::vector<FieldMapData> maps) {
    std::vector<writers::ArchiveItem> items;
    for (FieldMapData& m : maps) {
      std::string set = "t" + std::to_string(items.size()) + ".arj";
      m.content.groundTileSet = set;
      writers::MapChipImage image;
      image.tiles = {std::vector<uint16_t>(writers::kChipTilePixels, m.colour555)};
      image.width = static_cast<uint32_t>(m.content.width);
      image.height = static_cast<uint32_t>(m.content.height);
      image.ground.assign(image.width * image.height, 0);
      ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(set),
                                    writers::WriteMapChipArchive(image)));
      items.emplace_back(m.name + "._AC", writers::MapFile(m.content));
    }
    Archive(2, items);
  }

  std::string disc_;
};

}  // namespace vyktest
