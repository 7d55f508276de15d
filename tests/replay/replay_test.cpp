// The replay: the real program on the demo data set through a headless script, its trace checked in order and
// a few of its frames compared with the golden pictures beside this file. VYK_UPDATE_GOLDEN=1 rewrites the
// pictures from this run (after a deliberate change to the screens or the demo data set).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;

const std::string kGolden = std::string(VYK_SOURCE_DIR) + "/tests/replay/golden/";

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = box_.root + "/demo";
    vyktest::ToolResult built = vyktest::RunTool(VYK_DEMO_BINARY, {demo_});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    shots_ = box_.root + "/shots";
    vyktest::MakeDirs(shots_);
  }
  vyktest::RunResult Play(const std::string& script) {
    return vyktest::RunGame(box_, script, {},
                            {{"VYKRAN_HOME", demo_ + "/install"},
                             {"VYKRAN_DRIVES", "Q=" + demo_ + "/disc:cdrom"},
                             {"TZ", "UTC"},
                             {"VYKRAN_AUDIO_CAPTURE", box_.root + "/audio.wav"}});
  }
  // Compares the snapshot with its golden picture.
  void ExpectFrame(const std::string& name) {
    plat::Picture shot;
    ASSERT_TRUE(plat::ReadPng(shots_ + "/" + name, &shot)) << name << " was not written";
    EXPECT_TRUE(vyktest::MatchesGolden(kGolden + name, shot));
  }
  // The loudest sample of the captured sound between two times (seconds from the device's opening).
  int Loudest(double from, double to) const {
    std::string wav = vyktest::ReadFile(box_.root + "/audio.wav");
    size_t data = wav.find("data");
    if (data == std::string::npos) return -1;
    const size_t start = data + 8, frameBytes = 4, rate = 22050;
    int loudest = 0;
    for (size_t i = start + static_cast<size_t>(from * rate) * frameBytes;
         i + 1 < wav.size() && i < start + static_cast<size_t>(to * rate) * frameBytes; i += 2) {
      int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
      loudest = std::max(loudest, v < 0 ? -v : v);
    }
    return loudest;
  }
  std::string Snap(const std::string& name) const { return "snap " + shots_ + "/" + name; }

  vyktest::Sandbox box_{"replay"};
  std::string demo_, shots_;
};

// Title, load screen, back with Escape, the title again, the load screen again and the saved slot chosen: its
// zone is entered and the town is restored as it was saved; the window is closed there.
TEST_F(ReplayTest, TitleLoadScreenBackThenTheSavedSlotRestoresTheTown) {
  const std::string script =
      "idle-limit 30000\n"
      // Escape skips the opening movie.
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 " + Snap("1-title.png") + "\n"
      "at ms 3500 mouse 280 357\n"
      "at ms 4000 " + Snap("2-title-load.png") + "\n"
      "at ms 4100 button left down\n"
      "at ms 4200 button left up\n"
      "at ms 5500 " + Snap("3-load-screen.png") + "\n"
      "at ms 6000 key ESCAPE down\n"
      "at ms 6100 key ESCAPE up\n"
      "at ms 7000 mouse 280 357\n"
      "at ms 8000 " + Snap("4-title-again.png") + "\n"
      "at ms 8100 button left down\n"
      "at ms 8200 button left up\n"
      // Slot 1's row: the panel at (104, 100), the row's button at (9, 58) inside it, plus the 8-pixel margin.
      "at ms 9600 mouse 200 165\n"
      "at ms 9700 button left down\n"
      "at ms 9800 button left up\n"
      "at ms 12000 " + Snap("5-restored-town.png") + "\n"
      "at ms 12500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(
          r.trace, {"archive-load 0 1._bm 921654", "archive-load 0 tmenu._sp", "movie-open", "title saves 1",
                    "title load", "load-screen", "load-screen back", "title saves 1", "title load", "load-screen",
                    "load-slot 1", "zone 01 first-map fl00_s01", "map-load FL00_S01._AC", "window-destroyed",
                    "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "load-slot 1 refused"), -1);
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "restore-broken"), -1);
  // The title's music plays (the movie was skipped half a second after the device opened).
  EXPECT_GT(Loudest(1.0, 2.0), 1000);
  for (const char* name :
       {"1-title.png", "2-title-load.png", "3-load-screen.png", "4-title-again.png", "5-restored-town.png"}) {
    ExpectFrame(name);
  }
}

// New Game needs its press and its release on the item: a press on New Game released on Quit chooses
// nothing; then New Game is chosen and the field is entered at zone "00", the town.
TEST_F(ReplayTest, NewGameNeedsItsPressAndRelease) {
  const std::string script =
      "idle-limit 30000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 mouse 320 430\n"
      "at ms 3300 button left up\n"
      "at ms 4000 mouse 250 290\n"
      "at ms 4100 button left down\n"
      "at ms 4200 button left up\n"
      "at ms 7000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  int first = FindLine(r.trace, "title saves 1");
  int chosen = FindLine(r.trace, "title ", first + 1);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(r.trace[chosen], "title new game");
  EXPECT_GT(FindLine(r.trace, "zone 00 first-map fl00_s01", chosen), chosen);
  EXPECT_GT(FindLine(r.trace, "map-load FL00_S01._AC", chosen), chosen);
  EXPECT_EQ(FindLine(r.trace, "title quit"), -1);
}

// New Game enters the town and walks: the loading indicator's frames are loaded for the first map of the run,
// the town is drawn from the tile set Debian's arj packed, its entry event puts the leader at the start, and
// the arrow keys walk the leader right and down with the view following.
TEST_F(ReplayTest, NewGameEntersTheTownAndWalks) {
  const std::string script =
      "idle-limit 30000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n"
      "at ms 5500 " + Snap("6-new-game-town.png") + "\n"
      "at ms 5600 key RIGHT down\n"
      "at ms 5800 key RIGHT up\n"
      "at ms 6700 key DOWN down\n"
      "at ms 6900 key DOWN up\n"
      "at ms 8000 " + Snap("7-town-walked.png") + "\n"
      "at ms 8500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"title new game", "zone 00 first-map fl00_s01",
                                                 "archive-load 0 loading._sp", "map-load FL00_S01._AC",
                                                 "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  for (const char* name : {"6-new-game-town.png", "7-town-walked.png"}) ExpectFrame(name);
}

// The saved town's walkers are fought: the leader walks right and up into one of them, and in the battle its
// turn is played with the mouse. The view has panned to row 3 (screen = ground - (40, 96)). The leader, on
// cell (11, 6), is sent to (7, 8), the cell beside the enemy on (6, 8); there the enemy is clicked, the attack
// menu opens beside it, and its one attack is chosen; the enemies' turns follow.
TEST_F(ReplayTest, TheLeaderWalksAndAttacksWithTheMouseInABattle) {
  const std::string script =
      "idle-limit 30000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3500 mouse 280 357\n"
      "at ms 4100 button left down\n"
      "at ms 4200 button left up\n"
      "at ms 9600 mouse 200 165\n"
      "at ms 9700 button left down\n"
      "at ms 9800 button left up\n"
      "at ms 10500 key RIGHT down\n"
      "at ms 11100 key RIGHT up\n"
      "at ms 11800 key UP down\n"
      "at ms 12300 key UP up\n"
      // The grid cursor over cell (7, 8), then the click that walks there.
      "at ms 14500 mouse 320 176\n"
      "at ms 14600 " + Snap("8-battle-cell-cursor.png") + "\n"
      "at ms 14700 button left down\n"
      "at ms 14800 button left up\n"
      "at ms 18000 " + Snap("9-battle-walked.png") + "\n"
      // The enemy, then its menu's attack button (48 x 20, from 56 pixels left of the enemy's point and 19 below).
      "at ms 18500 mouse 272 160\n"
      "at ms 18600 button left down\n"
      "at ms 18700 button left up\n"
      "at ms 19000 mouse 240 205\n"
      "at ms 19100 " + Snap("10-battle-attack-menu.png") + "\n"
      "at ms 19500 button left down\n"
      "at ms 19600 button left up\n"
      "at ms 21000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3",
                                                 "seam RunPartyAttackScript 0", "seam RunEnemyTurn",
                                                 "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "game-over"), -1);
  for (const char* name : {"8-battle-cell-cursor.png", "9-battle-walked.png", "10-battle-attack-menu.png"}) {
    ExpectFrame(name);
  }
}

}  // namespace
