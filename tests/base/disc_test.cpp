/*
 * Checks how DiscLocator finds a game disc by marker files on the CD-ROM drives. The drives are
 * temporary folders, and InitDriveTable records them once, so they must be set up before it. A hit
 * returns the drive's number and sets the global DiscRoot; a miss returns -1 and leaves DiscRoot
 * alone.
 */
#include "base/disc.h"

#include <gtest/gtest.h>

#include "platform/drives.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

// Drives c..f: c fixed, d and e CD-ROM, f CD-ROM; markers as each case lays them.
class DiscLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    root_ = vyktest::MakeTempDir("disc");
    plat::ClearDrives();
    for (char d : std::string("cdef")) {
      vyktest::MakeDirs(Folder(d));
      plat::SetDrive(d, Folder(d), d == 'c' ? plat::kDriveFixed : plat::kDriveCdrom);
    }
    InitDriveTable(&table_);
    // DiscRoot outlives a test, so it is emptied here.
    DiscRoot.clear();
  }
  std::string Folder(char d) { return root_ + "/" + d; }
  void Marker(char d, int disc) { vyktest::WriteFile(Folder(d) + "/vyk_win.cd" + std::to_string(disc), ""); }

  std::string root_;
  DriveTable table_;
};

TEST_F(DiscLocatorTest, TableOfSearches) {
  Marker('c', 1);  // a fixed drive is never searched
  Marker('d', 2);
  Marker('e', 1);
  Marker('f', 2);
  struct Case {
    // Class n wants marker n + 1, and drives count from a = 0: class 0 finds vyk_win.cd1 on e,
    // drive 4. Class -1 accepts any marker and ends on f, drive 5.
    int32_t discClass, found;
  } cases[] = {{0, 4}, {1, 3}, {2, -1}, {-1, 5}};
  for (const Case& c : cases) EXPECT_EQ(DiscLocator(&table_, c.discClass), c.found) << c.discClass;
}

TEST_F(DiscLocatorTest, AnyDiscTakesTheLastDriveAndKeepsTheRoot) {
  Marker('d', 3);
  Marker('e', 1);
  EXPECT_EQ(DiscLocator(&table_, -1), 4);
  EXPECT_EQ(DiscRoot, "e:\\");
  EXPECT_EQ(DiscLocator(&table_, 1), -1);  // nobody holds disc 2
  EXPECT_EQ(table_.found, -1);
  EXPECT_EQ(DiscRoot, "e:\\");  // kept
}

TEST_F(DiscLocatorTest, TheTableIsNotRefreshed) {
  Marker('c', 1);
  plat::SetDrive('c', Folder('c'), plat::kDriveCdrom);  // c became a CD-ROM drive after start
  EXPECT_EQ(DiscLocator(&table_, 0), -1);
  EXPECT_TRUE(DiscRoot.empty());
}

TEST_F(DiscLocatorTest, MarkersMatchIgnoringCase) {
  vyktest::WriteFile(Folder('d') + "/VYK_WIN.CD1", "");
  EXPECT_EQ(DiscLocator(&table_, 0), 3);
}

}  // namespace
