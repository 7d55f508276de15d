/*
 * Runs the program as a chain of jobs: SwitchJob moves NextJob into CurrentJob and starts it
 * through JobTable, and the job names its successor in NextJob before it returns. RunJobs sets up
 * the shared tables, begins with the title and repeats this until NextJob is kJobQuit.
 */
#include "app/jobs.h"

#include <cstring>

#include "base/errors.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/worldcells.h"
#include "field/zone.h"
#include "menu/screens.h"
#include "menu/staffroll.h"
#include "ui/wallpaper.h"

const JobEntries kGameJobs = {FieldJob, TitleJob, EndingJob, GameOverJob, StaffRollJob};
JobEntries JobTable = kGameJobs;

int StaffRollVariant(const char* zone) {
  if (std::strcmp(zone, "23") == 0) return 0;
  if (std::strcmp(zone, "26") == 0) return 2;
  return 1;
}

void StartJob(JobId job) {
  switch (job) {
    case kJobNone:
      FatalError("Next Job Not Decided.");
    case kJobQuit:
      return;
    case kJobField:
      JobTable.field();
      return;
    case kJobTitle:
      JobTable.title();
      return;
    case kJobEnding:
      JobTable.ending();
      return;
    case kJobGameOver:
      JobTable.gameOver();
      return;
    case kJobStaffRoll:
    // Both numbers start the same entry; the variant comes from the map's zone, so zone "26" gives
    // 2 under either.
    case kJobStaffRollB:
      JobTable.staffRoll(StaffRollVariant(MapState.zone));
      return;
  }
}

void SwitchJob() {
  if (NextJob == kJobNone) return;
  CurrentJob = NextJob;
  // Cleared before the job starts: clearing it afterwards would wipe out the successor the job
  // chose.
  NextJob = kJobNone;
  StartJob(CurrentJob);
}

void RunJobs() {
  CurrentJob = kJobNone;
  NextJob = kJobTitle;
  LoadWallpaper(WallpaperNumber);
  std::strcpy(MapState.destination, "00");
  LoadMasterTables();
  LoadWorldCells();
  NewGameRoster();
  while (NextJob != kJobQuit) {
    // A job that returned without naming a valid successor would leave the loop spinning for ever.
    if (NextJob < kJobQuit || NextJob > kJobStaffRollB) StartJob(kJobNone);
    SwitchJob();
  }
  FreeMasterTables();
}
