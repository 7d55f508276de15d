// The staff roll: four tall direct-colour strips panning while the staff list scrolls up over them, with its
// own music, 3,271 frames at 50 ms that nothing skips; then the ending.
#pragma once
#include <cstdint>
#include <vector>

// The strips stand this many rows apart; their base row starts at -2,070 and stops at 850 (strip 0 at the top).
inline constexpr int kRollStripRows = 850;
inline constexpr int kRollStartBase = -2070, kRollEndBase = 850;
// The staff list's row starts at 512 and stops at -2,640.
inline constexpr int kRollListStart = 512, kRollListEnd = -2640;
inline constexpr uint32_t kRollFramePeriod = 50;
inline constexpr int32_t kRollTrack = 23;
// The frames of the fade-in, the show and the fade-out, and the presented frames of the roll.
inline constexpr int kRollFadeFrames = 16, kRollShowFrames = 3176, kRollPresents = 3271;

// Where one frame of the roll stands when it is presented (for tests): the phase (0 fade-in, 1 show, 2
// fade-out, 3 end) and its counter as the frame drew, the strips' base row and the list's row as drawn, the
// level the strips were faded to (0 unchanged .. 31 black) and the end fade level.
struct StaffRollFrame {
  int phase, k, base, list, stripLevel, endFade;
};
// Called with each frame before it is presented; null (the game) calls nothing.
extern void (*StaffRollFrameProbe)(const StaffRollFrame& frame);

// The job: variant 0 shows the "ed01_" strips, 1 the "ed02_", 2 the "ed03_"; ends with the ending next.
void StaffRollJob(int variant);

// Marks along one sprite's runs, every 32nd: where the run's skip starts (its place from the sprite's top-left
// pixel along the 640 pitch and its byte in the run data) and how many runs are left from it. A draw given the
// marks of the sprite it draws starts its walk at the last mark whose place lies before the buffer: the runs
// before it cannot reach the buffer. The roll marks its strips and its list once they are loaded.
struct RollRunMark {
  int64_t place;
  uint32_t offset, runs;
};
using RollRunMarks = std::vector<RollRunMark>;
// The marks of sprite index of the slot (none for a sprite the slot does not hold); pixelBytes 1 for a palette
// sprite, 2 for direct colour.
RollRunMarks MarkRollRuns(int slot, int index, uint32_t pixelBytes);

// Draws a palette sprite into the back buffer with no clip rectangle: each pixel goes to its place along the
// 640-pixel pitch, and only when that place lies inside the 640 x 480 buffer. Nothing for a sprite the slot
// does not hold.
void DrawStaffSprite(int x, int y, int slot, int index, const RollRunMarks* marks = nullptr);
// The same for a direct-colour sprite: nothing when it lies wholly above row 0; pixels before the buffer's
// start are skipped, and the draw ends at the first pixel past its end.
void DrawRollPicture(int x, int y, int slot, int index, const RollRunMarks* marks = nullptr);
// DrawRollPicture with each pixel faded towards black by the level (0 unchanged .. 31 black).
void DrawRollPictureFaded(int x, int y, int slot, int index, int level, const RollRunMarks* marks = nullptr);
