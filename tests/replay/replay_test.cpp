// The replay: the real program on the demo data set through a headless script, its trace checked in order and
// a few of its frames compared with the golden pictures beside this file. VYK_UPDATE_GOLDEN=1 rewrites the
// pictures from this run (after a deliberate change to the screens or the demo data set).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/replay/demo_replay.h"
#include "tests/support/support.h"

namespace {

using vyktest::FindLine;

using vyktest::Click;
using vyktest::kSavedGameLoaded;
using vyktest::RightClick;

class ReplayTest : public vyktest::DemoReplayTest {};

// Title, load screen, back with Escape, the title again, the load screen again and the saved slot chosen: its
// zone is entered and the town is restored as it was saved; the window is closed there.
TEST_F(ReplayTest, TitleLoadScreenBackThenTheSavedSlotRestoresTheTown) {
  const std::string script =
      "idle-limit 30000\n"
      // Escape skips the opening movie.
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 " +
      Snap("1-title.png") +
      "\n"
      "at ms 3500 mouse 280 357\n"
      "at ms 4000 " +
      Snap("2-title-load.png") +
      "\n"
      "at ms 4100 button left down\n"
      "at ms 4200 button left up\n"
      "at ms 5500 " +
      Snap("3-load-screen.png") +
      "\n"
      "at ms 6000 key ESCAPE down\n"
      "at ms 6100 key ESCAPE up\n"
      "at ms 7000 mouse 280 357\n"
      "at ms 8000 " +
      Snap("4-title-again.png") +
      "\n"
      "at ms 8100 button left down\n"
      "at ms 8200 button left up\n"
      // Slot 1's row: the panel at (104, 100), the row's button at (9, 58) inside it, plus the 8-pixel margin.
      "at ms 9600 mouse 200 165\n"
      "at ms 9700 button left down\n"
      "at ms 9800 button left up\n"
      "at ms 12000 " +
      Snap("5-restored-town.png") +
      "\n"
      "at ms 12500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"archive-load 0 1._bm 921654", "archive-load 0 tmenu._sp", "movie-open",
                            "title saves 1", "title load", "load-screen", "load-screen back", "title saves 1",
                            "title load", "load-screen", "load-slot 1", "zone 01 first-map fl00_s01",
                            "map-load FL00_S01._AC", "window-destroyed", "exit 0"}),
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

// The load screen left either way, with Escape or with a right click on its panel (which closes the panel),
// gives the title back with its music: the sound goes on after the title is up again.
TEST_F(ReplayTest, TheTitlesMusicPlaysAgainAfterTheLoadScreenIsLeftEitherWay) {
  const struct {
    const char* way;
    std::string leave;
  } ways[] = {
      {"Escape", "at ms 6000 key ESCAPE down\nat ms 6100 key ESCAPE up\n"},
      // On the panel's title band, away from the slot rows; pressed and released at one moment, a click.
      {"a right click on the panel",
       "at ms 6000 mouse 212 120\nat ms 6100 button right down\nat ms 6100 button right up\n"},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const std::string script =
        "idle-limit 30000\n"
        "at ms 1500 key ESCAPE down\n"
        "at ms 1600 key ESCAPE up\n"
        "at ms 3500 mouse 280 357\n"
        "at ms 4100 button left down\n"
        "at ms 4200 button left up\n" +
        w.leave + "at ms 11000 close\n";
    vyktest::RunResult r = Play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_THAT(vyktest::StepsOutOfOrder(
                    r.trace, {"title saves 1", "title load", "load-screen", "title saves 1", "exit 0"}),
                ::testing::IsEmpty());
    EXPECT_EQ(FindLine(r.trace, "zone "), -1) << "no slot was chosen";
    // The title's music while the load screen is up, and again from two seconds after it was left.
    EXPECT_GT(Loudest(3.5, 4.5), 1000);
    EXPECT_GT(Loudest(7.5, 9.5), 1000);
  }
}

// New Game needs its press and its release on the item: a press on New Game released on Quit chooses
// nothing; then New Game is chosen and the field is entered at zone "00", the town.
// The title fades in from black in steps of four levels a frame and, after Quit, out again before the game ends:
// a pixel of the title's left half (5-bit 30, 28, 20), snapped every 8 ms, runs through exactly those levels,
// each run of equal snaps counted once. In: 32 (clamped to 31) and 28 come in the title's first millisecond (its
// first frame wait has no earlier frame to wait for), then 24, 20 ... 4 a frame each, then the picture. Out: the
// picture (level 0), 4 ... 24; the frame faded to 28 ends the loop and is not shown.
TEST_F(ReplayTest, TheTitleFadesInAndOutInStepsOfFourLevels) {
  std::string script =
      "idle-limit 30000\nat ms 1000 mouse 600 20\nat ms 1500 key ESCAPE down\nat ms 1600 key ESCAPE up\n";
  std::vector<std::string> in, out;
  for (int t = 1400; t < 2800; t += 8) {
    in.push_back("in" + std::to_string(t) + ".png");
    script += "at ms " + std::to_string(t) + " " + Snap(in.back()) + "\n";
  }
  script += "at ms 3000 mouse 320 430\nat ms 3200 button left down\nat ms 3300 button left up\n";
  for (int t = 3250; t < 3900; t += 8) {
    out.push_back("out" + std::to_string(t) + ".png");
    script += "at ms " + std::to_string(t) + " " + Snap(out.back()) + "\n";
  }
  script += "at ms 6000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_NE(FindLine(r.trace, "exit 0"), -1);
  const auto seen = [this](const std::vector<std::string>& names) {
    std::vector<std::string> values;
    for (const std::string& n : names) {
      plat::Picture shot;
      if (!plat::ReadPng(shots_ + "/" + n, &shot)) continue;  // the game had ended
      const std::string v = vyktest::Channels5(shot, 134, 82);
      if (values.empty() || values.back() != v) values.push_back(v);
    }
    return values;
  };
  const auto at = [](int level) {
    std::string v;
    for (int c : {30, 28, 20}) v += (v.empty() ? "" : ",") + std::to_string(c * (31 - level) / 31);
    return v;
  };
  std::vector<std::string> fadeIn, fadeOut;
  for (int level = 24; level >= 0; level -= 4) fadeIn.push_back(at(level));
  for (int level = 0; level <= 24; level += 4) fadeOut.push_back(at(level));
  EXPECT_EQ(seen(in), fadeIn);
  EXPECT_EQ(seen(out), fadeOut);
}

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
// the arrow keys walk the leader left (away from the roaming enemies) and down with the view following.
TEST_F(ReplayTest, NewGameEntersTheTownAndWalks) {
  const std::string script =
      "idle-limit 30000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n"
      "at ms 5500 " +
      Snap("6-new-game-town.png") +
      "\n"
      "at ms 5600 key LEFT down\n"
      "at ms 5800 key LEFT up\n"
      "at ms 6700 key DOWN down\n"
      "at ms 6900 key DOWN up\n"
      "at ms 8000 " +
      Snap("7-town-walked.png") +
      "\n"
      "at ms 8500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"title new game", "zone 00 first-map fl00_s01", "archive-load 0 loading._sp",
                            "map-load FL00_S01._AC", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  for (const char* name : {"6-new-game-town.png", "7-town-walked.png"}) ExpectFrame(name);
}

// The demo story's script: New Game, the talk, the question answered "yes", the herb, the walk off the town's
// south edge into the forest path; snap takes the name of a picture and gives the script's line that takes it.
std::string DemoStoryScript(const std::function<std::string(const std::string&)>& snap) {
  return "idle-limit 60000\n"
         "at ms 1500 key ESCAPE down\n"
         "at ms 1600 key ESCAPE up\n"
         "at ms 3000 mouse 250 290\n"
         "at ms 3100 button left down\n"
         "at ms 3200 button left up\n"
         "at ms 3300 mouse 600 460\n"
         // Four frames into the entry: the camera on its way to the leader, the town fading in from black.
         "at ms 3580 " +
         snap("8-story-entry.png") +
         "\n"
         // The person, standing at (3, 3): the leader walks up and she talks.
         "at ms 4200 mouse 128 60\n"
         "at ms 4210 button left down\n"
         "at ms 4300 button left up\n"
         "at ms 4400 mouse 600 460\n"
         "at ms 7500 " +
         snap("9-story-talk.png") +
         "\n"
         "at ms 8000 button left down\n"
         "at ms 8100 button left up\n"
         "at ms 9500 " +
         snap("10-story-question.png") +
         "\n"
         // "はい", the first answer.
         "at ms 10000 mouse 174 238\n"
         "at ms 10100 button left down\n"
         "at ms 10200 button left up\n"
         "at ms 10300 mouse 600 460\n"
         "at ms 11800 " +
         snap("11-story-herb.png") +
         "\n"
         "at ms 12000 button left down\n"
         "at ms 12100 button left up\n"
         // The path's tile (6, 15), then one step south onto its last tile.
         "at ms 13000 mouse 272 464\n"
         "at ms 13100 button left down\n"
         "at ms 13200 button left up\n"
         "at ms 13300 mouse 600 460\n"
         "at ms 21500 key DOWN down\n"
         "at ms 21800 key DOWN up\n"
         "at ms 22150 " +
         snap("12-story-leaving.png") +
         "\n"
         "at ms 25500 " +
         snap("13-story-forest.png") +
         "\n"
         "at ms 26500 close\n";
}

// The story's steps in the trace, in their order.
const std::vector<std::string> kDemoStorySteps = {
    "title new game", "map-load FL00_S01._AC", "event-start 1", "event-call 2",          "event-answer 1 flag 12",
    "event-start 3",  "event-item UHERB1",     "event-start 4", "map-load FL00_S02._AC", "event-start 1",
    "event-start 2",  "window-destroyed",      "exit 0"};

// The demo story, as a new user plays it: the town is entered (MAPIN) with its music; a click on the person
// sends the leader to her and she talks, then asks whether the party goes to the forest; "yes" makes her give
// the herb; walking off the south end of the path from the door (EDGEOUT) fades the town out and the party
// walks into the forest path (MAPINWALK) with its own music, where the line for a party carrying the herb is
// shown.
TEST_F(ReplayTest, TheDemoStoryFromTheTownIntoTheForest) {
  const std::string script = DemoStoryScript([this](const std::string& name) { return Snap(name); });
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, kDemoStorySteps), ::testing::IsEmpty());
  // The forest's other line is for a party without the herb.
  EXPECT_EQ(FindLine(r.trace, "event-start 3", FindLine(r.trace, "map-load FL00_S02._AC")), -1);
  EXPECT_EQ(FindLine(r.trace, "event-item-refused"), -1);
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  // The music changes between the maps: the town's tune, then the forest's, which is louder (in seconds from
  // the sound device's opening, a second into the run).
  const int town = Loudest(5.0, 18.0), forest = Loudest(22.0, 25.0);
  EXPECT_GT(town, 1000);
  EXPECT_GT(forest, town + 300);
  for (const char* name : {"8-story-entry.png", "9-story-talk.png", "10-story-question.png", "11-story-herb.png",
                           "12-story-leaving.png", "13-story-forest.png"}) {
    ExpectFrame(name);
  }
}

// Data written by the original tools may carry bytes after the last part its readers read: the demo data set
// with a byte appended to every character file (data archive 1) and every map file (data archive 2), repacked
// by the inspector, plays the demo story to its end as the data set as built does.
TEST_F(ReplayTest, TheDemoStoryPlaysWithAByteAfterEveryCharacterAndMapFile) {
  const std::string install = demo_ + "/install", work = box_.root + "/entries";
  vyktest::MakeDirs(work);
  for (const auto& [number, suffix] : {std::pair{1, std::string("._ch")}, std::pair{2, std::string("._AC")}}) {
    const std::string n = std::to_string(number);
    vyktest::ToolResult listed = vyktest::RunTool(VYK_VYKDATA_BINARY, {"archive", install, n});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::string line;
    std::getline(lines, line);  // the column names
    std::vector<std::string> args = {"pack", install, n};
    int appended = 0;
    while (std::getline(lines, line)) {
      const std::string name = line.substr(0, line.find(' '));
      vyktest::ToolResult entry = vyktest::RunTool(VYK_VYKDATA_BINARY, {"unpack", install, n, name});
      ASSERT_EQ(entry.exitCode, 0) << name << ": " << entry.err;
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        entry.out.push_back('\x5A');
        ++appended;
      }
      vyktest::WriteFile(work + "/" + name, entry.out);
      args.push_back(work + "/" + name);
    }
    EXPECT_GE(appended, 2) << suffix;
    vyktest::ToolResult packed = vyktest::RunTool(VYK_VYKDATA_BINARY, args);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
  }
  vyktest::RunResult r = Play(DemoStoryScript([this](const std::string& name) { return Snap(name); }));
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, kDemoStorySteps), ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  // The same pictures as the data set as built shows.
  for (const char* name : {"9-story-talk.png", "13-story-forest.png"}) ExpectFrame(name);
}

// The demo story's last chapter, played on from the forest path: the crossing row's east end leaves for zone
// "04", a mountain pass where the world map may be opened; PageUp shows the info line (the clock, lower right);
// the camp menu's world map opens on the area view of the pass's place, a click shows the whole map with the
// three places the party knows and their routes (the town under the pointer names itself), a right click
// closes it; stepping on the shrine ends the story through the staff roll (3,271 frames at 50 ms) into the
// ending.
TEST_F(ReplayTest, TheDemoStoryEndsOnThePassThroughTheWorldMapAndTheStaffRoll) {
  std::string script = DemoStoryScript([this](const std::string& name) { return Snap(name); });
  script.erase(script.find("at ms 26500 close\n"));
  script +=
      // The crossing row's east end, (13, 5).
      Click(31000, 608, 144) +
      "at ms 31200 mouse 600 460\n"
      "at ms 42000 key PAGEUP down\n"
      "at ms 42100 key PAGEUP up\n"
      "at ms 42500 " +
      Snap("44-pass-info-line.png") +
      "\n"
      // The camp menu beside the pointer, then its world map button.
      "at ms 43000 mouse 200 100\n"
      "at ms 43050 button right down\n"
      "at ms 43100 button right up\n" +
      Click(44000, 263, 234) + "at ms 45000 " + Snap("45-world-map-area.png") + "\n" + Click(45500, 500, 400) +
      "at ms 46000 mouse 236 196\n"
      "at ms 46500 " +
      Snap("46-world-map-whole.png") +
      "\n"
      "at ms 47000 button right down\n"
      "at ms 47050 button right up\n"
      "at ms 47600 " +
      Snap("47-world-map-closed.png") + "\n" +
      // The shrine, (12, 4).
      Click(48000, 560, 80) +
      "at ms 48200 mouse 600 460\n"
      "at ms 57300 " +
      Snap("48-staff-roll-fade-in.png") +
      "\n"
      // The scene's caption heads the rising list, whole in the middle of the screen.
      "at ms 70000 " +
      Snap("48-staff-roll-caption.png") +
      "\n"
      "at ms 180000 " +
      Snap("49-staff-roll-list.png") +
      "\n"
      "at ms 212000 " +
      Snap("50-staff-roll-thanks.png") +
      "\n"
      "at ms 228000 " +
      Snap("51-ending.png") +
      "\n"
      "at ms 228500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(r.trace, {"map-load FL00_S02._AC", "event-start 4", "zone 04 first-map fl04_s01",
                                         "map-load FL04_S01._AC", "camp-menu build zone 4", "event-start 3",
                                         "staff-roll 1", "archive-load 0 ed02_0._sp", "archive-load 0 ed02_3._sp",
                                         "staff-roll end", "archive-load 0 ending._bm", "ending", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1);
  // The roll presents 3,271 frames, 50 ms apart.
  const int start = FindLine(r.trace, "staff-roll 1"), end = FindLine(r.trace, "staff-roll end");
  ASSERT_GT(start, 0);
  ASSERT_GT(end, start);
  int presents = 0;
  for (int i = start; i < end; ++i) presents += r.trace[static_cast<size_t>(i)].rfind("present ", 0) == 0;
  EXPECT_EQ(presents, 3271);
  for (const char* name : {"44-pass-info-line.png", "45-world-map-area.png", "46-world-map-whole.png",
                           "47-world-map-closed.png", "48-staff-roll-fade-in.png", "48-staff-roll-caption.png",
                           "49-staff-roll-list.png", "50-staff-roll-thanks.png", "51-ending.png"}) {
    ExpectFrame(name);
  }
}

// The camp windows away from the town. On the forest path (the town's zone): the main menu with the
// formation button and the world map's stand-in, the formation window, the status page of the leader and of
// the second member. On the pass (zone "04"): the main menu with its world map button, the formation window
// and the second member's status page. The menu is opened at the pointer (300, 200), its buttons beside it.
TEST_F(ReplayTest, TheCampWindowsOnTheForestPathAndThePass) {
  std::string script = DemoStoryScript([this](const std::string& name) { return Snap(name); });
  script.erase(script.find("at ms 26500 close\n"));
  // The forest path, once its line has gone.
  script += RightClick(32000, 300, 200) + SnapAt(32600, "56-forest-camp-main-menu.png");
  script += Click(32800, 386, 292) + SnapAt(33600, "57-forest-camp-formation.png");
  script += RightClick(33800, 600, 460) + RightClick(34500, 600, 460);
  script += RightClick(35200, 300, 200) + Click(35800, 386, 246) + SnapAt(36600, "58-forest-status-leader.png");
  script += Click(36800, 248, 68) + SnapAt(37400, "59-forest-status-second.png");
  script += RightClick(37600, 600, 460) + RightClick(38300, 600, 460);
  // The crossing row's east end, (13, 5), leaves for the pass.
  script += Click(40000, 608, 144) + Click(41000, 608, 144) + "at ms 41200 mouse 600 460\n";
  script += RightClick(56000, 300, 200) + SnapAt(56600, "60-pass-camp-main-menu.png");
  script += Click(56800, 386, 292) + SnapAt(57600, "61-pass-camp-formation.png");
  script += RightClick(57800, 600, 460) + RightClick(58500, 600, 460);
  script += RightClick(59200, 300, 200) + Click(59800, 386, 246) + Click(60600, 248, 68) +
            SnapAt(61200, "62-pass-status-second.png");
  script += "at ms 61500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"map-load FL00_S02._AC", "camp-menu build zone 0", "zone 04 first-map fl04_s01",
                            "map-load FL04_S01._AC", "camp-menu build zone 4", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1);
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  for (const char* name :
       {"56-forest-camp-main-menu.png", "57-forest-camp-formation.png", "58-forest-status-leader.png",
        "59-forest-status-second.png", "60-pass-camp-main-menu.png", "61-pass-camp-formation.png",
        "62-pass-status-second.png"}) {
    ExpectFrame(name);
  }
}

// The saved game's zone "01": the main menu without the formation button and the world map's, and the status
// page with the leader's own portrait for that zone.
TEST_F(ReplayTest, TheCampWindowsInTheSavedGamesZone) {
  std::string script = "idle-limit 30000\n" + std::string(kSavedGameLoaded) + RightClick(13000, 300, 200) +
                       "at ms 13600 " + Snap("63-saved-camp-main-menu.png") + "\n" + Click(13800, 386, 246) +
                       "at ms 14600 " + Snap("64-saved-status-leader.png") + "\nat ms 15000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "zone 01 first-map fl00_s01", "camp-menu build zone 1",
                                         "archive-load 0 s00cyray._sp", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1);
  for (const char* name : {"63-saved-camp-main-menu.png", "64-saved-status-leader.png"}) ExpectFrame(name);
}

// Taps made during the staff roll, which reads no keys, are no answer to the ending that follows it: the ending
// stands until a key is pressed while it is shown, then the title comes.
TEST_F(ReplayTest, TapsDuringTheStaffRollDoNotCloseTheEnding) {
  std::string script = DemoStoryScript([this](const std::string& name) { return Snap(name); });
  script.erase(script.find("at ms 26500 close\n"));
  // The pass's crossing row, the camp menu's world map there and back, and the shrine, as in the replay above.
  script += Click(31000, 608, 144) +
            "at ms 31200 mouse 600 460\n"
            "at ms 43000 mouse 200 100\n"
            "at ms 43050 button right down\n"
            "at ms 43100 button right up\n" +
            Click(44000, 263, 234) + Click(45500, 500, 400) +
            "at ms 47000 button right down\n"
            "at ms 47050 button right up\n" +
            Click(48000, 560, 80) + "at ms 48200 mouse 600 460\n";
  // Taps of each key the ending answers, each press and release together (a click's two halves in one batch).
  for (int t = 100000; t <= 200000; t += 50000) {
    for (const char* input : {"key ESCAPE", "key RETURN", "button left"}) {
      script += "at ms " + std::to_string(t) + " " + input + " down\n";
      script += "at ms " + std::to_string(t) + " " + input + " up\n";
      t += 1000;
    }
  }
  script += "at ms 228000 " + Snap("51-ending.png") +
            "\n"
            "at ms 229000 key RETURN down\n"
            "at ms 229100 key RETURN up\n"
            "at ms 232000 " +
            Snap("52-title-after-the-ending.png") +
            "\n"
            "at ms 232500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const int ending = FindLine(r.trace, "ending", FindLine(r.trace, "staff-roll end"));
  ASSERT_GT(ending, 0);
  EXPECT_GT(FindLine(r.trace, "title saves", ending), ending) << "the title after the ending";
  // Seven seconds after the roll the ending still stands; the press of Return closed it.
  ExpectFrame("51-ending.png");
  plat::Picture shown, title;
  ASSERT_TRUE(plat::ReadPng(shots_ + "/51-ending.png", &shown));
  ASSERT_TRUE(plat::ReadPng(shots_ + "/52-title-after-the-ending.png", &title));
  EXPECT_NE(title.rgba, shown.rgba);
}

// The demo battle's start: the saved game is loaded and the leader walks up through the town's roaming enemies,
// to and fro, until a walker is touched (at about 22 s); then each click of the guard icon, every 1.5 s from 24 s
// up to lastGuard, lets the slimes come up and strike. The leader's turns come at about 24 s and 36 s (guarded)
// and 43.5 s, when the large slime stands on his left.
std::string IntoTheDemoBattleGuardingUntil(int lastGuard) {
  std::string script = "idle-limit 30000\n" + std::string(kSavedGameLoaded);
  script += Click(11000, 560, 70) + Click(14000, 430, 40) + Click(17000, 560, 70) + Click(20000, 430, 40);
  for (int t = 24000; t <= lastGuard; t += 1500) script += Click(t, 559, 460);
  return script;
}

// The saved town's walkers are fought, and the leader's turns are played with the mouse: the leader walks up
// from the saved place through the roaming enemies' area, to and fro, until a walker is touched. In the battle
// the leader guards (the panel's guard icon) while the enemies come up and strike, then walks to the cell above
// the large slime beside him, clicks it, and chooses the one attack of the menu that opens below it.
TEST_F(ReplayTest, TheLeaderGuardsThenWalksAndAttacksWithTheMouseInABattle) {
  std::string script = IntoTheDemoBattleGuardingUntil(42000);
  script += "at ms 21950 " + Snap("14-town-contact.png") + "\n";
  // The large slime beside the leader has struck: the guarding leader hit, with its loss over it.
  script += "at ms 37100 " + Snap("15-battle-enemy-strikes.png") + "\n";
  // The leader's turn: the grid cursor on the cell up-left, the click that walks there (above the slime), the
  // click on the slime below it, and the attack of the menu that opens below that slime.
  script += "at ms 44500 mouse 464 106\n";
  script += "at ms 44600 " + Snap("16-battle-cell-cursor.png") + "\n";
  script += "at ms 44700 button left down\nat ms 44800 button left up\n";
  script += "at ms 45000 " + Snap("17-battle-walking.png") + "\n";
  script += Click(46500, 468, 125);
  script += "at ms 46900 mouse 432 174\n";
  script += "at ms 47000 " + Snap("18-battle-attack-menu.png") + "\n";
  script += "at ms 47100 button left down\nat ms 47200 button left up\n";
  script += "at ms 48500 " + Snap("19-battle-blow.png") + "\n";
  script += "at ms 49500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3", "enemy-turn 4", "enemy-turn 6",
                            "enemy-turn 5", "enemy-turn 6", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "game-over"), -1);
  EXPECT_EQ(FindLine(r.trace, "seam Run"), -1) << "both sides' turns are the game's own";
  for (const char* name : {"14-town-contact.png", "15-battle-enemy-strikes.png", "16-battle-cell-cursor.png",
                           "17-battle-walking.png", "18-battle-attack-menu.png", "19-battle-blow.png"}) {
    ExpectFrame(name);
  }
}

// The same battle until the leader's turn, which is its technique this time: the technique icon, the
// technique's row in the list, a click on the field to confirm the area around the leader; the opening flash,
// the bolt, and the numbers over the enemies in range.
TEST_F(ReplayTest, TheLeaderUsesItsTechniqueWithTheMouseInABattle) {
  std::string script = IntoTheDemoBattleGuardingUntil(42000);
  const auto click = [&script](int t, int x, int y) { script += Click(t, x, y); };
  click(44500, 465, 390);  // the technique icon
  click(45300, 140, 382);  // the list's first row
  click(46100, 300, 200);  // the area confirmed
  script += "at ms 46300 " + Snap("27-battle-technique-flash.png") + "\n";
  script += "at ms 47100 " + Snap("28-battle-technique-bolt.png") + "\n";
  script += "at ms 48700 " + Snap("29-battle-technique-numbers.png") + "\n";
  script += "at ms 51500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3",
                                                 "enemy-turn 4", "enemy-turn 6", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "seam Run"), -1);
  for (const char* name :
       {"27-battle-technique-flash.png", "28-battle-technique-bolt.png", "29-battle-technique-numbers.png"}) {
    ExpectFrame(name);
  }
}

// The same battle until the leader's turn, which casts a spell this time: the magic icon, the list scrolled
// down with its arrow to the school's spell (the leader knows the first six of each school, in school order),
// its row (the help panel shows it and the cells it can aim at), the target's cell (its area shown), the same
// cell again to cast; the caster's glow, then the spell on the target.
struct SchoolCast {
  const char* school;
  int scrolls;                        // clicks on the list's lower arrow, one row each
  int row;                            // the spell's row among the six shown
  int x, y;                           // the target's cell: the slime left of the leader, or the leader itself
  int effectAfter;                    // ms from the casting click to the effect's picture
  std::vector<std::string> pictures;  // targets and effect, or targets, area, glow and effect
};

void PrintTo(const SchoolCast& c, std::ostream* os) { *os << c.school; }

class SchoolReplayTest : public ReplayTest, public ::testing::WithParamInterface<SchoolCast> {};

const SchoolCast kSchoolCasts[] = {
    {"fire",
     0,
     0,
     464,
     138,
     1800,  // fire 1
     {"30-battle-magic-targets.png", "31-battle-magic-area.png", "32-battle-magic-glow.png",
      "33-battle-magic-fire.png"}},
    {"ice", 6, 0, 464, 138, 1800, {"34-battle-magic-ice-targets.png", "35-battle-magic-ice.png"}},  // ice 1
    {"thunder", 12, 0, 464, 138, 2900, {"36-battle-magic-thunder-targets.png", "37-battle-magic-thunder.png"}},
    {"assist", 22, 0, 464, 138, 1800, {"38-battle-magic-assist-targets.png", "39-battle-magic-assist.png"}},  // 5
    {"light", 24, 0, 512, 138, 3100, {"40-battle-magic-light-targets.png", "41-battle-magic-light.png"}},  // heals
    {"dark", 30, 3, 464, 138, 3100, {"42-battle-magic-dark-targets.png", "43-battle-magic-dark.png"}},  // dark 4
};

TEST_P(SchoolReplayTest, TheLeaderCastsASpellOfTheSchoolWithTheMouseInABattle) {
  const SchoolCast& c = GetParam();
  std::string script = IntoTheDemoBattleGuardingUntil(42000);
  const auto click = [&script](int t, int x, int y) { script += Click(t, x, y); };
  const auto snap = [&](int t, size_t picture) {
    script += "at ms " + std::to_string(t) + " " + Snap(c.pictures[picture]) + "\n";
  };
  click(44500, 473, 425);  // the magic icon
  int t = 45300;
  for (int k = 0; k < c.scrolls; ++k, t += 200) {
    // Held for two or three frames: the arrow scrolls once for each press it sees held.
    script += "at ms " + std::to_string(t) + " mouse 405 460\nat ms " + std::to_string(t + 40) +
              " button left down\nat ms " + std::to_string(t + 120) + " button left up\n";
  }
  click(t, 140, 382 + 17 * c.row);  // the spell's row
  snap(t + 500, 0);
  click(t + 800, c.x, c.y);  // the target's cell: its area
  const bool all = c.pictures.size() == 4;
  if (all) snap(t + 1300, 1);
  click(t + 1600, c.x, c.y);  // the same cell again: cast
  if (all) snap(t + 2200, 2);
  snap(t + 1600 + c.effectAfter, c.pictures.size() - 1);
  script += "at ms " + std::to_string(t + 1600 + c.effectAfter + 1000) + " close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3",
                                                 "enemy-turn 6", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "seam Run"), -1);
  for (const std::string& name : c.pictures) ExpectFrame(name);
}

INSTANTIATE_TEST_SUITE_P(Schools, SchoolReplayTest, ::testing::ValuesIn(kSchoolCasts),
                         [](const ::testing::TestParamInfo<SchoolCast>& info) {
                           return std::string(info.param.school);
                         });

}  // namespace

namespace {

// Walking to and fro through the roaming enemies' area of the town until one of its invisible walkers is
// touched: the contact sets up the battle against the area's group, E0001, with its three enemies.
TEST_F(ReplayTest, WalkingIntoTheTownsRoamingEnemiesStartsTheirBattle) {
  std::string script =
      "idle-limit 60000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n";
  for (int i = 0, t = 6000; i < 8; ++i, t += 6000) {
    script += "at ms " + std::to_string(t) + " mouse 575 85\n";
    script += "at ms " + std::to_string(t + 50) + " button left down\n";
    script += "at ms " + std::to_string(t + 100) + " button left up\n";
    script += "at ms " + std::to_string(t + 3000) + " mouse 450 50\n";
    script += "at ms " + std::to_string(t + 3050) + " button left down\n";
    script += "at ms " + std::to_string(t + 3100) + " button left up\n";
  }
  script += "at ms 55000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"title new game", "map-load FL00_S01._AC", "battle-setup E0001 kind 0 enemies 3"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
}

}  // namespace

namespace {

// The leader's turn: a click on the leader's own cell (or the one it walks to), a click on the picture of the
// slime beside it (which stands half a cell above its cell, given by its centre), and a press on the attack of
// the menu that opens below the slime; then the cursor is put aside.
std::string StrikeTheSlimeBeside(int t, int cellX, int cellY, int slimeX, int slimeY) {
  std::string script = Click(t, cellX, cellY) + Click(t + 1500, slimeX, slimeY - 6);
  const int menu = t + 1900;
  script += "at ms " + std::to_string(menu) + " mouse " + std::to_string(slimeX - 36) + " " +
            std::to_string(slimeY + 38) + "\n";
  script += "at ms " + std::to_string(menu + 200) + " button left down\nat ms " + std::to_string(menu + 300) +
            " button left up\nat ms " + std::to_string(menu + 400) + " mouse 600 460\n";
  return script;
}

// The leader strikes down the three slimes, one a turn: the large one below the cell it walks to, then the two
// that come up on its left. The result screen shows the EXP and ELD of the three and the large slime's
// drop, a click each, and the leader's level-up; back in the town the party has the ELD, the leader the EXP and
// the level, and the drop is in the inventory.
TEST_F(ReplayTest, TheLeaderBeatsTheDemoBattleAndGainsItsEXPELDAndDrop) {
  std::string script = IntoTheDemoBattleGuardingUntil(42000);
  // The large slime on the leader's left, from the cell above it; then the two that come up below the leader's
  // left, the one below the cell it walks to and the one beside it on the next turn.
  script += StrikeTheSlimeBeside(44500, 464, 106, 464, 138);
  script += StrikeTheSlimeBeside(55500, 416, 106, 416, 138);
  script += StrikeTheSlimeBeside(66000, 416, 106, 368, 106);
  script += "at ms 71500 " + Snap("20-victory-exp.png") + "\n";
  script += Click(72000, 600, 460);
  script += "at ms 72500 " + Snap("21-victory-eld.png") + "\n";
  script += Click(73500, 600, 460);
  script += "at ms 74000 " + Snap("22-victory-drop.png") + "\n";
  script += Click(75000, 600, 460);
  script += "at ms 75500 " + Snap("23-victory-level-up.png") + "\n";
  script += Click(76500, 600, 460);
  script += "at ms 78000 " + Snap("24-victory-town.png") + "\n";
  script += "at ms 79000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The saved game has no money and a leader of level 1 without EXP; the group's three are worth 57 EXP and
  // 105 ELD, and 57 EXP make level 3.
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(
          r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3", "enemy-turn 6", "victory money 605",
                    "victory member 0 exp 57 level 3", "victory holds UJELLY 1", "window-destroyed", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "game-over"), -1);
  for (const char* name : {"20-victory-exp.png", "21-victory-eld.png", "22-victory-drop.png",
                           "23-victory-level-up.png", "24-victory-town.png"}) {
    ExpectFrame(name);
  }
}

// The leader only guards: the slimes strike until its HP is gone, the result screen says the party is wiped
// out, a click shows the game-over screen, and a key returns to the title.
TEST_F(ReplayTest, TheLeaderFallsInTheDemoBattleAndTheGameIsOver) {
  std::string script = IntoTheDemoBattleGuardingUntil(70500);
  script += "at ms 75000 " + Snap("25-defeat-wiped-out.png") + "\n";
  script += Click(75500, 600, 460);
  script += "at ms 79000 " + Snap("26-game-over.png") + "\n";
  script += "at ms 79500 key RETURN down\nat ms 79600 key RETURN up\n";
  script += "at ms 82000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(
                  r.trace, {"load-slot 1", "battle-setup E0001 kind 0 enemies 3", "enemy-turn 4", "enemy-turn 6",
                            "enemy-turn 5", "game-over", "title saves 1", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "victory money"), -1);
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  for (const char* name : {"25-defeat-wiped-out.png", "26-game-over.png"}) ExpectFrame(name);
}

// The camp menu on a new game: the status page opened with a right click shows the sword and the mail worn from
// the start; the weapon slot pressed, and pressed again, takes the sword off into the list, and its row (pressed,
// then clicked again) puts it back on; the first armour slot does the same with the mail through the armour
// page. Then a potion from the items window used on the leader through the target picker: its effect, and the
// HP as full as before.
TEST_F(ReplayTest, TheLeaderTakesOffAndPutsOnItsGearAndUsesAPotionFromTheCampMenu) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  // The main menu beside the pointer, its status button; the weapon slot.
  script += RightClick(7000, 308, 240);
  script += Click(7600, 386, 287);
  script += Click(8000, 352, 270);
  script += Click(8400, 352, 270);
  script += "at ms 9000 " + Snap("44-status-weapons.png") + "\n";
  // The sword's row: a press shows it as the candidate, the second click equips it.
  script += Click(9200, 517, 186);
  script += Click(9600, 517, 186);
  script += "at ms 10200 " + Snap("45-status-sword.png") + "\n";
  // The first armour slot pressed twice (the mail off), the armour page, the mail's row twice.
  script += Click(10200, 352, 328);
  script += Click(10400, 352, 328);
  script += Click(10800, 535, 359);
  script += Click(11200, 517, 186);
  script += Click(11600, 517, 186);
  script += "at ms 12200 " + Snap("46-status-mail.png") + "\n";
  // A click on the field closes the status window; the main menu again, its items button; the potion's row twice.
  script += Click(12400, 100, 20);
  script += RightClick(13000, 308, 240);
  script += Click(13600, 342, 287);
  script += Click(14400, 200, 106);
  script += Click(14800, 200, 106);
  script += "at ms 15400 " + Snap("47-item-picker.png") + "\n";
  // The leader's panel: the effect, then the HP filled up.
  script += Click(15600, 260, 250);
  script += "at ms 15900 " + Snap("48-item-effect.png") + "\n";
  script += "at ms 17500 " + Snap("49-item-used.png") + "\n";
  script += "at ms 18000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(r.trace, {"title new game", "event-item UPOTION1", "status equip 0 0SWORD1",
                                         "status equip 2 AMAIL1", "picker 600 members 2",
                                         "field item UPOTION1 on 0 hp 120 mp 20", "window-destroyed", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "seam FillStatusList"), -1);
  for (const char* name : {"44-status-weapons.png", "45-status-sword.png", "46-status-mail.png",
                           "47-item-picker.png", "48-item-effect.png", "49-item-used.png"}) {
    ExpectFrame(name);
  }
}

// The title's music is track 36, started at once when the title comes up (nothing played before it, so no
// fade) and asked for again when the title comes back from the load screen, with no fade between; New Game
// fades it out (forced, over a second) before the town's own track. Quit stops the music at
// once, on the title and in the camp menu's system window (its Quit, then Yes): the music calls after the quit
// are the stop, the title's fade to silence that finds the music silent already, and the stop of the sound's
// shutdown. The game ends so soon after that the stop cannot be told from the shutdown's by ear: the capture
// shows only the music up to the quit and silence at its end.
TEST_F(ReplayTest, TheTitlesMusicAndQuitsStopOfTheMusic) {
  const struct {
    const char* way;
    std::string steps;
    std::vector<std::string> calls;  // the music calls up to the quit, in their order
    const char* quit;                // the trace line of the quit
    std::vector<std::string> after;  // every music call after it
  } ways[] = {
      {"Quit on the title",
       "at ms 3000 mouse 320 430\nat ms 3200 button left down\nat ms 3300 button left up\n",
       {"bgm play 36"},
       "title quit",
       {"bgm stop", "bgm change 255 from 255 fade 1000", "bgm stop"}},
      // The load screen and back with Escape: the title's track goes on (no fade), the title asks for it again.
      {"Quit on the title after the load screen",
       "at ms 3500 mouse 280 357\nat ms 4100 button left down\nat ms 4200 button left up\n"
       "at ms 6000 key ESCAPE down\nat ms 6100 key ESCAPE up\n"
       "at ms 7000 mouse 320 430\nat ms 7200 button left down\nat ms 7300 button left up\n",
       {"bgm play 36", "bgm play 36"},
       "title quit",
       {"bgm stop", "bgm change 255 from 255 fade 1000", "bgm stop"}},
      // The main menu beside the pointer, System, the system window's Quit, then Yes of the question.
      {"Quit in the camp menu's system window",
       Click(3000, 250, 290) + RightClick(7000, 308, 240) + Click(7800, 342, 333) + Click(8800, 455, 458) +
           Click(9800, 232, 284),
       {"bgm play 36", "bgm change 36 from 36 fade 1000", "bgm change 255 from 36 fade 1000",
        "bgm change 1 from 36 fade 1000"},
       "confirm-panel 4001",
       {"bgm stop", "bgm stop"}},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    vyktest::RunResult r =
        Play("idle-limit 30000\nat ms 1500 key ESCAPE down\nat ms 1600 key ESCAPE up\n" + w.steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const int quit = FindLine(r.trace, w.quit);
    ASSERT_NE(quit, -1);
    std::vector<std::string> before, after;
    for (int i = 0; i < static_cast<int>(r.trace.size()); ++i) {
      if (r.trace[static_cast<size_t>(i)].rfind("bgm ", 0) == 0) {
        (i < quit ? before : after).push_back(r.trace[static_cast<size_t>(i)]);
      }
    }
    EXPECT_EQ(before, w.calls);
    EXPECT_EQ(after, w.after);
    EXPECT_NE(FindLine(r.trace, "exit 0", quit), -1);
    // The title's music from the first second of the sound on, the music a second before the end, and
    // silence in the capture's last quarter second.
    EXPECT_GT(Loudest(1.0, 2.0), 1000) << "the title's music";
    const std::string wav = vyktest::ReadFile(box_.root + "/audio.wav");
    ASSERT_NE(wav.find("data"), std::string::npos);
    const double seconds = static_cast<double>(wav.size() - wav.find("data") - 8) / 4 / 22050;
    EXPECT_GT(Loudest(seconds - 1.25, seconds - 0.75), 1000) << "the music before the quit";
    EXPECT_EQ(Loudest(seconds - 0.25, seconds), 0) << "silence at the end";
  }
}

// The camp windows of the new game's town, each opened from the main menu with the mouse, in its place with the
// pictures it picks: the main menu beside the pointer with the formation button and the world map's stand-in
// (the town's zone has no world map), the system window beside the pointer, the items window and the formation
// window (the two members at their formation places) at their fixed places.
TEST_F(ReplayTest, TheCampWindowsOpenInTheirPlacesWithTheZonesPictures) {
  std::string script = "idle-limit 30000\n" + vyktest::NewGameStarted();
  script += RightClick(7000, 308, 240);
  script += "at ms 7600 " + Snap("52-camp-main-menu.png") + "\n";
  script += Click(7800, 342, 333);
  script += "at ms 8600 " + Snap("53-camp-system.png") + "\n";
  script += Click(8800, 100, 20);
  script += RightClick(9400, 308, 240);
  script += Click(10000, 342, 287);
  script += "at ms 10800 " + Snap("54-camp-items.png") + "\n";
  script += Click(11000, 100, 20);
  script += RightClick(11600, 308, 240);
  script += Click(12200, 386, 333);
  script += "at ms 13000 " + Snap("55-camp-formation.png") + "\n";
  script += "at ms 13200 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  for (const char* name :
       {"52-camp-main-menu.png", "53-camp-system.png", "54-camp-items.png", "55-camp-formation.png"}) {
    ExpectFrame(name);
  }
}

}  // namespace

namespace {

// ./run builds the demo data set again when its builder has changed: the rebuild keeps the player's saved games,
// its own saved game included when the player saved over it (slot 1), and writes everything else anew.
TEST_F(ReplayTest, RebuildingTheDemoKeepsThePlayersSavedGames) {
  const std::string save = demo_ + "/install/save/";
  const std::string demoSlot = vyktest::ReadFile(save + "Vykran01.sav");
  ASSERT_FALSE(demoSlot.empty());
  const std::string mine = demoSlot.substr(0, demoSlot.size() - 1) + "x";
  vyktest::WriteFile(save + "Vykran01.sav", mine);
  vyktest::WriteFile(save + "Vykran02.sav", demoSlot);
  vyktest::WriteFile(demo_ + "/install/vyk_dat0.hdr", "broken");
  vyktest::ToolResult rebuilt = vyktest::RunTool(VYK_DEMO_BINARY, {demo_});
  ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
  EXPECT_EQ(vyktest::ReadFile(save + "Vykran01.sav"), mine);
  EXPECT_EQ(vyktest::ReadFile(save + "Vykran02.sav"), demoSlot);
  EXPECT_NE(vyktest::ReadFile(demo_ + "/install/vyk_dat0.hdr"), "broken");
  EXPECT_FALSE(std::filesystem::exists(demo_ + "/save.kept"));
}

// The camp menu's System window from a right click at (300, 200) at time t: the main menu opens beside the
// pointer, its System button is clicked, and then the system window's Save (or Load) button.
std::string OpenTheSystemWindowAndChoose(int t, bool load) {
  std::string script = RightClick(t, 300, 200);
  // The main menu at (302, 200): System at (12, 73) inside it. The system window opens beside the pointer and
  // is held on the screen at y 216: Save at (19, 35), Load at (107, 35) inside it.
  script += Click(t + 1000, 334, 293);
  script += load ? Click(t + 2000, 483, 271) : Click(t + 2000, 400, 268);
  return script;
}

// New Game, then the camp menu: System, Save, slot 2 (empty: saved at once, the save window shown again with
// the slot filled); a click on the field closes it and the leader walks down; System, Load, slot 2: the zone is
// entered again and the leader stands where the save was made. The inspector reads the slot's header as the
// game wrote it.
TEST_F(ReplayTest, TheCampMenuSavesToSlotTwoAndLoadingItPutsTheLeaderBackWhereItWasSaved) {
  std::string script =
      "idle-limit 60000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n"
      "at ms 5800 " +
      Snap("44-camp-before-saving.png") + "\n";
  script += OpenTheSystemWindowAndChoose(6000, false);
  // Slot 2's row of the save window (the panel at (104, 100)).
  script += Click(9000, 200, 187);
  script += Click(10000, 100, 400);  // closes the save window
  script += "at ms 10600 key DOWN down\nat ms 11000 key DOWN up\n";
  script += "at ms 12000 " + Snap("45-camp-walked.png") + "\n";
  script += OpenTheSystemWindowAndChoose(12200, true);
  script += Click(15000, 200, 187);
  script += "at ms 18000 " + Snap("46-camp-loaded.png") + "\n";
  script += "at ms 18500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(r.trace, {"title new game", "map-load FL00_S01._AC", "save-window open",
                                         "save-slot 2 written 26439 bytes", "save-window open", "load-window open",
                                         "save-slot 2 check passed", "zone 00 first-map fl00_s01",
                                         "map-load FL00_S01._AC", "window-destroyed", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "restore-broken"), -1);
  EXPECT_EQ(FindLine(r.trace, "field-state refused"), -1);
  // The entry event does not run again: the restored town goes on from the saved game.
  EXPECT_EQ(FindLine(r.trace, "event-start 1", FindLine(r.trace, "save-slot 2 check passed")), -1);
  // Walked away from the saved place, then back there by the load: the leader's tile and the ones around it
  // (the view does not move in the middle of the town) look as they did before the save, and not as after the
  // walk.
  for (const char* name : {"44-camp-before-saving.png", "45-camp-walked.png", "46-camp-loaded.png"}) {
    ExpectFrame(name);
  }
  const auto leaderArea = [this](const std::string& name) {
    plat::Picture shot;
    std::vector<uint8_t> area;
    if (!plat::ReadPng(shots_ + "/" + name, &shot)) return area;
    for (int y = 80; y < 240; ++y) {
      const auto row = shot.rgba.begin() + (static_cast<ptrdiff_t>(y) * shot.width + 264) * 4;
      area.insert(area.end(), row, row + 112 * 4);
    }
    return area;
  };
  const std::vector<uint8_t> before = leaderArea("44-camp-before-saving.png");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(leaderArea("45-camp-walked.png"), before);
  EXPECT_EQ(leaderArea("46-camp-loaded.png"), before);

  vyktest::ToolResult header = vyktest::RunTool(VYK_VYKDATA_BINARY, {"save", demo_ + "/install", "2"});
  ASSERT_EQ(header.exitCode, 0) << header.err;
  EXPECT_THAT(header.out,
              ::testing::StartsWith(
                  "save\\Vykran02.sav: passed, zone 00, leader \"Vykran\", level 1, play time 0:00, saved "));
}

}  // namespace

namespace {

// The trace is UTF-8 (narrow literals are CP932 here).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A save over the demo's saved game whose writing fails: the fault, the step the trace names, and what slot 11
// (the backup) holds afterwards.
struct FailedSave {
  const char* fault;
  const char* step;
  bool backupMade;  // the old slot was copied into the backup before the step that failed
};

void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.fault; }

class FailedSaveReplayTest : public ReplayTest, public ::testing::WithParamInterface<FailedSave> {};

const FailedSave kFailedSaves[] = {
    {"write:save/Vykran01.tmp", "write", false},
    {"rename:save/Vykran01.sav", "rename", true},
};

// New Game, then the camp menu's System, Save and slot 1, which holds the demo's saved game (the question
// before overwriting is answered yes), with the save's file faulty: the notice says the game was not saved
// and that the earlier one is still there; a right click answers it and the save window shows slot 1 as it was;
// the slot's file is unchanged, and the backup is either untouched (absent) or a whole copy of the old slot.
TEST_P(FailedSaveReplayTest, AFailedSaveFromTheCampMenuSaysSoAndKeepsTheOldSlotAndItsBackup) {
  const FailedSave& c = GetParam();
  const std::string slot1 = demo_ + "/install/save/Vykran01.sav", backup = demo_ + "/install/save/Vykran11.sav";
  const std::string before = vyktest::ReadFile(slot1);
  ASSERT_FALSE(before.empty());
  std::string script =
      "idle-limit 60000\n"
      "at ms 1500 key ESCAPE down\n"
      "at ms 1600 key ESCAPE up\n"
      "at ms 3000 mouse 250 290\n"
      "at ms 3100 button left down\n"
      "at ms 3200 button left up\n"
      "at ms 5000 fault " +
      std::string(c.fault) + "\n";
  script += OpenTheSystemWindowAndChoose(6000, false);
  script += Click(9000, 200, 165);  // slot 1's row
  script += Click(9600, 250, 280);  // yes: overwrite it
  script += "at ms 10600 button right down\n";
  script += "at ms 10650 " + Snap("47-camp-save-failed.png") + "\n";
  script += "at ms 10700 button right up\n";
  script += "at ms 11600 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string failed = "save-slot 1 failed: " + std::string(c.step);
  EXPECT_THAT(
      vyktest::StepsOutOfOrder(
          r.trace, {"title new game", "save-window open", "confirm-panel", failed,
                    U8(u8"retry-screen  セーブデータを保存できませんでした。  | "
                       u8"以前のセーブデータはそのまま残っています。 |  | 　　何かキーを押してください。　　"),
                    "retry-screen-answer give-up", "save-window open", "window-destroyed", "exit 0"}),
      ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "save-slot 1 written"), -1);
  EXPECT_EQ(vyktest::ReadFile(slot1), before);
  if (c.backupMade) {
    EXPECT_EQ(vyktest::ReadFile(backup), before);
  } else {
    EXPECT_FALSE(std::filesystem::exists(backup));
  }
  // The save window shown again lists slot 1 with the saved game it held before (level 1, 0:25 played, saved
  // on 1 December 2026).
  ExpectFrame("47-camp-save-failed.png");
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSaveReplayTest, ::testing::ValuesIn(kFailedSaves),
                         [](const ::testing::TestParamInfo<FailedSave>& info) {
                           return std::string(info.param.step);
                         });

// The saved game's party goes shopping and sleeps at the inn: the shop keeper below the pond greets it, two
// herbs are bought with the quantity box (+1 from one), the worn short sword is sold, the leave button brings
// the farewell; then the inn keeper's question is answered yes and the night passes. The money shows on the shop
// panel after each purchase and sale and on the camp menu after the night; the trace gives the money and the
// leader's HP after each step (the status page does not show them yet).
TEST_F(ReplayTest, TheSavedPartyBuysSellsAndSleepsAtTheInn) {
  std::string script = "idle-limit 40000\n" + std::string(kSavedGameLoaded);
  // The shop keeper at tile (9, 15); the greeting, closed with a click.
  script += Click(12000, 368, 410);
  script += "at ms 15500 " + Snap("shop-1-greeting.png") + "\n";
  script += Click(16000, 600, 460);
  // The panel; the herbs' row (the third), pressed and clicked again: the quantity box opens.
  script += "at ms 17500 " + Snap("shop-2-panel.png") + "\n";
  script += Click(18000, 200, 104) + Click(18500, 200, 104);
  script += Click(19000, 170, 180);  // +1
  script += "at ms 19500 " + Snap("shop-3-quantity.png") + "\n";
  script += Click(20000, 250, 244);  // OK
  script += "at ms 20500 " + Snap("shop-4-confirm.png") + "\n";
  script += Click(21000, 250, 280);  // yes
  script += "at ms 21500 " + Snap("shop-5-bought.png") + "\n";
  // The sell tab: the worn short sword, sold.
  script += Click(22000, 460, 150);
  script += Click(22500, 200, 64) + Click(23000, 200, 64);
  script += Click(23500, 250, 280);
  script += "at ms 24000 " + Snap("shop-6-sold.png") + "\n";
  // Leave, and the farewell.
  script += Click(24500, 460, 204);
  script += "at ms 26000 " + Snap("shop-7-farewell.png") + "\n";
  script += Click(26500, 600, 460);
  // The inn keeper at tile (13, 15): its question, yes, the accepted message, the night, the morning.
  script += Click(28000, 560, 410);
  script += "at ms 31500 " + Snap("shop-8-inn-question.png") + "\n";
  script += Click(32000, 220, 326);  // "はい"
  script += "at ms 33500 " + Snap("shop-9-inn-accepted.png") + "\n";
  script += Click(34000, 600, 460);
  script += "at ms 36000 " + Snap("shop-10-inn-night.png") + "\n";
  script += "at ms 39000 " + Snap("shop-11-inn-morning.png") + "\n";
  script += Click(39500, 600, 460);
  // The camp menu, with the money left.
  script += RightClick(41000, 300, 300);
  script += "at ms 42000 " + Snap("shop-12-menu-money.png") + "\n";
  script += "at ms 42500 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace,
                                       {"load-slot 1", "event-call 5", "shop-open rows 3 money 500",
                                        "shop-buy UHERB1 x2 for 60 money 440", "shop-sell 0SHORT for 50 money 490",
                                        "shop-closed money 490", "event-call 6", "inn-night", "inn-jingle",
                                        "inn-morning money 440 hp 120/120", "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  EXPECT_EQ(FindLine(r.trace, "msgbox"), -1) << "no error box";
  EXPECT_EQ(FindLine(r.trace, "shop-buy-refused"), -1);
  for (const char* name :
       {"shop-1-greeting.png", "shop-2-panel.png", "shop-3-quantity.png", "shop-4-confirm.png",
        "shop-5-bought.png", "shop-6-sold.png", "shop-7-farewell.png", "shop-8-inn-question.png",
        "shop-9-inn-accepted.png", "shop-10-inn-night.png", "shop-11-inn-morning.png", "shop-12-menu-money.png"}) {
    ExpectFrame(name);
  }
  // Before a weapon is pressed the leader's small picture stands as a shadow (at 160, 432, 24 pixels square):
  // its letter still shows there, in the panel's colour and darker, not as one dark square.
  plat::Picture panel;
  ASSERT_TRUE(plat::ReadPng(shots_ + "/shop-2-panel.png", &panel));
  std::set<uint32_t> colours;
  for (int y = 436; y < 452; ++y) {
    for (int x = 164; x < 180; ++x) {
      const uint8_t* px = &panel.rgba[static_cast<size_t>((y * panel.width + x) * 4)];
      colours.insert(uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2]);
    }
  }
  EXPECT_GE(colours.size(), 2u);
}

// The town's way out is a gap one tile deep in the south wall, walled on both sides: walking west along the
// bottom row the leader is turned up round the wall beside it and walks on (he never stands on the exit facing
// away from it, where it would do nothing and fire again every other frame); a click on the gap's tile takes
// him down into it and out to the forest path.
TEST_F(ReplayTest, TheTownsSouthGapIsEnteredOnlyFromThePath) {
  std::string script = "idle-limit 30000\n" + std::string(kSavedGameLoaded);
  // The saved leader stands at the town's west side, the view 40 pixels in: a click on tile (8, 16), two east
  // of the gap on the bottom row, then Left held for two seconds.
  script += Click(12000, 368, 464);
  script += "at ms 16000 key LEFT down\nat ms 18000 key LEFT up\n";
  // The gap's tile (6, 16), the view where it was.
  script += Click(19000, 272, 464);
  script += "at ms 24000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  int exits = 0;
  for (const std::string& line : r.trace) exits += line == "event-start 4";
  EXPECT_EQ(exits, 1) << "the way out starts once, when the leader steps down into it";
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"load-slot 1", "event-start 4", "map-load FL00_S02._AC"}),
              ::testing::IsEmpty());
}

}  // namespace

namespace {

// A new game's leader takes his sword off on the status page (its slot pressed twice) and walks to the shop
// keeper below the pond; the shop buys the sword for half its price of 300, and the panel shows the money.
TEST_F(ReplayTest, ANewGamesLeaderSellsHisSwordForHalfItsPrice) {
  std::string script = "idle-limit 40000\n" + vyktest::NewGameStarted();
  script += RightClick(7000, 308, 240);
  script += Click(7600, 386, 287);
  script += Click(8000, 352, 270) + Click(8400, 352, 270);
  script += Click(9000, 100, 20);  // closes the status window
  // The shop keeper at tile (9, 15); his greeting, closed with a click; the sell tab, the sword's row twice, yes.
  script += Click(10000, 416, 440);
  script += Click(20000, 600, 460);
  script += Click(21500, 460, 150);
  script += Click(22000, 200, 64) + Click(22500, 200, 64);
  script += Click(23000, 250, 280);
  script += "at ms 23500 " + Snap("shop-13-new-game-sold.png") + "\n";
  script += Click(24000, 460, 204);
  script += "at ms 26000 close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_THAT(vyktest::StepsOutOfOrder(r.trace, {"title new game", "event-call 5", "shop-open rows 3 money 0",
                                                 "shop-sell 0SWORD1 for 150 money 150", "shop-closed money 150",
                                                 "window-destroyed", "exit 0"}),
              ::testing::IsEmpty());
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  ExpectFrame("shop-13-new-game-sold.png");
}

}  // namespace
