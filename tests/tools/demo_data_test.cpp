// The demo data set as the builder writes it: every piece of music its game asks for is there to be played,
// on the disc and in the program folder alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/setup.h"
#include "menu/staffroll.h"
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

}  // namespace
