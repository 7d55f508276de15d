// The field's tests: a headless platform with the work block, the map grid blocks, a program folder for the data
// archives and a CD-ROM drive q: holding all three disc markers (its "maps" folder takes the tile sets).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/disc.h"
#include "base/memory.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "gfx/sprite.h"
#include "platform/drives.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/bytes.h"
#include "tools/writers/scrambled.h"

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
    FreeAllSpriteSlots();
    plat::ClearDrives();
    HeadlessTest::TearDown();
  }
  void Archive(int number, const std::vector<writers::ArchiveItem>& items) {
    ASSERT_TRUE(writers::WriteArchive(folder_, number, items));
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

  std::string disc_;
};

}  // namespace vyktest
