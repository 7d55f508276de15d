// Rain and snow: the records, their spawn, move and draw rules, and the snow patterns.
#include "gfx/weather.h"

#include "base/rand.h"
#include "gfx/display.h"

// Each frame UpdateRain and UpdateSnow walk the first RainActive or SnowActive records of a fixed
// pool: a running record is drawn and then moved, a finished one is respawned and first shows on
// the next frame. Drawing blends into BackBufferPixels in the layout PixelFormat names; without a
// buffer the records still move. Limits, wind and extra fall are globals read every frame, so a
// change acts on records already in flight.
RainDrop RainDrops[kWeatherRecords];
SnowFlake SnowFlakes[kWeatherRecords];
int32_t RainActive = 0;
int32_t SnowActive = 0;
int32_t RainLimit = 100;
int32_t SnowLimit = 500;
int32_t SnowWind = -7;
int32_t SnowExtraFall = 0;

namespace {

// A record that was never spawned is a finished drop.
struct NeverSpawned {
  // A zeroed drop has finished 0 and would spend its first update as a streak of no length. Flakes
  // need no such step, since alive 0 already means respawn.
  NeverSpawned() {
    for (RainDrop& d : RainDrops) d.finished = 1;
  }
} neverSpawned;

constexpr uint16_t kRainDark555 = 0x4210, kRainLight555 = 0x6318;
constexpr uint16_t kRainDark565 = 0x8410, kRainLight565 = 0xC618;
constexpr uint16_t kGrey555 = 0x6318, kWhite555 = 0x7FFF;
constexpr uint16_t kGrey565 = 0xC618, kWhite565 = 0xFFFF;

// Per channel floor((k * c + (8 - k) * d) / 8).
template <bool k565>
inline uint16_t Mix(uint16_t c, uint16_t d, uint32_t k) {
  // The weights k and 8 - k sum to 8, so a result lies between the two inputs and cannot spill
  // into the next channel. With k = 2, c = 16, d = 31: (32 + 186) >> 3 = 27.
  constexpr uint32_t rShift = k565 ? 11 : 10, gMask = k565 ? 63 : 31;
  uint32_t r = (k * ((c >> rShift) & 31) + (8 - k) * ((d >> rShift) & 31)) >> 3;
  uint32_t g = (k * ((c >> 5) & gMask) + (8 - k) * ((d >> 5) & gMask)) >> 3;
  uint32_t b = (k * (c & 31) + (8 - k) * (d & 31)) >> 3;
  return static_cast<uint16_t>(r << rShift | g << 5 | b);
}

template <bool k565>
void DrawRain(const RainDrop& drop, uint16_t* pixels) {
  if (drop.x < 0 || drop.x >= kBackBufferWidth) return;
  int top = drop.y < 0 ? 0 : drop.y, bottom = drop.y + drop.length;
  if (bottom > kBackBufferHeight) bottom = kBackBufferHeight;
  for (int y = top; y < bottom; ++y) {
    uint16_t& p = pixels[y * kBackBufferWidth + drop.x];
    p = Mix<k565>(drop.colour, p, 2);  // a quarter of the drop's colour: (c + 3d) / 4
  }
}

// A limit below the active count, even a negative one, only stops growth; records already active
// keep running.
int ClampedLimit(int32_t limit) { return limit > kWeatherRecords ? kWeatherRecords : limit; }

// The patterns: 0 not drawn, 1 grey, 2 white.
constexpr uint8_t kPatterns[2][3][3] = {{{1, 2, 1}, {2, 2, 2}, {1, 2, 1}}, {{0, 1, 0}, {1, 2, 1}, {0, 1, 0}}};

// Draws a pattern at strength level / 8; rows and columns outside the buffer are not touched.
template <bool k565>
void DrawSnowPattern(uint16_t* pixels, int x, int y, int shape, uint32_t level) {
  const uint16_t grey = k565 ? kGrey565 : kGrey555, white = k565 ? kWhite565 : kWhite555;
  for (int r = 0; r < 3; ++r) {
    int py = y + r;
    if (py < 0 || py >= kBackBufferHeight) continue;
    for (int c = 0; c < 3; ++c) {
      int px = x + c;
      uint8_t cell = kPatterns[shape & 1][r][c];
      if (!cell || px < 0 || px >= kBackBufferWidth) continue;
      uint16_t& p = pixels[py * kBackBufferWidth + px];
      p = Mix<k565>(cell == 2 ? white : grey, p, level);
    }
  }
}

}  // namespace

void SpawnRainDrop(int i) {
  RainDrop& d = RainDrops[i];
  d.x = GameRand() % 605 + 10;
  d.y = 0;
  d.stopLine = GameRand() % 430 + 10;
  d.kind = GameRand() & 1;
  // The colour is stored ready for the layout in force at the spawn and is kept until the next
  // spawn.
  bool k565 = PixelFormat == 16;
  if (d.kind == 1) {
    d.length = 30;
    d.speed = GameRand() % 30 + 14;
    d.colour = k565 ? kRainLight565 : kRainLight555;
  } else {
    d.length = 20;
    d.speed = GameRand() % 20 + 12;
    d.colour = k565 ? kRainDark565 : kRainDark555;
  }
  d.finished = 0;
}

void MoveRainDrop(int i) {
  RainDrop& d = RainDrops[i];
  if (d.finished) return;
  // With speed 30 and stopLine 100, y goes 30, 60, 90, then 120 is cut to 100. The finished drop
  // respawns on the next update, so it is not drawn at the stop line.
  d.y += d.speed;
  if (d.y >= d.stopLine) {
    d.y = d.stopLine;
    d.finished = 1;
  }
}

void DrawRainDrop555(int i, uint16_t* pixels) { DrawRain<false>(RainDrops[i], pixels); }
void DrawRainDrop565(int i, uint16_t* pixels) { DrawRain<true>(RainDrops[i], pixels); }

void UpdateRain() {
  // The limit can be set above the number of records; the count stops at the records.
  if (RainActive < ClampedLimit(RainLimit)) ++RainActive;
  uint16_t* pixels = BackBufferPixels;
  for (int i = 0; i < RainActive; ++i) {
    if (!RainDrops[i].finished) {
      if (pixels) {
        if (PixelFormat == 15)
          DrawRainDrop555(i, pixels);
        else
          DrawRainDrop565(i, pixels);
      }
      MoveRainDrop(i);
    } else {
      SpawnRainDrop(i);
    }
  }
}

void SpawnSnowFlake(SnowFlake* f) {
  // Six random values are taken whichever shape comes up; another order or count would give
  // different flakes from the same sequence.
  f->x = static_cast<int16_t>(GameRand() % 610 + 10);
  f->y = 0;
  f->shape = static_cast<uint8_t>(GameRand() & 1);
  f->lying = 0;
  f->landed = 0;
  f->alive = 1;
  f->phase = GameRand() & 1;
  (void)GameRand();  // drawn and not used
  f->landingLine = GameRand() % 470;
  f->speed = static_cast<int8_t>(f->shape == 0 ? GameRand() % 6 + 4 : (GameRand() & 3) + 2);
}

void MoveSnowFlake(int wind, int extraFall, SnowFlake* f) {
  int x = f->x;
  // Only falling flakes drift: a wind of -7 moves them 5 columns left. One at 12 reaches 7 and
  // re-enters at 623, the overshoot dropped.
  if (f->lying == 0) x += wind + 2;
  if (x > 623)
    x = 10;
  else if (x < 10)
    x = 623;
  f->x = static_cast<int16_t>(x);
  int y = f->y + f->speed + extraFall;
  // A lying flake's speed normally carries it past the line again, so this branch also times the
  // melting: lying counts 1 to 7, and the eighth pass clears alive.
  if (y >= f->landingLine) {
    y = f->landingLine;
    f->landed = 1;
    if (f->lying < 7)
      ++f->lying;
    else
      f->alive = 0;
  }
  f->y = static_cast<int16_t>(y);
}

void DrawSnowFlake(uint16_t* pixels, SnowFlake* f) {
  uint32_t level;
  if (!f->landed) {
    level = f->phase == 0 ? 4 : 7;  // 1/2, then 7/8
    // Flipped before the null check below, so the twinkle keeps its rhythm while nothing can be
    // drawn.
    f->phase ^= 1;
  } else {
    int lying = f->lying < 1 ? 1 : f->lying > 7 ? 7 : f->lying;
    level = static_cast<uint32_t>(8 - lying);  // 7/8 down to 1/8
  }
  if (!pixels) return;
  if (PixelFormat == 16)
    DrawSnowPattern<true>(pixels, f->x, f->y, f->shape, level);
  else
    DrawSnowPattern<false>(pixels, f->x, f->y, f->shape, level);
}

void UpdateSnow() {
  if (SnowActive < ClampedLimit(SnowLimit)) ++SnowActive;
  for (int i = 0; i < SnowActive; ++i) {
    SnowFlake* f = &SnowFlakes[i];
    if (f->alive) {
      // Drawing comes before moving, so a new flake shows at row 0 and the last strength, 1/8, is
      // seen before the flake dies.
      DrawSnowFlake(BackBufferPixels, f);
      MoveSnowFlake(SnowWind, SnowExtraFall, f);
    } else {
      SpawnSnowFlake(f);
    }
  }
}

void ResetWeather() {
  for (RainDrop& d : RainDrops) d = RainDrop{}, d.finished = 1;
  for (SnowFlake& f : SnowFlakes) f = SnowFlake{};
  // From zero the weather builds up again, one record a frame. The values below repeat the
  // initializers at the top and must match them.
  RainActive = SnowActive = 0;
  RainLimit = 100;
  SnowLimit = 500;
  SnowWind = -7;
  SnowExtraFall = 0;
}
