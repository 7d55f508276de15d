// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/frame.h"
#include "base/program.h"
#include "menu/infoline.h"
#include "menu/screens.h"
#include "menu/staffroll.h"
#include "menu/worldmap.h"
#include "platform/system.h"

// SEAM(staff roll): straight back to the ending.
void StaffRollJob(int) { SetNextJob(kJobEnding); }

// SEAM(info line): storage of the info line's settings.
uint32_t InfoLineModes[2] = {0, 0};
uint32_t InfoLinePlacement = 0;

// SEAM(world map): nothing is darkened; the window is never open, so WorldMapShown stays 0.
uint8_t WorldMapShown = 0;
void DarkenRect555(int, int, int, int) { plat::Trace("seam DarkenRect555"); }
void DarkenRect565(int, int, int, int) { plat::Trace("seam DarkenRect565"); }

// SEAM(camp menu): no camp menu yet: nothing is built and no info texts are drawn.
#include "event/events.h"
#include "field/player.h"
#include "menu/campmenu.h"
#include "ui/message.h"
void BuildCampMenu() { plat::Trace("seam BuildCampMenu"); }
// The field root's reports become the player's commands; the camp menu's own reports go nowhere yet.
void FieldMenuHandler(int32_t id, int32_t code, int32_t, int32_t) {
  if (id != 0) return;
  if (code == 1) {
    SetPlayerCommand(0);
  } else if (InputLock == 0 && code == 2 && CountMessageWindows() == 0) {
    SetPlayerCommand(2);
  } else if (InputLock == 0 && code == 6 && CountMessageWindows() == 0) {
    SetPlayerCommand(1);
  } else if (InputLock == 0 && code == 8) {
    SetPlayerCommand(3);
  }
}
void DrawCampInfoText() {
  static bool traced = (plat::Trace("seam DrawCampInfoText"), true);
  (void)traced;
}

// SEAM(info line): the box is not drawn yet.
void InfoLine() {
  static bool traced = (plat::Trace("seam InfoLine"), true);
  (void)traced;
}

// SEAM(battle help and status panels): no big-enemy marks; every battle counts as an ordinary one.
#include "menu/battlehelp.h"
int32_t BigEnemyBattle = -1;
int32_t FindBigEnemyBattle(const char*) {
  plat::Trace("seam FindBigEnemyBattle");
  return -1;
}
void ForgetHoverCursor() {}
// SEAM(battle help and status panels): no help panel is drawn.
void ShowBattleHelp(int32_t page) {
  static bool traced = (plat::Trace("seam ShowBattleHelp %d", page), true);
  (void)traced;
}
void HideBattleHelp() {}

// SEAM(camp menu, status screen): the camp menu and its status screen are not built yet, so there are no tabs,
// formation buttons or lists to refresh after an event changed the party.
#include "menu/campmenu.h"
void RefreshPartyPortraits() { plat::Trace("seam RefreshPartyPortraits"); }
void RefreshFormationIcons() { plat::Trace("seam RefreshFormationIcons"); }
void FillStatusList() { plat::Trace("seam FillStatusList"); }
