/*
 * Runs the job loop over stub jobs that log their names in g_ran, so a test can compare the whole
 * path taken. SetUp writes the files the loop loads into a temporary folder and makes that the
 * current directory, which has to happen before RunJobs. From there each stub hands control on
 * through SetNextJob, the title stub taking its choices from g_titleChoices. Other tests check the
 * staff roll variant picked for a zone and the fatal exit when a job leaves no valid successor.
 */
#include "app/jobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/winmain.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "data/worldcells.h"
#include "field/zone.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/scoped_swap.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/wallpaper.h"
#include "tools/writers/world_cells.h"

namespace {

std::vector<std::string> g_ran;
std::vector<JobId> g_titleChoices;

void TitleStub() {
  g_ran.push_back("title");
  // Choices are used up from the front, and an empty list means quit, so the loop ends even when a
  // test queues nothing.
  JobId next = g_titleChoices.empty() ? kJobQuit : g_titleChoices.front();
  if (!g_titleChoices.empty()) g_titleChoices.erase(g_titleChoices.begin());
  SetNextJob(next);
}
void FieldStub() {
  g_ran.push_back("field");
  SetNextJob(kJobGameOver);
  SetNextJob(kJobStaffRoll);  // the last one set wins
  // StaffRollVariant gives 2 for zone 26, which is why the whole-graph test expects "staffroll2"
  // right after "field".
  std::strcpy(MapState.zone, "26");
}
void EndingStub() {
  g_ran.push_back("ending");
  SetNextJob(kJobTitle);
}
void GameOverStub() {
  g_ran.push_back("gameover");
  SetNextJob(kJobTitle);
}
void StaffRollStub(int variant) {
  g_ran.push_back("staffroll" + std::to_string(variant));
  SetNextJob(kJobEnding);
}
void SilentTitle() { g_ran.push_back("title"); }
// The cast forces in a number that must count as no choice at all: the fatal test expects the same
// message for it as for SilentTitle.
void EightTitle() { SetNextJob(static_cast<JobId>(8)); }

class JobLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    // The job loop loads the master tables from the current directory first.
    cwd_ = plat::CurrentDirectory();
    std::string dir = vyktest::MakeTempDir("jobs");
    ASSERT_TRUE(writers::WriteMasterTables(dir, {}, {}));
    // ... and the world cells (one held).
    ASSERT_TRUE(writers::WriteWorldCells(dir, {.cells = {{.index = 592, .position = 1295, .place = 9}}}));
    // ... and builds a new game's roster from the character files of archive 1.
    std::vector<writers::ArchiveItem> sheets;
    for (const RosterEntry& e : kRoster) {
      std::string name = e.sheet;
      // tolower is undefined for negative values, and a plain char can be negative, hence the step
      // through unsigned char.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      sheets.emplace_back(name + "._ch", writers::CharacterFile(writers::CharacterSheet{}));
    }
    ASSERT_TRUE(writers::WriteArchive(dir, 1, sheets));
    ProgramFolder = dir;
    // The block is global and outlives a test, so only the first test that finds none allocates
    // it.
    if (!PackedBuffer) AllocWorkBlock();
    ASSERT_TRUE(plat::SetCurrentDirectory(dir));
    // ... and the chosen wallpaper from data archive 0 before the first job.
    ASSERT_TRUE(
        writers::WriteArchive(dir, 0, {{"wall01._vi", writers::WallpaperTileFile(writers::GradientTile())}}));
    g_ran.clear();
    g_titleChoices.clear();
  }
  void TearDown() override { plat::SetCurrentDirectory(cwd_); }
  std::string cwd_;
  // The jobs are the test's stubs.
  vyktest::ScopedSwap<JobEntries> jobs_{JobTable,
                                        JobEntries{FieldStub, TitleStub, EndingStub, GameOverStub, StaffRollStub}};
};

TEST_F(JobLoopTest, QuitOnTheTitleEndsTheLoop) {
  RunJobs();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"title"}));
  EXPECT_STREQ(MapState.destination, "00");
  EXPECT_EQ(WorldCellTable[592].position, 1295) << "the world cells are loaded with the master tables";
  ClearWorldCells();
}

TEST_F(JobLoopTest, TheWholeGraph) {
  g_titleChoices = {kJobField, kJobQuit};
  RunJobs();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"title", "field", "staffroll2", "ending", "title"}));
}

TEST_F(JobLoopTest, StaffRollVariantByZone) {
  struct Case {
    const char* zone;
    int variant;
  } cases[] = {{"23", 0}, {"26", 2}, {"02", 1}, {"", 1}, {"230", 1}};
  // Only the exact names "23" and "26" have their own variant. "230" and the empty zone both give
  // 1, so matching by prefix would fail here.
  for (const Case& c : cases) EXPECT_EQ(StaffRollVariant(c.zone), c.variant) << c.zone;
}

TEST_F(JobLoopTest, AJobThatChoosesNothingIsFatal) {
  struct Case {
    void (*title)();
  } cases[] = {{SilentTitle}, {EightTitle}};
  for (const Case& c : cases) {
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      // The loop enters the title first, so swapping this one entry is enough to bring it to a job
      // without a valid successor.
      jobs_->title = c.title;
      RunJobs();
    });
    int box = vyktest::FindLine(
        lines, "msgbox " + plat::Cp932ToUtf8("致命的なエラーです。") + " | Next Job Not Decided.");
    EXPECT_GE(box, 0);
    EXPECT_EQ(lines.back(), "exit 1");
  }
}

}  // namespace
