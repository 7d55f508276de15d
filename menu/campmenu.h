// The camp menu: its window tree under the field's window root, built on every field map entry, the field's
// window callback that the field root and the menu's widgets report to, and the status window's info texts.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "ui/window.h"

// ---- the windows and controls the handler finds by id ----

enum CampMenuId : int32_t {
  kMainMenuId = 100,
  kItemsButtonId = 101,
  kStatusButtonId = 102,
  kSystemButtonId = 103,
  kFormationButtonId = 104,
  kMoneyLabelId = 105,
  kPlayTimeLabelId = 106,  // three labels share it: hours, minutes, seconds
  kBattleHelpId = 107,
  kWorldMapButtonId = 109,
  kWorldMapId = 110,
  kStatusWindowId = 200,
  kFirstMemberTabId = 201,  // 201..204: party positions 0..3
  kLastMemberTabId = 204,
  kFirstEquipButtonId = 205,  // 205..208: equipment slots 0..3
  kFirstListTabId = 209,      // 209..211 magic, techniques, skills; 212 equipment candidates
  kCandidateTabId = 212,
  kSortButtonId = 214,
  kStatusListId = 216,
  kPortraitId = 240,
  kMemberNameId = 241,
  kItemsWindowId = 400,
  kItemListId = 401,
  kSaveButtonId = 501,
  kLoadButtonId = 502,
  kTitleButtonId = 505,
  kQuitButtonId = 506,
  kFirstWallpaperButtonId = 510,  // 510..513: wallpapers 1..4
  kLastWallpaperButtonId = 513,
  kWallpaperPreviewId = 514,
  kVolumeGaugeId = 515,
  kBackdropButtonId = 516,
  kFormationWindowId = 800,
  kFirstFormationButtonId = 811,  // 811..815: formation positions 0..4
  kLastFormationButtonId = 815,
  kSaveOverwriteYes = 2100,
  kLoadChosen = 3100,
  kTitleYes = 4000,
  kQuitYes = 4001,
  kFirstComparePageId = 5000,  // 5000..5002
  kLastComparePageId = 5002,
};
inline constexpr int32_t kFormationPositions = 5;
// A formation button's slot value when no party slot stands at its position.
inline constexpr int32_t kNoFormationSlot = 4;
// The sprite a formation button's portrait shows when nobody stands there: past the small portraits, so none.
inline constexpr int32_t kNoPortraitSprite = 1012;
inline constexpr int32_t kPartyPositions = 4;
static_assert(kLastMemberTabId - kFirstMemberTabId + 1 == kPartyPositions);
static_assert(kLastFormationButtonId - kFirstFormationButtonId + 1 == kFormationPositions);

// The colours of captions and labels in the display's format: cream and light grey.
uint16_t CampCream();
uint16_t CampLightGrey();

// ---- building ----

// Loads the menu pictures and builds the whole camp menu, hidden, under the window root.
void BuildCampMenu();
// Window 800 (when it does not exist yet) and its five buttons, then RefreshFormationIcons.
void BuildFormationWindow();
// False in zones 1 and 3 (the main menu shows a picture in place of the formation button).
bool FormationAllowed();
// True from zone 4 on, except on the maps "fl04_s02", "fl05_s02" and "fl05_s2b".
bool WorldMapAllowed();
// The portrait library of a character id (12 bytes at most, read from saves and events): "s" + the id + "._sp"
// cut to the archive-name limit (out holds 16 bytes), with the leader's two zone pictures in zones "01"
// and "02".
void PortraitFileName(const char* characterId, const char* zone, bool leader, char* out);
// The portrait slot cached for a party position, -1 when none is loaded.
int32_t CachedPortrait(int32_t position);
// The small portraits' slot (sprite = roster index + 12), -1 before the menu is built.
int32_t CampSmallPortraitSlot();

// ---- the handler and the windows' routes ----
//
// Each window of the field (the field root, the camp menu's windows, the save and load windows, the confirm
// answers, the shop) registers the control ids it answers and its handler, once, from its own source, with a
// CampWindowRoutes object at namespace scope:
//   const CampWindowRoutes kFormationRoutes{{kFirstFormationButtonId, kLastFormationButtonId, FormationReport}};
// The handler gets every report of those ids as it came (id, code, value, extra) and checks the codes it acts
// on. No two rows hold the same id; an id no row holds goes nowhere.

struct CampWindowRoute {
  int32_t first, last;  // the ids it answers, both included
  WindowCallbackFn handler;
};
class CampWindowRoutes {
 public:
  CampWindowRoutes(std::initializer_list<CampWindowRoute> rows);
};
// The row holding the id; null when no window registered it.
const CampWindowRoute* FindCampWindowRoute(int32_t id);
// Every registered row, in the order of registration.
std::span<const CampWindowRoute> CampWindowRouteTable();

// The field's window callback: hands each report to the row of its id.
void FieldMenuHandler(int32_t id, int32_t code, int32_t value, int32_t extra);
// The handler a window registers for its own id: its right-click close (kWindowClose) lets the field go on.
void CampWindowClosed(int32_t id, int32_t code, int32_t value, int32_t extra);
// Before the status window opens: tab 209 pressed, the other tabs and the equipment buttons back, the compare
// pages disabled, the info names cleared, the list on magic.
void ResetCampControls();

// What the camp menu's buttons chose, kept between the clicks.
struct CampChoicesRecord {
  int32_t formationSelection = -1;  // the formation button picked first (811..815), -1 for none
  int32_t chosenSaveSlot = 0;       // 1..10: the slot of the save button last clicked
  int32_t chosenLoadSlot = 0;       // 1..11: the slot of the load button last clicked

  // As the program starts: nothing picked.
  void Reset() { *this = CampChoicesRecord{}; }
};
extern CampChoicesRecord CampChoices;

// Draws the status window's info area each field frame while that window is shown (the frame locked).
void DrawCampInfoText();

// The refreshes other subsystems ask for after the party changed: the member tabs and their portraits, from
// the party slots; the portrait of each formation button, from the formation slots; the status screen's lists
// of the selected member, filled again. Nothing while no camp menu is built.
void RefreshPartyPortraits();
void RefreshFormationIcons();
void FillStatusList();
