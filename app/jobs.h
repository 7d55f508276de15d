// The job loop: one job (title, field, ending, game over, staff roll) runs at a time.
#pragma once
#include <cstdint>

enum JobId : uint32_t {
  kJobNone = 0,
  kJobQuit = 1,
  kJobField = 2,
  kJobTitle = 3,
  kJobEnding = 4,
  kJobGameOver = 5,
  kJobStaffRoll = 6,
  kJobStaffRollB = 7,
};

extern JobId CurrentJob;
extern JobId NextJob;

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
void SetNextJob(JobId job);
void SwitchJob();
void StartJob(JobId job);
// The staff-roll variant for a zone string: "23" 0, "26" 2, any other 1.
int StaffRollVariant(const char* zone);
