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

// SEAM(battle help and status panels): no big-enemy marks; every battle counts as an ordinary one.
#include "menu/battlehelp.h"
int32_t BigEnemyBattle = -1;
int32_t FindBigEnemyBattle(const char*) {
  plat::Trace("seam FindBigEnemyBattle");
  return -1;
}
void ForgetHoverCursor() {}
