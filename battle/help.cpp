// The battle's help panel, the hover plate and its numbers, and the big enemies' marks and cursor.
#include "battle/help.h"

#include <cstring>
#include <string_view>

#include "base/sjis.h"
#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/state.h"
#include "battle/view.h"
#include "data/master.h"
#include "gfx/draw.h"
#include "gfx/drawqueue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"

// Draws the battle's help text and hover plate, and repeats the marks and cursor of listed big
// enemies. Callers set the state kept here, that is the help page, the big-enemy row and the last
// cursor position, and the draw functions read it later along with the unit table and the current
// spell, technique, skill or item. Help text passes through one line splitter and is drawn at once
// at screen positions, while plate, marks and cursor go to the sprite queue at map positions. The
// hover numbers are drawn directly too, so they take the ground's scroll off first.
BattleHelpPanelRecord BattleHelpPanel{};
int32_t BigEnemyBattle = -1;

// The row index is what BigEnemyBattle holds. The units are indices into BattleParams.Units, with
// -1 filling the second place when only one unit is listed.
const BigEnemyBattleRow BigEnemyBattleList[kBigEnemyBattles] = {
    {"21BIG01", {4, -1}}, {"21BIG02", {4, 5}}, {"21BIG03", {4, -1}}, {"21BIG04", {4, -1}}, {"21BIG05", {4, -1}},
    {"21BIG06", {4, 5}},  {"21BIG07", {4, 5}}, {"21BIG08", {4, -1}}, {"21BIG09", {4, 5}},
};

namespace {

constexpr int32_t kHelpX = 432, kHelpBackY = 368, kHelpLineX = 456, kHelpLineStep = 16, kAreaHeadingY = 424;
constexpr int32_t kHoverPlateSprite = 182, kHoverPlateLayer = 8;
constexpr int32_t kBigMarkSprite = 183, kBigMarkLayer = 4, kBigMarkMode = 14, kBigMarkLift = 18;
constexpr int32_t kPlateRight = 613, kPlateTopGap = 48;

struct HoverCursorRecord {
  int32_t x, y, sprite;  // sprite -1: none
};
HoverCursorRecord HoverCursor = {0, 0, -1};

// The description's lines, split at the "@" marks, at x 456 from y; returns the y of the line after them.
int32_t DrawDescription(std::string_view text, int32_t y) {
  // The view has no terminating zero at the line's end, so each line is copied here for
  // DrawString. Longer lines are cut to 159 bytes.
  char line[160];
  size_t start = 0;
  // The test is <= so that an empty text still takes one blank line. "AB@CD" at y 396 draws at 396
  // and 412 and returns 428.
  while (start <= text.size()) {
    const size_t end = HelpLineEnd(text, start);
    const size_t n = end - start < sizeof line - 1 ? end - start : sizeof line - 1;
    std::memcpy(line, text.data() + start, n);
    line[n] = 0;
    DrawString(kHelpLineX, y, line);
    y += kHelpLineStep;
    start = end + 1;
  }
  return y;
}

template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return FieldText(field);
}

// Null for any index outside the unit table, so callers can pass the list's -1 filler or a hovered
// unit of none without testing first.
const BattleUnit* UnitAt(int32_t k) {
  if (!BattleParams.Units || k < 0 || k >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[k];
}

bool ListedBig(int32_t k) {
  // A negative k must be refused here, or it would match the -1 filler of a row with one unit.
  if (BigEnemyBattle < 0 || BigEnemyBattle >= kBigEnemyBattles || k < 0) return false;
  const BigEnemyBattleRow& row = BigEnemyBattleList[BigEnemyBattle];
  return row.units[0] == k || row.units[1] == k;
}

}  // namespace

// ---- the help panel ----

void CreateBattleHelpPanel() {
  // A slot already loaded is kept, so calling this again only hides the panel.
  if (BattleHelpPanel.slot < 0) BattleHelpPanel.slot = LoadSpriteLibrary("btlhelp._sp", "btlhelp._pa");
  BattleHelpPanel.shown = false;
}

void ShowBattleHelp(BattleHelpPage page) {
  BattleHelpPanel.shown = true;
  BattleHelpPanel.pageShown = page;
}

void HideBattleHelp() { BattleHelpPanel.shown = false; }

size_t HelpLineEnd(std::string_view text, size_t start) {
  size_t i = start;
  while (i < text.size() && text[i] != '@') {
    // A lead byte at the very end counts as one byte, so the result never passes text.size(),
    // which the callers' length arithmetic relies on.
    const bool pair = IsSjisLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
    i += pair ? 2 : 1;
  }
  return i;
}

void DrawBattleHelp() {
  if (!BattleHelpPanel.shown) return;
  if (BattleHelpPanel.slot >= 0) DrawSprite(kHelpX, kHelpBackY, BattleHelpPanel.slot, 0);
  char name[96];
  auto drawName = [&name](std::string_view text, int32_t y) {
    const size_t n = text.size() < sizeof name - 1 ? text.size() : sizeof name - 1;
    std::memcpy(name, text.data(), n);
    name[n] = 0;
    DrawString(kHelpX, y, name);
  };
  switch (BattleHelpPanel.pageShown) {
    case kHelpMagic: {
      drawName(Text(CurrentMagic.name), 376);
      DrawDescription(MagicDescription(CurrentMagic), 392);
      DrawString(kHelpX, kAreaHeadingY, "効果範囲");
      // The area under its heading, without the "@" that begins it (the camp menu shows it after that mark).
      std::string_view area = MagicAreaText(CurrentMagic);
      if (!area.empty() && area[0] == '@') area.remove_prefix(1);
      if (!area.empty()) DrawDescription(area, kAreaHeadingY + kHelpLineStep);
      break;
    }
    case kHelpTechnique:
      drawName(Text(LoadedAttacks.records[0].name), 380);
      DrawDescription(AttackDescription(LoadedAttacks.records[0]), 396);
      break;
    case kHelpSkill:
      if (OpenList.currentSkill >= 0 && OpenList.currentSkill < SkillTable.count) {
        const SkillRecord& s = SkillTable.rows[OpenList.currentSkill];
        drawName(Text(s.name), 380);
        // The description's four lines, each in its own rows, up to the first empty one.
        int32_t y = 396;
        // y carries over from field to field, so a field that itself splits at "@" pushes the
        // following ones down.
        for (const std::string_view line : {Text(s.lines[0]), Text(s.lines[1]), Text(s.lines[2]), Text(s.line4)}) {
          if (line.empty()) break;
          y = DrawDescription(line, y);
        }
      }
      break;
    case kHelpItem:
      if (OpenList.currentItem >= 0 && OpenList.currentItem < UsableTable.count) {
        const ItemRecord& r = UsableTable.rows[OpenList.currentItem];
        drawName(Text(r.name), 380);
        // The first line, then the second that only the battle's help shows.
        const int32_t y = DrawDescription(Text(r.line1), 396);
        if (r.line2[0]) DrawDescription(Text(r.line2), y);
      }
      break;
    default:
      break;
  }
}

// ---- the big enemies ----

int32_t FindBigEnemyBattle(const char* encounterName) {
  // A null name skips the loop and gives -1. The match is exact, including case.
  for (int32_t i = 0; encounterName && i < kBigEnemyBattles; ++i) {
    if (std::strcmp(BigEnemyBattleList[i].name, encounterName) == 0) return i;
  }
  return -1;
}

void DrawBigEnemyMarks() {
  if (BigEnemyBattle < 0 || BigEnemyBattle >= kBigEnemyBattles) return;
  for (int32_t k : BigEnemyBattleList[BigEnemyBattle].units) {
    const BattleUnit* u = UnitAt(k);
    if (!u || !UnitInUse(*u) || u->Sheet.hp == 0) continue;
    // Four sprites from 183 on take turns, each for two counts of the wave counter: at 5, 5 / 2 =
    // 2 picks sprite 185.
    QueueSpriteMode(u->PixelX - kBigMarkLift, u->PixelY - kBigMarkLift, BattleParams.WindowSlot2,
                    kBigMarkSprite + ((OverlayWaveCounter / 2) & 3), kBigMarkLayer, kBigMarkMode);
  }
}

void RememberHoverCursor(int32_t x, int32_t y, int32_t sprite) { HoverCursor = {x, y, sprite}; }

void DrawBigEnemyCursor() {
  if (HoverCursor.sprite < 0 || !ListedBig(HoveredUnit())) return;
  QueueSprite(HoverCursor.x, HoverCursor.y, BattleParams.WindowSlot2, HoverCursor.sprite, kBigMarkLayer);
  // Cleared after use, so the cursor is not queued again until RememberHoverCursor supplies a new
  // one.
  HoverCursor.sprite = -1;
}

void ForgetHoverCursor() { HoverCursor.sprite = -1; }

// ---- the hover plate ----

void DrawHoverPlate(int32_t x, int32_t y) {
  // The scroll is added because y is a map position. With scrollY 100 the limit is 148, so a
  // cursor at y 120 puts the plate at 124, 24 pixels below the view's top.
  const int32_t top = BattleGround.scrollY + kPlateTopGap;
  QueueSprite((x < kPlateRight ? x : kPlateRight) + 16, (y > top ? y : top) - 24, BattleParams.WindowSlot2,
              kHoverPlateSprite, kHoverPlateLayer);
}

void DrawFiveDigits(int32_t n, int32_t x, int32_t y) {
  bool drawn = false;
  int32_t power = 10000;
  for (int32_t k = 5; k >= 1; --k, power /= 10, x += 7) {
    const int32_t d = (n / power) % 10;
    // Once one digit is drawn, later zeros are kept. 305 skips two places, then draws 3 at x + 14,
    // 0 at x + 21 and 5 at x + 28; 0 draws only its last digit.
    if (drawn || d != 0 || k == 1) {
      DrawTinyDigit(d, x, y);
      drawn = true;
    }
  }
}

void DrawHoverNumbers(int32_t x, int32_t y) {
  const BattleUnit* u = UnitAt(HoveredUnit());
  if (!u) return;
  // The limits must stay the same as in DrawHoverPlate, or the numbers would leave the plate at
  // the view's edges. With scrollY 100 and y 120, sy is 48, so HP is drawn at 28 and maximum HP at
  // 41, under the plate's top at screen row 24.
  const int32_t top = BattleGround.scrollY + kPlateTopGap;
  const int32_t sx = (x < kPlateRight ? x : kPlateRight) - BattleGround.scrollX + 29;
  const int32_t sy = (y > top ? y : top) - BattleGround.scrollY;
  DrawFiveDigits(u->Sheet.hp, sx, sy - 20);
  DrawFiveDigits(u->Sheet.maxHp, sx, sy - 7);
}
