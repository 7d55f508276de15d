// The woman in red as a newcomer meets her, through the real program: she stands at her place in the town's
// upper left, so one click on her picture there, in a new game as in the saved game of slot 1, opens her talk
// once the leader has walked up to her (3 seconds from a new game's start, 11 from the saved game's place below
// the pond), and she stands at her place while it runs. VYK_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/image.h"
#include "tests/replay/demo_replay.h"
#include "tests/support/support.h"

namespace {

using vyktest::Click;
using vyktest::FindLine;

// Her picture on the screen while the view stands at the town's top: her head and her dress (the leader, who
// comes up below her, stays under it).
constexpr int kHerLeft = 108, kHerTop = 20, kHerRight = 142, kHerBottom = 80;

// The pixels of her picture, row by row.
std::string HerPixels(const plat::Picture& p) {
  std::string out;
  for (int y = kHerTop; y < kHerBottom; ++y) {
    const size_t row = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + kHerLeft) * 4;
    out.append(reinterpret_cast<const char*>(p.rgba.data()) + row, (kHerRight - kHerLeft) * 4);
  }
  return out;
}

// The box round her red dress: left, top, right (the leader's red scarf below her is left out).
struct Dress {
  int left = 1000, top = 1000, right = -1;
  bool operator==(const Dress&) const = default;
};
Dress HerDress(const plat::Picture& p) {
  Dress d;
  for (int y = kHerTop; y < kHerBottom; ++y) {
    for (int x = kHerLeft; x < kHerRight; ++x) {
      const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(p.width) + x) * 4;
      if (px[0] > 150 && px[1] < 80 && px[2] < 80) {
        d.left = std::min(d.left, x);
        d.top = std::min(d.top, y);
        d.right = std::max(d.right, x);
      }
    }
  }
  return d;
}

void PrintTo(const Dress& d, std::ostream* os) { *os << d.left << "," << d.top << ".." << d.right; }

struct TalkCase {
  const char* name;
  std::string start;  // the game up to the town
  int click, x, y;    // the one click on her picture, where the view shows her then
  int wait;           // ms from the click to the picture of her balloon
  const char* talk;   // her balloon
  const char* still;  // 2 s later
};

void PrintTo(const TalkCase& c, std::ostream* os) { *os << c.name; }

class TalkReplayTest : public vyktest::DemoReplayTest, public ::testing::WithParamInterface<TalkCase> {};

const TalkCase kTalkCases[] = {
    // The new game's party stands at its start on the path's crossing, the view at the town's top.
    {"new_game", vyktest::NewGameStarted(), 7000, 128, 60, 3000, "talk-1-new-game.png",
     "talk-2-new-game-still.png"},
    // The saved game's leader stands below the pond, she at the top left of the view put on him; the view
    // follows him up to the town's top.
    {"saved_game", vyktest::kSavedGameLoaded, 10500, 80, 28, 11000, "talk-3-saved-game.png",
     "talk-4-saved-game-still.png"},
};

TEST_P(TalkReplayTest, OneClickOnHerWhereSheStandsOpensHerTalkAndSheStandsStillThrough) {
  const TalkCase& c = GetParam();
  std::string script = "idle-limit 30000\n" + c.start + SnapAt(c.click - 100, "talk-before.png") +
                       Click(c.click, c.x, c.y) + "at ms " + std::to_string(c.click + 200) + " mouse 600 460\n" +
                       SnapAt(c.click + c.wait, c.talk) + SnapAt(c.click + c.wait + 2000, c.still) + "at ms " +
                       std::to_string(c.click + c.wait + 2500) + " close\n";
  vyktest::RunResult r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // In a new game the click starts her story (her planted event); in the saved game, where it is not running,
  // she greets the party (her own first line).
  if (std::string(c.name) == "new_game") {
    EXPECT_NE(FindLine(r.trace, "event-call 2"), -1) << "her story began";
  } else {
    EXPECT_EQ(FindLine(r.trace, "event-call 2"), -1);
  }
  EXPECT_EQ(FindLine(r.trace, "retry-screen"), -1);
  // Her balloon, and her at her place on her tile, (3, 3).
  ExpectFrame(c.talk);
  ExpectFrame(c.still);
  plat::Picture before, talk, still;
  ASSERT_TRUE(plat::ReadPng(shots_ + "/talk-before.png", &before));
  ASSERT_TRUE(plat::ReadPng(shots_ + "/" + c.talk, &talk));
  ASSERT_TRUE(plat::ReadPng(shots_ + "/" + c.still, &still));
  EXPECT_EQ(HerDress(talk), (Dress{118, 48, 137})) << "she stands at her place";
  EXPECT_EQ(HerPixels(still), HerPixels(talk)) << "she stands still while her talk runs";
  EXPECT_NE(still.rgba, before.rgba) << "her balloon is up";
}

INSTANTIATE_TEST_SUITE_P(Games, TalkReplayTest, ::testing::ValuesIn(kTalkCases),
                         [](const ::testing::TestParamInfo<TalkCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
