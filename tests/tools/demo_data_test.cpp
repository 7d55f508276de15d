// The demo data set as the builder writes it: every piece of music its game asks for is there to be played,
// on the disc and in the program folder alike, and the battle's choice list shows the arrows that scroll it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/setup.h"
#include "menu/staffroll.h"
#include "platform/image.h"
#include "tests/support/support.h"

namespace {

TEST(DemoDataSet, HoldsEveryTrackItsBattlesMapsAndScreensAskFor) {
  const std::string demo = vyktest::DemoDataSet();
  // The demo's battle is met on the field (kind 0); its maps' events ask for tracks 1, 2 and 3; the title plays
  // 36 and the ending 41.
  const struct {
    int track;
    const char* asker;
  } tracks[] = {{BattleTrack(0), "the battle"},
                {kRollTrack, "the staff roll"},
                {36, "the title"},
                {41, "the ending"},
                {1, "the town"},
                {2, "the forest path"},
                {3, "the pass"}};
  for (const auto& t : tracks) {
    for (const char* folder : {"/disc", "/install"}) {
      char name[16];
      std::snprintf(name, sizeof name, "/bgm/Z%03d.wav", t.track);
      SCOPED_TRACE(std::string(t.asker) + ": " + folder + name);
      const std::string wave = vyktest::ReadFile(demo + folder + name);
      ASSERT_GT(wave.size(), 44u) << "a wave with its sound";
      EXPECT_EQ(wave.substr(0, 4), "RIFF");
      EXPECT_EQ(wave.substr(8, 4), "WAVE");
    }
  }
}

// The list frame (sprite 35 of the first battle window library, drawn with its top left at (112, 370)) shows a
// gold arrow inside each of the battle's two scroll zones (x 395..416, y 373..401 up, 447..476 down), the point
// up in the first and down in the second, and none between them beside the rows.
TEST(DemoDataSet, TheBattleListShowsItsScrollArrowsInTheirZones) {
  const std::string dir = vyktest::MakeTempDir("demo-list-arrows");
  const std::string png = dir + "/list.png";
  const vyktest::ToolResult r = vyktest::RunTool(
      VYK_VYKDATA_BINARY, {"sprite", vyktest::DemoDataSet() + "/install", "btlwin._sp", "btlwin._pa", "35", png});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  plat::Picture p;
  ASSERT_TRUE(plat::ReadPng(png, &p));
  ASSERT_EQ(p.width, 304);
  ASSERT_EQ(p.height, 110) << "from y 370 to the screen's last row, under the sixth row of letters (y 462..478)";
  const auto gold = [&](int screenX, int screenY) {
    const uint8_t* px = &p.rgba[(static_cast<size_t>(screenY - 370) * p.width + (screenX - 112)) * 4];
    return px[0] > 0xC0 && px[1] > 0x90 && px[2] < 0x60;
  };
  // The rows of gold in a zone, top to bottom: each row's count of gold pixels.
  const auto rows = [&](int y0, int y1) {
    std::vector<int> counts;
    for (int y = y0; y <= y1; ++y) {
      int n = 0;
      for (int x = 395; x < 416; ++x) n += gold(x, y) ? 1 : 0;
      if (n > 0) counts.push_back(n);
    }
    return counts;
  };
  const std::vector<int> up = rows(373, 401), down = rows(447, 476), between = rows(402, 446);
  ASSERT_GE(up.size(), 4u);
  ASSERT_GE(down.size(), 4u);
  EXPECT_LT(up.front(), up.back()) << "the up arrow widens downwards";
  EXPECT_GT(down.front(), down.back()) << "the down arrow narrows downwards";
  EXPECT_TRUE(between.empty());
}

// A sprite of the demo data set as a picture.
plat::Picture DemoSprite(const char* library, const char* palette, int index) {
  const std::string png = vyktest::MakeTempDir("demo-sprite") + "/sprite.png";
  const vyktest::ToolResult r = vyktest::RunTool(
      VYK_VYKDATA_BINARY,
      {"sprite", vyktest::DemoDataSet() + "/install", library, palette, std::to_string(index), png});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  plat::Picture p;
  EXPECT_TRUE(plat::ReadPng(png, &p)) << library << " " << index;
  return p;
}

// The answer buttons of the game's questions (sprites 3, 4 and 5 of the skin's buttons) stand where the
// questions place them, each inside the 5-pixel frame of its window: the door's "いいえ" at x 370 of a window
// from 87, 450 wide; the inn's at 283 of its 466; a story question's column at 156 of a window from 87.
TEST(DemoDataSet, EveryAnswerButtonStaysInsideTheFrameOfItsQuestion) {
  const struct {
    const char* question;
    int boxLeft, boxWidth, answerX;
  } questions[] = {{"the door", 87, 450, 370}, {"the inn", 0, 466, 283}, {"a story question", 87, 450, 156}};
  for (int index = 3; index <= 5; ++index) {
    const plat::Picture button = DemoSprite("tbtn._sp", "tbtn._pa", index);
    for (const auto& q : questions) {
      SCOPED_TRACE(std::string(q.question) + ", sprite " + std::to_string(index));
      EXPECT_LE(q.answerX + button.width, q.boxLeft + q.boxWidth - 5);
    }
  }
}

}  // namespace
