// vykdata battle: the demo's enemy group set up over the demo map's ground, and the refusals of a group no map
// names, a missing group and a broken one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/support.h"
#include "tools/exit_status.h"
#include "tools/writers/bytes.h"
#include "tools/writers/enemy_pack.h"

namespace {

struct Rgb {
  int r, g, b;
};
Rgb At(const plat::Picture& p, int x, int y) {
  const uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  return {q[0], q[1], q[2]};
}
// Screen position of a grid cell's middle.
int CellX(int x) { return 8 + (x - 1) * 48 + 24; }
int CellY(int y) { return (y - 1) * 32 + 16; }

class VykdataBattle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = vyktest::MakeTempDir("vykdata-battle");
    vyktest::ToolResult built = vyktest::CopyDemoDataSet(root_);
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }
  static vyktest::ToolResult Battle(const std::string& group, const std::string& out) {
    return vyktest::RunTool(VYK_VYKDATA_BINARY, {"battle", root_ + "/install", group, out, root_ + "/disc"});
  }
  static std::string root_;
};
std::string VykdataBattle::root_;

TEST_F(VykdataBattle, DrawsTheDemoGroupOverTheDemoMap) {
  const std::string png = root_ + "/battle.png";
  vyktest::ToolResult r = Battle("E0001", png);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "FL00_S01._AC (archive 2): area E0001 at (10, 2)-(13, 4); player at (11, 5), approach 0, view from (2, 1)\n"
      "kind 0, 3 enemies, 2 in the party\n"
      "unit 0 00CYRA1F at cell (7, 12)\n"
      "unit 1 00ESME1B at cell (6, 12)\n"
      "unit 4 03SLIM01 at cell (5, 6)\n"
      "unit 5 03SLIM01 at cell (6, 6)\n"
      "unit 6 03SLIM02 at cell (9, 3)\n");
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(png, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  // The town's pond lies under the grid, blue.
  const Rgb pond = At(p, CellX(9) + 5, CellY(7) + 5);
  EXPECT_GT(pond.b, pond.g + 40);
  // A free grass cell is lighter than the blocked wall row above it.
  const Rgb grass = At(p, CellX(2) + 5, CellY(3) + 5), wall = At(p, CellX(2) + 5, CellY(1) + 5);
  EXPECT_GT(grass.g, wall.g + 40);
  // The leader's flat sprite stands on its formation cell, the monsters' bodies on theirs.
  const Rgb leader = At(p, CellX(7), CellY(12) - 10), beside = At(p, CellX(8), CellY(12) - 10);
  EXPECT_NE(leader.r, beside.r);
  // The second member's darker green stands on its cell beside the leader, unlike the grass of the next cell.
  const Rgb member = At(p, CellX(6), CellY(12) - 10), grassBeside = At(p, CellX(5), CellY(12) - 10);
  EXPECT_NE(member.g, grassBeside.g);
  EXPECT_NE(member.r, leader.r);
  const Rgb monster = At(p, CellX(9), CellY(3) - 12);  // 03SLIM02's purple body
  EXPECT_GT(monster.r, 150);
  EXPECT_GT(monster.b, 150);
  // A free front cell of the enemies is outlined in orange.
  const Rgb ring = At(p, CellX(5) - 22, CellY(7));
  EXPECT_GT(ring.r, 200);
  EXPECT_LT(ring.b, 120);
}

TEST_F(VykdataBattle, RefusesWhatItCannotSetUp) {
  struct Case {
    const char* group;
    int code;
    const char* line;
  } cases[] = {
      {"NOWHERE", kToolFailed, "vykdata: battle: no field map in data archives 2 to 4 of "},
      {"..", kToolUsageError, "vykdata: battle: .. is no group name"},
  };
  for (const Case& c : cases) {
    vyktest::ToolResult r = Battle(c.group, root_ + "/x.png");
    EXPECT_EQ(r.exitCode, c.code) << c.group;
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
  }
  // The map's group missing from the pack: the retry screen's lines; a broken group: the fatal box's text.
  const std::string pack = root_ + "/install/Objs/Enemy.Enc";
  const std::string saved = vyktest::ReadFile(pack);
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(writers::SaveFile(pack, writers::EnemyPack({{"OTHER", {}}})));
  vyktest::ToolResult missing = Battle("E0001", root_ + "/x.png");
  EXPECT_EQ(missing.exitCode, kToolFailed);
  EXPECT_NE(missing.err.find("group E0001"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("E0001.Enc"), std::string::npos) << missing.err;
  writers::EnemyGroupContent broken;
  broken.count = 38;
  ASSERT_TRUE(writers::SaveFile(pack, writers::EnemyPack({{"E0001", broken}})));
  vyktest::ToolResult bad = Battle("E0001", root_ + "/x.png");
  EXPECT_EQ(bad.exitCode, kToolFailed);
  EXPECT_NE(bad.err.find(
                "Broken File : objs\\Enemy.Enc:E0001.Enc (38 enemies, the first 37 need 12002 bytes, 14 there)"),
            std::string::npos)
      << bad.err;
  vyktest::WriteFile(pack, saved);
}

}  // namespace
