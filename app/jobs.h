// The job loop: one job (title, field, ending, game over, staff roll) runs at a time.
#pragma once
#include <cstdint>

#include "base/program.h"

// The entry functions the job numbers start; tests install their own.
struct JobEntries {
  void (*field)();
  void (*title)();
  void (*ending)();
  void (*gameOver)();
  void (*staffRoll)(int variant);
};
extern JobEntries JobTable;
extern const JobEntries kGameJobs;

void RunJobs();
void SwitchJob();
void StartJob(JobId job);
// The staff-roll variant for a zone string: "23" 0, "26" 2, any other 1.
int StaffRollVariant(const char* zone);
