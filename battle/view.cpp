// The battle view: one battle frame (ground, overlays, sprites, panel, hover plate, cursor, info line, flash,
// movie), presented and paced; the panel's numbers and bars; the small digits; the log's display.
#include "battle/view.h"

#include <cstdio>
#include <cstring>

#include "base/program.h"
#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/help.h"
#include "battle/log.h"
#include "battle/loop.h"
#include "battle/state.h"
#include "battle/zones.h"
#include "data/master.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/drawqueue.h"
#include "gfx/fade.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/text.h"
#include "platform/input.h"
#include "sound/movie.h"

// Builds each battle frame in the locked back buffer and presents it, reading mostly from
// BattleParams and the input state. DrawBattleFrame drives the work: the overlay passes turn
// marked grid cells into TintCell calls, the queued sprites are flushed between those passes, and
// the panel goes on top. Both overlay passes read and raise OverlayWaveCounter. The panel has one
// y per frame from BattlePanelY; icons and list rows, whose places are fixed for the panel at
// rest, receive the distance from rest as a shift. ShowBattleLog is not part of that path: its
// caller runs it until it answers -1.
int32_t OverlayWaveCounter = 0;
void (*BattleInfoLine)() = nullptr;

namespace {

constexpr int32_t kCellWidth = kTileWidth, kCellHeight = kTileHeight;  // the grid's cells are the map's tiles
constexpr int32_t kWaveSteps = 28;
constexpr int32_t kPanelX = 328, kPanelY = 240;
constexpr int32_t kBarWidth = 74, kBarHeight = 4;
constexpr int32_t kGroundBottom = 384;  // the 12 rows of the battle ground
constexpr int32_t kFullGroundFrames = 8;
// The enemy turn's and the party turn's phases in which the actor slides along its path.
constexpr int32_t kEnemySlidePhase = 2, kPartySlidePhase = 3;

// Rises to 12 and falls back, with two zeros at each end so that the wrap from step 27 to step 0
// shows no jump. Only the move range tint uses it, as pulse / 2 + 8, so its blue addition swings
// between 8 and 14 before rim and wave.
constexpr uint8_t kPulse[kWaveSteps] = {0,  0,  1,  2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                        12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,  0,  0};
// A diagonal wave of small steps: row = counter & 7, column = (x + y + 2 counter) & 31 within the cell.
constexpr int16_t kWave[8][32] = {
    {0, 1,  1,  2,  2,  2,  3,  3,  3,  3,  3,  2,  2,  2,  1,  1,
     0, -1, -1, -2, -2, -2, -3, -3, -3, -3, -3, -2, -2, -2, -1, -1},
    {2,  2,  3,  3,  3,  3,  3,  2,  2,  2,  1,  1,  0, -1, -1, -2,
     -2, -2, -3, -3, -3, -3, -3, -2, -2, -2, -1, -1, 0, 1,  1,  2},
    {3,  3,  3,  2,  2,  2,  1,  1,  0, -1, -1, -2, -2, -2, -3, -3,
     -3, -3, -3, -2, -2, -2, -1, -1, 0, 1,  1,  2,  2,  2,  3,  3},
    {2,  2,  1,  1,  0, -1, -1, -2, -2, -2, -3, -3, -3, -3, -3, -2,
     -2, -2, -1, -1, 0, 1,  1,  2,  2,  2,  3,  3,  3,  3,  3,  2},
    {0, -1, -1, -2, -2, -2, -3, -3, -3, -3, -3, -2, -2, -2, -1, -1,
     0, 1,  1,  2,  2,  2,  3,  3,  3,  3,  3,  2,  2,  2,  1,  1},
    {-2, -2, -3, -3, -3, -3, -3, -2, -2, -2, -1, -1, 0, 1,  1,  2,
     2,  2,  3,  3,  3,  3,  3,  2,  2,  2,  1,  1,  0, -1, -1, -2},
    {-3, -3, -3, -2, -2, -2, -1, -1, 0, 1,  1,  2,  2,  2,  3,  3,
     3,  3,  3,  2,  2,  2,  1,  1,  0, -1, -1, -2, -2, -2, -3, -3},
    {-2, -2, -1, -1, 0, 1,  1,  2,  2,  2,  3,  3,  3,  3,  3,  2,
     2,  2,  1,  1,  0, -1, -1, -2, -2, -2, -3, -3, -3, -3, -3, -2},
};

// The cell's frame: a bright rim fading inward over three pixels. Never negative, so a channel only rises by it.
constexpr int16_t CellMask(int32_t x, int32_t y) {
  // The distance to the nearest of the four edges decides the brightness, so the corners close
  // into a rectangle. Pixel (1, 10) is 1 from the left edge and 10 from the top, giving d = 1 and
  // a mask of 4.
  int32_t d = x < kCellWidth - 1 - x ? x : kCellWidth - 1 - x;
  const int32_t dy = y < kCellHeight - 1 - y ? y : kCellHeight - 1 - y;
  if (dy < d) d = dy;
  return static_cast<int16_t>(d == 0 ? 6 : d == 1 ? 4 : d == 2 ? 2 : 0);
}

// 5 x 7 digit glyphs, a row a byte (bit 4 the leftmost pixel).
constexpr uint8_t kDigitGlyphs[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// Both ends are needed: inside the rim the mask is 0 and the wave dips to -3, so a dark channel
// would go below 0, while a bright one can pass 31 and spill into its neighbour.
int32_t Clamp5(int32_t v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// Keeps the counter within 0..27, the index range of kPulse.
void RaiseWave() {
  if (++OverlayWaveCounter >= kWaveSteps) OverlayWaveCounter = 0;
}

// Tints the visible cells that carry the bit.
void TintMarked(uint16_t bit, int32_t colour) {
  if (!BattleParams.Cells) return;
  const int32_t pulse = kPulse[OverlayWaveCounter % kWaveSteps];
  for (int32_t r = 0; r < BattleParams.ViewRows; ++r) {
    for (int32_t c = 0; c < BattleParams.ViewColumns; ++c) {
      const int32_t gx = BattleParams.ViewLeft + c, gy = BattleParams.ViewTop + r;
      // The view may reach past the grid. Without this test a column of -1 would read the last
      // cell of the row before.
      if (gx < 0 || gy < 0 || gx >= kGridColumns || gy >= kGridRows) continue;
      // The mark is looked up by grid cell, but TintCell wants the screen cell, hence c and r
      // rather than gx and gy.
      if (BattleParams.Cells[gy * kGridColumns + gx] & bit) TintCell(c, r, pulse, colour);
    }
  }
}

// The two sides number their phases differently, so the actor's slot decides which number means
// sliding. An actor out of range counts as not sliding, which makes DrawBattleFrame draw every
// frame.
bool ActorSliding() {
  const int32_t a = BattleParams.CurrentActor;
  if (!BattleParams.Units || a < 0 || a >= BattleParams.UnitCount) return false;
  return BattleParams.ActionPhase == (a < kPartyUnits ? kPartySlidePhase : kEnemySlidePhase);
}

// The cursor's position on the battle map (the ground's scroll added).
void CursorOnMap(int32_t* x, int32_t* y) {
  *x = InputState.x - kPlayAreaLeft + BattleGround.scrollX;
  *y = InputState.y + BattleGround.scrollY;
}

// State 2 leaves the movie playing for the next frame. Any other state ends it: the flag is
// cleared first, so later frames return at the top and the movie is closed just once, and the
// mouse cursor comes back.
void DrawMovieFrame() {
  if (BattleParams.MoviePlaying != 1) return;
  const int state = UpdateMovieFrame(BackBuffer, 8, 0);
  if (state == 2) return;
  BattleParams.MoviePlaying = 0;
  CloseMovie();
  ShowMouseCursor();
}

// The %4d numbers in digit sprites of the second window library; spaces are skipped.
void DrawPanelNumber(int32_t x, int32_t y, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", value);
  for (int32_t i = 0; text[i]; ++i, x += 8) {
    // The character code less 14 is the frame, so '0' (48) is frame 34 and '9' is frame 43. A
    // value of 57 becomes two spaces, which only move x on by 16, then frames 39 and 41.
    if (text[i] != ' ') DrawSprite(x, y, BattleParams.WindowSlot2, text[i] - 14);
  }
}

// On for four battle frames, off for the next four.
bool Blink() { return (BattleParams.BattleFrame / 4) % 2 == 0; }

// The last step has to be 112: 352 - 112 = 240 is the panel's rest, so nothing jumps when the
// slide ends. The first step puts the panel at 327.
constexpr int32_t kPanelSlide[kPanelSlideFrames] = {25, 50, 66, 82, 90, 98, 102, 106, 108, 110, 111, 112};
constexpr int32_t kPanelSlideBase = 352;
constexpr int32_t kIconPulse[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr int32_t kCursorSteps = 15;
constexpr int32_t kListRowStep = 17, kListNameX = 120, kListNumberX = 340;

// The % operator keeps the sign of its left side, so a negative frame would index before a table.
// Here Mod(-1, 18) is 17.
int32_t Mod(int32_t v, int32_t n) { return ((v % n) + n) % n; }

// A grey of the brightness in the display's pixel format.
uint16_t Grey(int32_t b) {
  // b must lie in 0..31, or it runs into the next channel. In 5-6-5 green is given its upper five
  // bits only, so 31 yields 0xFFDF there and 0x7FFF in 5-5-5.
  if (PixelFormat == 15) return static_cast<uint16_t>(b << 10 | b << 5 | b);
  return static_cast<uint16_t>(b << 11 | b << 6 | b);
}

const BattleUnit* Actor() {
  const int32_t a = BattleParams.CurrentActor;
  if (!BattleParams.Units || a < 0 || a >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[a];
}

void DrawCommandIcons(int32_t shift) {
  // The last icon must agree with AddCommandIcons in battle/zones.cpp, or an icon would be drawn
  // without a zone or a zone would have no icon.
  const int32_t count = BattleParams.FieldEncounter == 1 ? kCommandEscape + 1 : kCommandGuard + 1;
  // ChosenCommand counts from 1, with 0 or less for none, while the icons count from 0: a value of
  // 3 lights icon 2.
  const int32_t chosen = BattleParams.ChosenCommand - 1;
  const BattleUnit* actor = Actor();
  const bool transformed = actor && actor->Transformed;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = kPlayAreaLeft + kCommandIcons[i].left, y = kCommandIcons[i].top + shift;
    if (BattleParams.ChosenCommand <= 0) {
      DrawSprite(x, y, BattleParams.WindowSlot, kIconDimFrame + i);
    } else if (i == kCommandEquipment && transformed) {
      DrawSprite(x, y, BattleParams.WindowSlot, kIconDisabledFrame);
    } else if (i == chosen) {
      const int32_t slot = BattleParams.WindowSlot, frame = kIconPlainFrame + i;
      // This branch indexes the sprite records itself, so the slot, its records and the frame are
      // all checked first; an icon whose frame is not loaded is left out.
      const bool known =
          slot >= 0 && slot < kSpriteSlots && SpriteSlot.records[slot] && frame < SpriteSlot.count[slot];
      if (!known) continue;
      DrawRecordByMode(x, y, &SpriteSlot.records[slot][frame],
                       kDrawWhiteTint + ChosenIconPulse(BattleParams.BattleFrame), true);
    } else {
      DrawSprite(x, y, BattleParams.WindowSlot, kIconPlainFrame + i);
    }
  }
}

// The list row under the mouse cursor, -1 none.
int32_t CursorRow(int32_t command) {
  // The hovered index is held against both ends of the table before it is used.
  if (MouseZoneTable.hovered < 0 || MouseZoneTable.hovered >= MouseZoneTable.count) return -1;
  const MouseZone& z = MouseZoneTable.zones[MouseZoneTable.hovered];
  // The row zones' kinds follow one another in command order, command 1 being kZoneTechniqueRow
  // itself, so a zone of another list never matches. The value is the row's index in
  // OpenList.rows, not its place on the screen.
  return z.kind == kZoneTechniqueRow + command - 1 ? z.value : -1;
}

// The row's name (its bytes need not end in a zero) and what the list adds after it.
void DrawListRow(int32_t command, const ListRow& row, int32_t y) {
  char name[96];
  // Names are cut at 95 bytes to leave room for the closing zero. An empty name skips the copy, as
  // its data pointer may be null.
  const size_t n = row.name.size() < sizeof name - 1 ? row.name.size() : sizeof name - 1;
  if (n > 0) std::memcpy(name, row.name.data(), n);
  name[n] = 0;
  DrawString(kListNameX, y, name);
  char number[16] = "";
  // The record is untyped, so the command alone tells which type it may be cast to. Techniques and
  // skills match no branch and get no number.
  if (command == kCommandMagic + 1 && row.record) {
    std::snprintf(number, sizeof number, "%3d", static_cast<const MagicRecord*>(row.record)->mpCost);
  } else if (command == kCommandItem + 1) {
    std::snprintf(number, sizeof number, "%2d", row.count);
  } else if (command == kCommandEquipment + 1 && row.tableRow != kNoTableRow && row.record) {
    std::snprintf(number, sizeof number, "%2d %2d", row.count,
                  static_cast<const WeaponRecord*>(row.record)->fullDurability);
  }
  if (number[0]) DrawString(kListNumberX, y, number);
}

}  // namespace

// ---- overlays ----

namespace {

// The cell mask row by row, and each wave step's row written out past its 32 values, so that a cell row's 48
// wave values ((x + y + 2 counter) & 31 for x = 0..47) lie one after another from (y + 2 counter) & 31.
struct TintTables {
  int16_t mask[kCellHeight][kCellWidth];
  // A row's start is at most 31 and its last pixel is 47 further on, so 78 is the highest index
  // read of these 80 entries.
  int16_t wave[8][32 + kCellWidth];
};
constexpr TintTables MakeTintTables() {
  TintTables t{};
  for (int32_t y = 0; y < kCellHeight; ++y) {
    for (int32_t x = 0; x < kCellWidth; ++x) t.mask[y][x] = CellMask(x, y);
  }
  for (int32_t s = 0; s < 8; ++s) {
    // The wave repeats every 32 values, so entry 40 is a copy of entry 8 and a row can be read
    // straight on without masking each index.
    for (int32_t i = 0; i < 32 + kCellWidth; ++i) t.wave[s][i] = kWave[s][i & 31];
  }
  return t;
}
constexpr TintTables kTintTables = MakeTintTables();

// One visible stretch of a cell row: each channel's addition, then the sum held within 0..31. kColour is the
// tint's colour, or -1 for any other (the rim and the wave's green alone). Written as a plain loop over
// 16-bit pixels that the compiler turns into vector code (16 pixels at a time in the AVX2 build, picked at run
// time; 8 in the baseline SSE2 one), the same rule as the plain loop below.
template <bool kFive, int32_t kColour>
inline void TintStretch(uint16_t* p, const int16_t* m, const int16_t* w, int32_t n, int32_t pulse) {
  // Beyond +-64 any sum is held at 31 or 0 all the same: the addition fits 16 bits whatever the pulse.
  const int32_t half = pulse / 2 + 8;
  const int16_t blue = static_cast<int16_t>(half < -64 ? -64 : half > 64 ? 64 : half);
  for (int32_t i = 0; i < n; ++i) {
    // mi is the rim alone and mw the rim with the wave. Green takes the wave under every tint; the
    // colour decides which other channel joins it and which one gains the extra 8.
    const int16_t mi = m[i], mw = static_cast<int16_t>(m[i] + w[i]);
    // kColour is a template argument, so the choice is settled at compile time and the loop
    // carries no test of the colour. With mask 0 and wave 3 the target range adds 11 to red: 25
    // becomes 36 and is held at 31.
    const int16_t dr = kColour == kTintTargetRange ? static_cast<int16_t>(mw + 8) : mi;
    const int16_t dg = kColour == kTintEffectArea ? static_cast<int16_t>(mw + 8) : mw;
    const int16_t db = kColour == kTintMoveRange    ? static_cast<int16_t>(mw + blue)
                       : kColour == kTintEffectArea ? mw
                                                    : mi;
    const uint16_t v = p[i];
    auto clamp = [](int16_t c) { return static_cast<uint16_t>(c < 0 ? 0 : c > 31 ? 31 : c); };
    if (kFive) {
      const uint16_t r = clamp(static_cast<int16_t>(((v >> 10) & 31) + dr));
      const uint16_t g = clamp(static_cast<int16_t>(((v >> 5) & 31) + dg));
      const uint16_t b = clamp(static_cast<int16_t>((v & 31) + db));
      p[i] = static_cast<uint16_t>((v & 0x8000) | r << 10 | g << 5 | b);
    } else {
      const uint16_t r = clamp(static_cast<int16_t>(((v >> 11) & 31) + dr));
      const uint16_t g = clamp(static_cast<int16_t>(((v >> 6) & 31) + dg));
      const uint16_t b = clamp(static_cast<int16_t>((v & 31) + db));
      p[i] = static_cast<uint16_t>(r << 11 | g << 6 | (v & 0x20) | b);
    }
  }
}

// The visible part of one cell: rows y0..y1 of it, pixels x0..x1 of each row, at `to` (the cell's top-left
// pixel in the back buffer, which may lie outside it).
struct CellPart {
  // x1 and y1 are one past the last pixel and row. s is the wave counter as it stood when the cell
  // was started.
  uint16_t* to;
  int32_t x0, x1, y0, y1, s;
};

template <bool kFive, int32_t kColour>
inline void TintPart(const CellPart& c, int32_t pulse) {
  for (int32_t y = c.y0; y < c.y1; ++y) {
    // All three pointers start at x0, so a cell cut at its left edge keeps the pattern of a whole
    // one. With s = 9 and y = 20 the wave comes from row 1 (9 & 7), starting at entry (20 + 18) &
    // 31 = 6.
    TintStretch<kFive, kColour>(c.to + y * kBackBufferWidth + c.x0, kTintTables.mask[y] + c.x0,
                                kTintTables.wave[c.s & 7] + ((y + 2 * c.s) & 31) + c.x0, c.x1 - c.x0, pulse);
  }
}

// A plain wrapper that gives PickTint an address for the baseline build of TintPart, with the same
// signature as the AVX2 one.
template <bool kFive, int32_t kColour>
void TintPartBase(const CellPart& c, int32_t pulse) {
  TintPart<kFive, kColour>(c, pulse);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define VYK_TINT_AVX2 1
// Asked once during start-up. Before this initialiser has run the flag reads false, which selects
// the baseline code.
const bool g_tintAvx2 = __builtin_cpu_supports("avx2");
// May be called only where g_tintAvx2 is true, since a processor without AVX2 cannot execute its
// instructions.
template <bool kFive, int32_t kColour>
__attribute__((target("avx2"))) void TintPartAvx2(const CellPart& c, int32_t pulse) {
  TintPart<kFive, kColour>(c, pulse);
}
#endif

using TintPartFn = void (*)(const CellPart&, int32_t);

// Turns the run-time colour into one of the compiled variants. A colour outside the three known
// ones gets the -1 variant, rim and wave only.
template <bool kFive>
TintPartFn PickTint(int32_t colour) {
#if defined(VYK_TINT_AVX2)
  if (g_tintAvx2) {
    return colour == kTintTargetRange  ? TintPartAvx2<kFive, kTintTargetRange>
           : colour == kTintMoveRange  ? TintPartAvx2<kFive, kTintMoveRange>
           : colour == kTintEffectArea ? TintPartAvx2<kFive, kTintEffectArea>
                                       : TintPartAvx2<kFive, -1>;
  }
#endif
  return colour == kTintTargetRange  ? TintPartBase<kFive, kTintTargetRange>
         : colour == kTintMoveRange  ? TintPartBase<kFive, kTintMoveRange>
         : colour == kTintEffectArea ? TintPartBase<kFive, kTintEffectArea>
                                     : TintPartBase<kFive, -1>;
}

}  // namespace

void TintCell(int32_t column, int32_t row, int32_t pulse, int32_t colour) {
  if (!BackBufferPixels) return;
  const int32_t left = kPlayAreaLeft + kCellWidth * column, top = kCellHeight * row;
  CellPart c;
  // Clips the cell to the back buffer. Column -1 starts at 8 - 48 = -40, so x0 becomes 40 and only
  // the cell's last 8 pixels are tinted.
  c.x0 = left < 0 ? -left : 0;
  c.x1 = left + kCellWidth > kBackBufferWidth ? kBackBufferWidth - left : kCellWidth;
  c.y0 = top < 0 ? -top : 0;
  c.y1 = top + kCellHeight > kBackBufferHeight ? kBackBufferHeight - top : kCellHeight;
  // A cell wholly outside the buffer ends up with an empty range, so no pointer into the buffer is
  // used for it.
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  c.to = BackBufferPixels + static_cast<ptrdiff_t>(top) * kBackBufferWidth + left;
  c.s = OverlayWaveCounter;
  (PixelFormat == 15 ? PickTint<true>(colour) : PickTint<false>(colour))(c, pulse);
}

void TintCellPlain(int32_t column, int32_t row, int32_t pulse, int32_t colour) {
  if (!BackBufferPixels) return;
  const bool five = PixelFormat == 15;
  const int32_t x0 = kPlayAreaLeft + kCellWidth * column, y0 = kCellHeight * row;
  const int32_t s = OverlayWaveCounter;
  for (int32_t y = 0; y < kCellHeight; ++y) {
    const int32_t py = y0 + y;
    if (py < 0 || py >= kBackBufferHeight) continue;
    for (int32_t x = 0; x < kCellWidth; ++x) {
      const int32_t px = x0 + x;
      if (px < 0 || px >= kBackBufferWidth) continue;
      const int32_t m = CellMask(x, y), w = kWave[s & 7][(x + y + 2 * s) & 31];
      // These are the additions for an unknown colour; each known colour then replaces the
      // channels it changes. A change to these rules must be made in TintStretch too, as both have
      // to give the same pixels.
      int32_t dr = m, dg = m + w, db = m;
      if (colour == kTintTargetRange) dr = m + w + 8;
      if (colour == kTintMoveRange) db = m + w + pulse / 2 + 8;
      if (colour == kTintEffectArea) dg = m + w + 8, db = m + w;
      uint16_t& p = BackBufferPixels[py * kBackBufferWidth + px];
      if (five) {
        const int32_t r = Clamp5(((p >> 10) & 31) + dr), g = Clamp5(((p >> 5) & 31) + dg),
                      b = Clamp5((p & 31) + db);
        p = static_cast<uint16_t>((p & 0x8000) | r << 10 | g << 5 | b);
      } else {
        const int32_t r = Clamp5(((p >> 11) & 31) + dr), g = Clamp5(((p >> 6) & 31) + dg),
                      b = Clamp5((p & 31) + db);
        p = static_cast<uint16_t>(r << 11 | g << 6 | (p & 0x20) | b);
      }
    }
  }
}

void DrawGridOverlay() {
  const uint8_t selector = BattleParams.OverlayKind;
  // With no overlay selected the wave stands still. Otherwise this pass and DrawAreaOverlay each
  // raise it, even when their own bits are not set, so a drawn frame moves the wave two steps and
  // a full cycle takes 14 drawn frames.
  if (selector == 0) return;
  if (selector & kOverlayTargetRange) TintMarked(kCellTargetRange, kTintTargetRange);
  // A cell that carries both marks is tinted twice, the move range on top of the target range.
  if (selector & kOverlayMoveRange) TintMarked(kCellMoveRange, kTintMoveRange);
  RaiseWave();
}

void DrawAreaOverlay() {
  const uint8_t selector = BattleParams.OverlayKind;
  if (selector == 0) return;
  if (selector & kOverlayEffectArea) TintMarked(kCellEffectArea, kTintEffectArea);
  RaiseWave();
}

// ---- the panel ----

void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour) {
  // Clipping is done pixel by pixel, so callers may pass rectangles that lie partly or wholly
  // outside. A width or height of 0 or less draws nothing, which is how empty bars vanish.
  if (!BackBufferPixels) return;
  for (int32_t py = y; py < y + height; ++py) {
    if (py < 0 || py >= kBackBufferHeight) continue;
    for (int32_t px = x; px < x + width; ++px) {
      if (px >= 0 && px < kBackBufferWidth) BackBufferPixels[py * kBackBufferWidth + px] = colour;
    }
  }
}

void DrawTinyDigit(int32_t glyph, int32_t x, int32_t y) {
  if (glyph < 0 || glyph > 9) return;
  for (int32_t r = 0; r < 7; ++r) {
    for (int32_t c = 0; c < 5; ++c) {
      // Bit 4 is column 0. The top row of glyph 1 is 0x04, which lights column 2 alone.
      if (kDigitGlyphs[glyph][r] & (0x10 >> c)) FillRect(x + c, y + r, 1, 1, BattleColours.highlight);
    }
  }
}

// Held within 0..74 whatever the gauge: 50 gives 50 * 74 / 100 = 37.
int32_t GaugeBarWidth(int32_t gauge) {
  if (gauge >= 100) return kBarWidth;
  return gauge <= 0 ? 0 : gauge * kBarWidth / 100;
}

int32_t WaitBarWidth(int32_t wait, int32_t fullWait) {
  // Guards the division below. The answer -1 differs from 0, an empty bar, and tells
  // DrawUnitStatus to stop before the bar.
  if (fullWait <= 0) return -1;
  if (wait <= 0) return kBarWidth;
  // The bar grows as the wait runs down: with 50 of 200 left it is 150 * 74 / 200 = 55 pixels. A
  // wait above the full one would come out negative and is held at 0.
  const int32_t w = (fullWait - wait) * kBarWidth / fullWait;
  return w < 0 ? 0 : w;
}

void DrawUnitStatus(int32_t unit, int32_t row, int32_t y) {
  if (!BattleParams.Units || unit < 0 || unit >= BattleParams.UnitCount) return;
  const BattleUnit& u = BattleParams.Units[unit];
  // Rows lie side by side, 102 pixels apart, so row 3 starts at x 322. The row also picks the
  // sprite below, so the actor drawn alone in row 0 gets that row's sprite whichever slot it has.
  const int32_t x = 16 + 102 * row;
  DrawSprite(x, y + 135, BattleParams.WindowSlot, 1 + row);
  DrawPanelNumber(x + 30, y + 160, u.Sheet.hp);
  DrawPanelNumber(x + 30, y + 172, u.Sheet.maxHp);
  DrawPanelNumber(x + 30, y + 186, u.Sheet.mp);
  DrawPanelNumber(x + 30, y + 198, u.Sheet.maxMp);
  const bool acting = unit == BattleParams.CurrentActor;
  const int32_t barX = x + 14;
  uint16_t gaugeColour = BattleColours.gauge;
  // Only the acting unit's gauge blinks: towards the highlight at 100 and above, towards halfGauge
  // from 50 to 99. Below 50 it keeps its plain colour.
  if (acting && Blink() && u.Sheet.gauge >= 100) gaugeColour = BattleColours.highlight;
  if (acting && Blink() && u.Sheet.gauge >= 50 && u.Sheet.gauge < 100) gaugeColour = BattleColours.halfGauge;
  FillRect(barX, y + 213, GaugeBarWidth(u.Sheet.gauge), kBarHeight, gaugeColour);
  const int32_t wait = WaitBarWidth(u.Wait, u.Sheet.waitBase);
  if (wait < 0) return;
  uint16_t waitColour = BattleColours.wait;
  // A finished wait shows a full bar in the ready colour, alternating with the highlight for the
  // acting unit.
  if (u.Wait <= 0) waitColour = acting && Blink() ? BattleColours.highlight : BattleColours.ready;
  FillRect(barX, y + 224, wait, kBarHeight, waitColour);
}

int32_t BattlePanelY(int32_t battleFrame) {
  // Negative frames count as at rest too, which keeps the table index in range.
  if (battleFrame < 0 || battleFrame >= kPanelSlideFrames) return kPanelY;
  return kPanelSlideBase - kPanelSlide[battleFrame];
}

// A full pulse lasts 36 battle frames. Frame 20 gives index 10 and a strength of 7, already on the
// way down.
int32_t ChosenIconPulse(int32_t battleFrame) { return kIconPulse[Mod(battleFrame / 2, 18)]; }

int32_t CursorRowBrightness(int32_t battleFrame) { return 31 - Mod(battleFrame / 2, kCursorSteps); }

int32_t ListFirstRowY(int32_t command) {
  return command == kCommandMagic + 1 || command == kCommandItem + 1 ? 377 : 375;
}

// 102 pixels hold six rows 17 apart. A list starting at 377 draws rows at 377 to 462 and stops
// before 479.
int32_t ListRowLimit(int32_t command) { return ListFirstRowY(command) + 102; }

void DrawOpenList(int32_t command, int32_t panelShift) {
  if (command < 1 || command > kCommandEquipment + 1) return;
  // The text colour is shared by all string drawing, so it is put back after the last row.
  const uint16_t saved = CurrentTextColour;
  const int32_t cursor = CursorRow(command), limit = ListRowLimit(command);
  int32_t row = OpenList.top < 0 ? 0 : OpenList.top;
  // Three bounds end the loop: the visible height, the rows in use and the size of the array. A
  // negative top has already been raised to 0.
  for (int32_t y = ListFirstRowY(command); y < limit && row < OpenList.count && row < kListRows;
       y += kListRowStep, ++row) {
    const ListRow& r = OpenList.rows[row];
    int32_t b = r.usable ? kEnabledRowBrightness : kDisabledRowBrightness;
    // Only a row that can be chosen pulses under the cursor; a disabled one stays dim.
    if (r.usable && row == cursor) b = CursorRowBrightness(BattleParams.BattleFrame);
    SetTextColor(Grey(b));
    DrawListRow(command, r, y + panelShift);
  }
  SetTextColor(saved);
}

void DrawBattlePanel() {
  // Sprites placed relative to the panel use y itself. Icons and list rows use shift, which is 87
  // on frame 0 (327 - 240) and 0 at rest.
  const int32_t y = BattlePanelY(BattleParams.BattleFrame), shift = y - kPanelY;
  DrawSprite(kPanelX, y, BattleParams.WindowSlot, 0);
  DrawSprite(kPanelX, y, BattleParams.WindowSlot, 18);
  for (int32_t slot = 1; slot < kPartyUnits; ++slot) {
    const bool used = BattleParams.Units && slot < BattleParams.UnitCount && UnitInUse(BattleParams.Units[slot]);
    // Slot 1 shows frame 20 when its unit is in use and frame 24 when not. Slot 0 gets no such
    // sprite.
    DrawSprite(kPanelX + 48 * slot, y, BattleParams.WindowSlot, used ? 19 + slot : 23 + slot);
  }
  DrawCommandIcons(shift);
  const int32_t command = BattleParams.ChosenCommand;
  // With a list open only the actor's status is drawn, then the list's frame, then the rows, so
  // that the rows end up on top. Other command values fall through to the statuses of the whole
  // party.
  if (command >= 1 && command <= kCommandEquipment + 1) {
    DrawUnitStatus(BattleParams.CurrentActor, 0, y);
    DrawSprite(kPanelX, y, BattleParams.WindowSlot, kListFrame);
    DrawOpenList(command, shift);
    DrawBattleHelp();
    return;
  }
  for (int32_t slot = 0; BattleParams.Units && slot < kPartyUnits && slot < BattleParams.UnitCount; ++slot) {
    if (UnitInUse(BattleParams.Units[slot])) DrawUnitStatus(slot, slot, y);
  }
  DrawBattleHelp();
}

// ---- the frame ----

int32_t HoveredUnit() {
  if (InputState.y < 0 || InputState.y >= kGroundBottom) return -1;
  const int32_t gx = BattleParams.ViewLeft + (InputState.x - kPlayAreaLeft) / kCellWidth;
  const int32_t gy = BattleParams.ViewTop + InputState.y / kCellHeight;
  const int32_t k = FindUnitAt(gx, gy);
  // A unit found in the cell counts only while it is active; the test for k >= 0 must come first,
  // as FindUnitAt may find none.
  return k >= 0 && BattleParams.Units[k].UnitState == kUnitActive ? k : -1;
}

void DrawBattleFrame() {
  if (ActorSliding() && InputState.left != kButtonUp && BattleParams.ActionFrame % 4 != 0) {
    // The queue is emptied although nothing is drawn, or the sprites of the skipped frames would
    // pile up and appear together in the next drawn one.
    ClearDrawQueue();
    return;
  }
  WaitWhileMinimised();
  DrawBigEnemyCursor();
  DrawBigEnemyMarks();
  int32_t mapX, mapY;
  CursorOnMap(&mapX, &mapY);
  // Looked up once, so that the plate under the sprites and the numbers over the panel cannot
  // disagree within a frame.
  const int32_t hovered = HoveredUnit();
  if (LockFrame()) {
    DrawGroundFromPicture(BattleParams.BattleFrame < kFullGroundFrames);
    DrawGridOverlay();
    if (hovered >= 0) DrawHoverPlate(mapX, mapY);
    // Everything drawn before this call lies under the units and everything after it covers them;
    // this is why the two overlay passes are separate.
    FlushBattleDrawQueue();
    DrawAreaOverlay();
    DrawBattlePanel();
    if (hovered >= 0) DrawHoverNumbers(mapX, mapY);
    DrawMouseCursor();
    // The flash whitens the whole picture, the cursor included, while the frame is still locked.
    if (BattleParams.FlashLevel != 0) FadeToWhite(BattleParams.FlashLevel);
    UnlockFrame();
    if (BattleInfoLine) BattleInfoLine();
    DrawMovieFrame();
    UpdatePrimary();
  } else {
    // Without the lock the flush is never reached, so the queue has to be emptied here. The frame
    // is still paced below, which keeps a failing lock from letting the battle run unchecked.
    ClearDrawQueue();
  }
  WaitBattleFrame();
}

// ---- the log ----

int32_t ShowBattleLog() {
  // A button counts once, on its release, but F1 is tested as held and moves one line on with
  // every call.
  if (InputState.left == kButtonReleased || InputState.right == kButtonReleased || IsKeyDown(plat::kKeyF1)) {
    if (BattleLog.shown < BattleLog.count) ++BattleLog.shown;
  }
  // The step forward comes before this test, so dismissing the last line answers -1 in the same
  // call without drawing. An empty log does so at once.
  if (BattleLog.shown >= BattleLog.count) return -1;
  const uint16_t rim = BattleColours.highlight;
  // A field of colour 0 with a one-pixel rim drawn over its edges: the right edge is 24 + 592 - 1
  // = 615, the bottom one 24 + 32 - 1 = 55.
  FillRect(24, 24, 592, 32, 0);
  FillRect(24, 24, 592, 1, rim);
  FillRect(24, 55, 592, 1, rim);
  FillRect(24, 24, 1, 32, rim);
  FillRect(615, 24, 1, 32, rim);
  DrawString(32, 30, BattleLog.lines[BattleLog.shown]);
  return BattleLog.shown;
}
