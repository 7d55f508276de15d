// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "app/frame.h"
#include "app/jobs.h"
#include "app/winmain.h"
#include "menu/screens.h"
#include "menu/staffroll.h"
#include "platform/system.h"

// SEAM(title): an empty frame loop until the program is closed.
void TitleJob() {
  plat::Trace("seam TitleJob");
  uint32_t last = plat::Millis();
  for (;;) {
    PumpMessages();
    WaitWhileMinimised();
    WaitFramePeriod(&last, kFramePeriodMs);
  }
}
// SEAM(ending, game over, staff roll): straight back to the title.
void EndingJob() { SetNextJob(kJobTitle); }
void GameOverJob() { SetNextJob(kJobTitle); }
void StaffRollJob(int) { SetNextJob(kJobEnding); }
