// Rain and snow over the field picture: grey streaks that fall to a random line and restart, and small flakes
// that drift with the wind, settle on a random line and melt over seven frames.
//
// The active counts stay at most at the 500 records whatever limit the events set; a flake is drawn only on the
// rows and columns of the screen, so a negative fall cannot write before the buffer.
#pragma once
#include <cstdint>

inline constexpr int kWeatherRecords = 500;

struct RainDrop {
  int32_t x;         // back-buffer column, 10..614
  int32_t y;         // row of the streak's top
  int32_t stopLine;  // 10..439
  int32_t kind;      // 0 short, 1 long
  int32_t length;    // 20 or 30
  int32_t speed;     // rows a frame
  uint16_t colour;
  uint8_t finished;  // 1 once the drop reached its stop line (and before it was ever spawned)
};

struct SnowFlake {
  int16_t x;  // the pattern's top-left, 10..623
  int16_t y;
  int32_t landingLine;  // 0..469
  int32_t phase;        // flips every frame while falling
  int8_t speed;
  uint8_t lying;  // 0 while falling, 1..7 while lying
  uint8_t shape;  // 0 square, 1 plus
  uint8_t landed;
  uint8_t alive;  // 0: melted (or never spawned), respawned next frame
};

extern RainDrop RainDrops[kWeatherRecords];
extern SnowFlake SnowFlakes[kWeatherRecords];
// Active records: grow by one a frame up to the limit (at most the 500 records), never shrink.
extern int32_t RainActive;
extern int32_t SnowActive;
extern int32_t RainLimit;      // 100 at start
extern int32_t SnowLimit;      // 500
extern int32_t SnowWind;       // -7: the flakes drift by wind + 2 a frame
extern int32_t SnowExtraFall;  // 0

// One frame of rain or snow into the locked back buffer.
void UpdateRain();
void UpdateSnow();
void SpawnRainDrop(int drop);
void MoveRainDrop(int drop);
void DrawRainDrop555(int drop, uint16_t* pixels);
void DrawRainDrop565(int drop, uint16_t* pixels);
void SpawnSnowFlake(SnowFlake* flake);
void MoveSnowFlake(int wind, int extraFall, SnowFlake* flake);
void DrawSnowFlake(uint16_t* pixels, SnowFlake* flake);
// Every record back to never spawned and both counts 0, the limits to their start values.
void ResetWeather();
