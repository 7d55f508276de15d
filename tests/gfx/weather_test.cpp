// Rain and snow with a seeded generator: the order of the random numbers, the growth of the active counts,
// the last draw of a drop, the drift and wrap of a flake, the melt, and the clipping of bad event values.
#include "gfx/weather.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/rand.h"
#include "tests/gfx/fixture.h"

namespace {

// The generator's sequence, computed here on its own.
struct Lcg {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

class WeatherTest : public ::testing::TestWithParam<vyktest::Format> {
 protected:
  void SetUp() override {
    vyktest::FreshDisplay(GetParam().masks);
    ASSERT_EQ(LockFrame(), 1);
    Fill(0);
    ResetWeather();
  }
  void TearDown() override {
    ResetWeather();
    UnlockFrame();
  }
  static void Fill(uint16_t colour) {
    for (int i = 0; i < 640 * 480; ++i) BackBufferPixels[i] = colour;
  }
  static uint16_t At(int x, int y) { return BackBufferPixels[y * 640 + x]; }
  static bool Is565() { return PixelFormat == 16; }
  // A grey of 5-bit level v in the display's format (green doubled in 5-6-5).
  static uint16_t Grey(int v) {
    return Is565() ? static_cast<uint16_t>(v << 11 | (2 * v) << 5 | v)
                   : static_cast<uint16_t>(v << 10 | v << 5 | v);
  }
  static int Red(uint16_t p) { return Is565() ? p >> 11 : p >> 10; }
};

TEST_P(WeatherTest, DropsSpawnWithTheGeneratorInOrder) {
  GameSrand(1234);
  Lcg lcg{1234};
  UpdateRain();  // frame 1: drop 0 was never spawned, so it spawns (and is not drawn)
  const RainDrop& d = RainDrops[0];
  EXPECT_EQ(d.x, lcg.Next() % 605 + 10);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.stopLine, lcg.Next() % 430 + 10);
  EXPECT_EQ(d.kind, lcg.Next() & 1);
  EXPECT_EQ(d.length, d.kind ? 30 : 20);
  EXPECT_EQ(d.speed, d.kind ? lcg.Next() % 30 + 14 : lcg.Next() % 20 + 12);
  EXPECT_EQ(d.colour, d.kind ? (Is565() ? 0xC618 : 0x6318) : (Is565() ? 0x8410 : 0x4210));
  EXPECT_EQ(d.finished, 0);
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(BackBufferPixels[i], 0);
}

TEST_P(WeatherTest, TheHundredthDropStartsOnTheHundredthFrame) {
  GameSrand(7);
  for (int frame = 1; frame <= 99; ++frame) {
    UpdateRain();
    EXPECT_EQ(RainActive, frame);
  }
  EXPECT_EQ(RainDrops[99].finished, 1);  // never spawned
  UpdateRain();
  EXPECT_EQ(RainActive, 100);
  EXPECT_EQ(RainDrops[99].finished, 0);
  EXPECT_EQ(RainDrops[99].y, 0);
  UpdateRain();
  EXPECT_EQ(RainActive, 100);
}

TEST_P(WeatherTest, ADropIsDrawnOnceMoreAtItsStopLineThenFallsAgain) {
  RainLimit = 1;
  RainActive = 1;
  RainDrops[0] = RainDrop{100, 400, 410, 1, 30, 20, static_cast<uint16_t>(Is565() ? 0xC618 : 0x6318), 0};
  Fill(Grey(31));
  UpdateRain();
  // A quarter of the drop: (24 + 3 * 31) / 4 = 29, on every row of the streak and nowhere else.
  for (int y = 400; y < 430; ++y) EXPECT_EQ(At(100, y), Grey(29)) << y;
  EXPECT_EQ(At(100, 399), Grey(31));
  EXPECT_EQ(At(100, 430), Grey(31));
  EXPECT_EQ(At(101, 410), Grey(31));
  EXPECT_EQ(RainDrops[0].y, 410);
  EXPECT_EQ(RainDrops[0].finished, 1);
  Fill(0);
  GameSrand(3);
  UpdateRain();  // respawned, not drawn
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(BackBufferPixels[i], 0);
  EXPECT_EQ(RainDrops[0].y, 0);
  EXPECT_EQ(RainDrops[0].finished, 0);
  int x = RainDrops[0].x;
  UpdateRain();
  EXPECT_EQ(At(x, 0), RainDrops[0].kind ? Grey(6) : Grey(4));  // a quarter of 24 or 16 over black
  EXPECT_NE(At(x, RainDrops[0].length - 1), 0);
  EXPECT_EQ(At(x, RainDrops[0].length), 0);
}

TEST_P(WeatherTest, FlakesSpawnWithTheGeneratorInOrder) {
  GameSrand(99);
  Lcg lcg{99};
  UpdateSnow();
  const SnowFlake& f = SnowFlakes[0];
  EXPECT_EQ(f.x, lcg.Next() % 610 + 10);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.shape, lcg.Next() & 1);
  EXPECT_EQ(f.phase, lcg.Next() & 1);
  lcg.Next();  // drawn and not used
  EXPECT_EQ(f.landingLine, lcg.Next() % 470);
  EXPECT_EQ(f.speed, f.shape == 0 ? lcg.Next() % 6 + 4 : (lcg.Next() & 3) + 2);
  EXPECT_EQ(f.alive, 1);
  EXPECT_EQ(f.landed, 0);
  EXPECT_EQ(f.lying, 0);
  GameSrand(99);
  for (int i = 0; i < 6; ++i) lcg.Next();
  EXPECT_EQ(GameRand(), Lcg{99}.Next());  // the generator is the one the game draws from
}

TEST_P(WeatherTest, WindDriftAndWrap) {
  struct Case {
    int x, wind, lying, want;
  };
  const Case cases[] = {{620, -7, 0, 615}, {11, -7, 0, 623},  {300, -2, 0, 300},
                        {622, 0, 0, 10},   {300, -7, 3, 300}, {10, -2, 0, 10}};
  for (const Case& c : cases) {
    SnowFlake f{static_cast<int16_t>(c.x), 0, 400, 0, 4, static_cast<uint8_t>(c.lying), 0, 0, 1};
    MoveSnowFlake(c.wind, 0, &f);
    EXPECT_EQ(f.x, c.want) << c.x << " wind " << c.wind;
  }
  // x 11 goes to 6 first, which wraps to 623.
  SnowFlake f{11, 0, 400, 0, 4, 0, 0, 0, 1};
  MoveSnowFlake(-7, 0, &f);
  EXPECT_EQ(f.x, 623);
  EXPECT_EQ(f.y, 4);
}

TEST_P(WeatherTest, ASettledFlakeMeltsOverSevenFramesThenIsGoneForOne) {
  SnowLimit = 1;
  SnowActive = 1;
  SnowWind = -2;
  SnowFlakes[0] = SnowFlake{100, 98, 100, 0, 4, 0, 0, 0, 1};
  // Centre (white) at strength k / 8 over black: 31 * k / 8.
  const int falling[] = {15};
  const int lying[] = {27, 23, 19, 15, 11, 7, 3};
  Fill(0);
  UpdateSnow();
  EXPECT_EQ(Red(At(101, 99)), falling[0]);
  EXPECT_EQ(SnowFlakes[0].landed, 1);
  EXPECT_EQ(SnowFlakes[0].y, 100);
  for (int frame = 0; frame < 7; ++frame) {
    Fill(0);
    UpdateSnow();
    EXPECT_EQ(Red(At(101, 101)), lying[frame]) << frame;
    EXPECT_EQ(At(100, 100), frame == 6 ? Grey(24 / 8) : At(100, 100));
    EXPECT_EQ(SnowFlakes[0].x, 100);
  }
  EXPECT_EQ(SnowFlakes[0].alive, 0);
  Fill(0);
  GameSrand(5);
  UpdateSnow();  // melted: respawned, nothing drawn
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(BackBufferPixels[i], 0);
  EXPECT_EQ(SnowFlakes[0].alive, 1);
  EXPECT_EQ(SnowFlakes[0].y, 0);
}

TEST_P(WeatherTest, PatternsAndThePhaseOfAFallingFlake) {
  SnowLimit = 1;
  SnowActive = 1;
  SnowWind = -2;
  // The plus: corners untouched, grey edges, white centre; phase 0 draws 1/2, phase 1 draws 7/8.
  SnowFlakes[0] = SnowFlake{200, 100, 400, 0, 2, 0, 1, 0, 1};
  Fill(0);
  UpdateSnow();
  EXPECT_EQ(At(200, 100), 0);
  EXPECT_EQ(At(202, 102), 0);
  EXPECT_EQ(At(201, 100), Grey(12));  // 24 / 2
  EXPECT_EQ(At(201, 101), Is565() ? static_cast<uint16_t>(15 << 11 | 31 << 5 | 15) : Grey(15));
  EXPECT_EQ(SnowFlakes[0].phase, 1);
  Fill(0);
  UpdateSnow();
  EXPECT_EQ(At(201, 102), Grey(21));  // 24 * 7 / 8
  EXPECT_EQ(SnowFlakes[0].phase, 0);
  // The square covers all nine.
  SnowFlakes[0] = SnowFlake{300, 200, 400, 1, 4, 0, 0, 0, 1};
  Fill(Grey(8));
  UpdateSnow();
  EXPECT_EQ(At(300, 200), Grey((7 * 24 + 8) / 8));
  EXPECT_EQ(At(302, 202), Grey((7 * 24 + 8) / 8));
  EXPECT_EQ(At(303, 202), Grey(8));
}

TEST_P(WeatherTest, LimitsAboveTheRecordsAreClampedAndRisingFlakesAreClipped) {
  RainLimit = 600;
  SnowLimit = 600;
  SnowExtraFall = -20;  // the flakes rise: their rows above 0 are not drawn
  GameSrand(11);
  for (int frame = 0; frame < 560; ++frame) {
    UpdateRain();
    UpdateSnow();
  }
  EXPECT_EQ(RainActive, 500);
  EXPECT_EQ(SnowActive, 500);
  SnowFlakes[0] = SnowFlake{100, -1, 400, 0, 4, 0, 0, 0, 1};
  SnowFlake one = SnowFlakes[0];
  Fill(0);
  DrawSnowFlake(BackBufferPixels, &one);
  EXPECT_NE(At(101, 0), 0);
  EXPECT_NE(At(101, 1), 0);
  EXPECT_EQ(At(101, 2), 0);
  // Lowering a limit never shrinks the active count.
  RainLimit = 10;
  UpdateRain();
  EXPECT_EQ(RainActive, 500);
}

INSTANTIATE_TEST_SUITE_P(Formats, WeatherTest, ::testing::ValuesIn(vyktest::kFormats), vyktest::FormatName);

}  // namespace
