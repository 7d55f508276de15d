// The resolver from game paths to host paths, and the names that would leave a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

TEST(Resolver, GamePathsBecomeHostPaths) {
  plat::StartupWith(plat::BackendKind::Headless);
  std::string root = vyktest::MakeTempDir("resolve");
  vyktest::WriteFile(root + "/Objs/Vykran.Itc", "x");
  vyktest::MakeDirs(root + "/Save");
  vyktest::WriteFile(root + "/disc/MAPS/Town._AC", "x");
  plat::ClearDrives();
  plat::SetDrive('Q', root + "/disc", plat::kDriveCdrom);
  struct Case {
    std::string game;
    bool ok;
    std::string host;
  };
  const Case cases[] = {
      {root + "\\objs\\vykran.itc", true, root + "/Objs/Vykran.Itc"},  // backslashes, any case
      {root + "/OBJS/VYKRAN.ITC", true, root + "/Objs/Vykran.Itc"},
      {root + "\\save\\Vykran01.sav", true, root + "/Save/Vykran01.sav"},  // a new file keeps its case
      {root + "\\nothere\\New.Dat", true, root + "/nothere/New.Dat"},      // so does a missing folder
      {"q:\\maps\\town._ac", true, root + "/disc/MAPS/Town._AC"},          // a drive letter
      {"Q:maps\\TOWN._AC", true, root + "/disc/MAPS/Town._AC"},
      {"r:\\maps\\town._ac", false, ""},  // a drive the table lacks
      {root + "\\objs\\..\\objs\\vykran.itc", true, root + "/Objs/../Objs/Vykran.Itc"},
      // A path in its exact spelling comes back as the search would give it: no "." or empty parts.
      {root + "/Objs/./Vykran.Itc", true, root + "/Objs/Vykran.Itc"},
      {root + "//Objs\\Vykran.Itc", true, root + "/Objs/Vykran.Itc"},
      {root + "/Objs/../Objs/Vykran.Itc", true, root + "/Objs/../Objs/Vykran.Itc"},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(plat::ResolvePath(c.game, &host), c.ok) << c.game;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.game;
    }
  }
  plat::ClearDrives();
}

// Names that differ only in case: the exact spelling, else the first in byte order, whichever order the
// files were made in (and so whichever order the folder lists them in).
TEST(Resolver, NamesThatDifferOnlyInCaseResolveTheSameWayEveryTime) {
  plat::StartupWith(plat::BackendKind::Headless);
  std::string root = vyktest::MakeTempDir("resolve-case");
  struct Case {
    std::vector<std::string> files;
    std::string asked;
    std::string opens;  // the file whose bytes the open reads
  };
  const Case cases[] = {
      {{"VYKRAN01.SAV", "vykran01.sav"}, "Vykran01.sav", "VYKRAN01.SAV"},
      {{"vykran01.sav", "VYKRAN01.SAV"}, "vykran01.sav", "vykran01.sav"},  // the exact spelling
      {{"file.txt", "File.TXT", "FILE.txt", "fILE.TXT", "FILE.TXT"}, "file.TXT", "FILE.TXT"},
      {{"b.dat", "B.DAT", "B.dat", "b.DAT"}, "b.Dat", "B.DAT"},
      {{"Objs/enemy.enc", "OBJS/enemy.enc", "objs/enemy.enc"}, "oBJS\\Enemy.Enc", "OBJS/enemy.enc"},
      {{"Objs/Enemy.Enc", "OBJS/enemy.enc"}, "Objs\\ENEMY.ENC", "Objs/Enemy.Enc"},  // the exact folder
  };
  int n = 0;
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      std::string folder = root + "/" + std::to_string(n++);
      std::vector<std::string> files = c.files;
      if (reversed) std::reverse(files.begin(), files.end());
      for (const std::string& f : files) vyktest::WriteFile(folder + "/" + f, f);
      int file = plat::OpenFile(folder + "/" + c.asked, plat::FileMode::Read);
      ASSERT_NE(file, plat::kNoFile) << c.asked;
      char bytes[64] = {};
      uint32_t got = 0;
      plat::ReadFile(file, bytes, sizeof bytes, &got);
      plat::CloseFile(file);
      EXPECT_EQ(std::string(bytes, got), c.opens) << c.asked << (reversed ? " (made in reverse)" : "");
    }
  }
}

TEST(Resolver, NamesThatLeaveAFolder) {
  struct Case {
    const char* name;
    bool leaves;
    bool parent;
  };
  const Case cases[] = {
      {"objs\\Vykran.Itc", false, false},
      {"save/Vykran01.sav", false, false},
      {"..\\x", true, true},
      {"objs\\..\\..\\x", true, true},
      {"objs/../x", true, true},
      {"..", true, true},
      {"objs\\..", true, true},
      {"\\Windows\\x", true, false},
      {"/etc/passwd", true, false},
      {"c:x", true, false},
      {"q:\\vyk_win.cd1", true, false},
      {"a..b\\...\\x..", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::NameLeavesFolder(c.name), c.leaves) << c.name;
    EXPECT_EQ(plat::NameHasParentPart(c.name), c.parent) << c.name;
  }
}

}  // namespace
