// The battle's help and status panels, and the marks of the big-enemy battles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- the help panel ----

enum BattleHelpPage : int32_t { kHelpMagic = 0, kHelpTechnique = 1, kHelpSkill = 2, kHelpItem = 3 };
// Loads the panel's sprites ("btlhelp._sp", "btlhelp._pa"); hidden until shown.
void CreateBattleHelpPanel();
// Shows the panel on the page (every frame while a choice list is open) or hides it.
void ShowBattleHelp(BattleHelpPage page);
void HideBattleHelp();
// While shown: the panel background and the texts of the entry the page's record holds (the spell in
// CurrentMagic, the technique in attack slot 0, the current skill, the current item), the description split
// into lines at '@'; the magic page adds the heading "効果範囲".
void DrawBattleHelp();
// Where the description line that starts at byte start ends: the next "@" mark (a whole character, never the
// 0x40 trail byte of a double-byte one such as 法), or the text's end.
size_t HelpLineEnd(std::string_view text, size_t start);
// The help panel: its sprite library, whether it is shown and on which page.
struct BattleHelpPanelRecord {
  int32_t slot = -1;  // -1 before it is loaded
  bool shown = false;
  BattleHelpPage pageShown = kHelpMagic;

  // As the program starts: not loaded, hidden.
  void Reset() { *this = BattleHelpPanelRecord{}; }
};
extern BattleHelpPanelRecord BattleHelpPanel;

// ---- the big enemies ----

inline constexpr int32_t kBigEnemyBattles = 9;
struct BigEnemyBattleRow {
  char name[9];
  int32_t units[2];  // -1: none
};
extern const BigEnemyBattleRow BigEnemyBattleList[kBigEnemyBattles];
// The row (0..8) of the big-enemy battle list that the encounter name is, -1 for any other name.
int32_t FindBigEnemyBattle(const char* encounterName);
// The big-enemy battle that runs: the row found for the battle, -1 in other battles.
extern int32_t BigEnemyBattle;
// In a big-enemy battle: an animated marker over each listed unit that still has HP.
void DrawBigEnemyMarks();
// In a big-enemy battle, with a listed unit hovered: the grid cursor the turn queued last is queued again over
// the big sprite (layer 4), once.
void DrawBigEnemyCursor();
// The grid cursor the party turn queued this frame (map position, sprite of the second window library), for
// DrawBigEnemyCursor.
void RememberHoverCursor(int32_t x, int32_t y, int32_t sprite);
// Drops the sprite the hover plate last showed, so that a new battle starts without one.
void ForgetHoverCursor();

// ---- the hover plate ----

// The plate (sprite 182 of the second window library, layer 8) beside the cursor's map position, kept inside
// the view: x at most 613 + 16, y at least the view's top + 48 - 24.
void DrawHoverPlate(int32_t x, int32_t y);
// The hovered unit's HP and maximum HP over the plate, five-digit numbers without their leading zeros.
void DrawHoverNumbers(int32_t x, int32_t y);
// Draws n (0..99999) as five digit places 7 pixels apart from x, the leading zeros left out (the last digit
// always drawn).
void DrawFiveDigits(int32_t n, int32_t x, int32_t y);
