// The battle view: the frame's ground, overlays, panel and log.
//
// Every battle frame is drawn in one order: ground, the overlays under the sprites (target range red, move range
// blue), the hover plate, the sprites, the effect area green over them, the panel with its numbers and bars, the
// hover numbers, the cursor, then (still locked) the flash, and after the unlock the info line and a playing
// movie. The cell tint's wave and rim mask are ours (a three-step sine along the diagonal, a rim that only
// brightens); it goes a cell row at a time over the visible part of the cell, from the rim mask and a wave row
// written out so that a row's 48 values lie together, in a loop the compiler vectorises (AVX2 picked at run time,
// SSE2), held word for word to the plain per-pixel TintCellPlain; bench/grid.cpp measures the overlay pass.
//
// The result screens' log shows its line until a button is released (or F1 is held); the release on the last line
// answers -1, so tests of whole battles click now and then (the battle fixture's script). The "btlwin" frames are
// ours where nothing else fixes them: the command icons' plain frames 5..11, their dim frames 27..33, the
// transformed actor's disabled equipment icon 34 and the choice list's frame 35; the icons stand at the places of
// their mouse zones. The open list's names are drawn in a grey of brightness 31 (14 for a row that cannot be
// chosen) and its numbers (MP cost, count, the equipment's use counter and full durability) at x 340. The help
// panel draws the record the turn loaded last (the chosen spell, technique, skill or item), not a list row, and is
// a plain state of the view rather than a window of the toolkit; the hover plate and numbers follow the cursor's
// map position over the unit under it.
#pragma once
#include <cstddef>
#include <cstdint>

// Draws the shown line; the shown line's index, or -1 once the player has dismissed the last line.
int32_t ShowBattleLog();
// The command panel (x 328): it slides up during the first 12 battle frames; the command icons (lit, plain,
// dim, disabled); with a choice list open the actor's status, the list's frame and rows, else every party
// unit's status; the help text.
void DrawBattlePanel();
// The panel's y at a battle frame: 240 at rest, 352 minus the slide's step during the first 12 frames.
int32_t BattlePanelY(int32_t battleFrame);
inline constexpr int32_t kPanelSlideFrames = 12;

// The "btlwin" frames of the command icons (icon i at frame + i; the lit one is its plain frame drawn with a
// white pulse), the equipment icon's disabled frame and the choice list's frame.
inline constexpr int32_t kIconPlainFrame = 5, kIconDimFrame = 27, kIconDisabledFrame = 34, kListFrame = 35;
// The white pulse of the chosen icon: a step every 2 frames over 18 steps.
int32_t ChosenIconPulse(int32_t battleFrame);

// The open list's rows: 17 pixels apart from the first shown row (OpenList.top), while the row's y stays below
// the list's limit; the name at x 120, the row under the cursor in a brightness that runs 31 down to 17 (a
// step every 2 frames), rows that cannot be chosen dimmer than the others; after the name the magic's MP cost,
// the item's count, the equipment's use counters. command: the chosen command value + 1 (1 techniques, 2
// magic, 3 skills, 4 items, 5 equipment); panelShift: the panel's distance below its rest.
void DrawOpenList(int32_t command, int32_t panelShift);
// The first row's y and the limit (rows at or below it are not drawn) of a command's list at rest.
int32_t ListFirstRowY(int32_t command);
int32_t ListRowLimit(int32_t command);
// The brightness (0..31) of an enabled row under the cursor, and of the rows not under it.
int32_t CursorRowBrightness(int32_t battleFrame);
inline constexpr int32_t kEnabledRowBrightness = 31, kDisabledRowBrightness = 14;

// The overlay's colour wave, 0..27.
extern int32_t OverlayWaveCounter;

// The colours of the panel bars, the log and the small digits, in the display's pixel format.
struct BattleColourSet {
  uint16_t gauge;
  uint16_t halfGauge;
  uint16_t wait;
  uint16_t ready;
  uint16_t highlight;
};
extern BattleColourSet BattleColours;
// Draws the battle frame (the ground, the queued sprites, the overlays, the panel, the flash), presents and
// paces it (WaitBattleFrame). While the acting unit slides a cell and the left button is not up, three frames
// of four are neither drawn nor paced (the queue is emptied), so the move runs four times as fast. The info
// line is drawn after the frame is unlocked, before the movie frame and the present.
void DrawBattleFrame();
// The info line the battle frame draws (the menus' InfoLine, installed by the program; none: not drawn).
extern void (*BattleInfoLine)();

// The overlays over the visible cells (selector bits 4 target range red, 1 move range blue; 2 effect area
// green); each pass that runs raises the wave counter.
void DrawGridOverlay();
void DrawAreaOverlay();
enum TintColour : int32_t { kTintTargetRange = 0, kTintMoveRange = 1, kTintEffectArea = 2 };
// Tints the 48 x 32 pixels of screen cell (column, row), at x 8 + 48 column, y 32 row, in the back buffer; each
// 5-bit channel stays within 0..31 and the pixel's spare bit (bit 15 of 5-5-5, green's low bit of 5-6-5) is
// left as it was.
// Whole rows of a cell at a time, in vector code where the processor has it.
void TintCell(int32_t column, int32_t row, int32_t pulse, int32_t colour);
// The same tint a pixel at a time (the rule the vector code is held to by the tests and the benchmark).
void TintCellPlain(int32_t column, int32_t row, int32_t pulse, int32_t colour);
// A solid fill of the back buffer; the parts outside it are skipped.
void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);
// The lit pixels of a 5 x 7 glyph (digits 0..9) in the highlight colour.
void DrawTinyDigit(int32_t glyph, int32_t x, int32_t y);
// A unit's numbers and bars in panel row `row` (0..3) of the panel at y.
void DrawUnitStatus(int32_t unit, int32_t row, int32_t y);
// The gauge bar's width (74 at 100 and above) and the wait bar's (-1: no bar).
int32_t GaugeBarWidth(int32_t gauge);
int32_t WaitBarWidth(int32_t wait, int32_t fullWait);
// The unit under the mouse cursor (in use and standing, on a visible cell above the panel), -1 none.
int32_t HoveredUnit();
