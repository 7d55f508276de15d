// The field loop's cases that need the program above the play: its way out ending the loading indicator on a
// fatal error, and its retry screen telling the player of a broken saved game.
#include "field/loop.h"

#include <gtest/gtest.h>

#include "tests/field/loop_fixture.h"
#include "tests/support/scoped_swap.h"

namespace {

using namespace vyktest::loop;

// A fatal error while a map loads: the way out ends the indicator while the display is still up, so the one box
// is the error's own and the status is the error's. Here the indicator's next frame falls due only when it is
// stopped or when the display is gone, whichever comes first.
TEST_F(LoopTest, AFatalErrorDuringALoadEndsTheIndicatorBeforeTheDisplay) {
  FieldScreenFiles();
  std::vector<std::string> trace;
  const std::string box = FatalBox(
      [] {
        DisplayInit(640, 480, 16);
        // The child ends through the error exit: its swap is never put back, nor need it be.
        vyktest::ScopedSwap pause(FieldLoadingIndicator.pause, [](LoadingIndicator* indicator, uint32_t) {
          while (indicator->Running() && DisplayHasPrimary()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          plat::Trace("indicator-frame-due display %s", DisplayHasPrimary() ? "up" : "gone");
          return true;
        });
        StartLoadingIndicator();
        FatalError("Broken File");
      },
      &trace);
  EXPECT_EQ(box, Utf8("msgbox 致命的なエラーです。 | Broken File -> ok (default)"));
  EXPECT_LT(vyktest::FindLine(trace, "msgbox ", vyktest::FindLine(trace, "msgbox ") + 1), 0) << "a second box";
  const int due = vyktest::FindLine(trace, "indicator-frame-due ");
  ASSERT_GE(due, 0) << "the indicator was never stopped";
  EXPECT_EQ(trace[due], "indicator-frame-due display up");
  EXPECT_GT(vyktest::FindLine(trace, "display-closed", due), due);
  EXPECT_EQ(trace.back(), "exit 1");
}

// A saved game whose field part holds a bad value is not entered: the broken-save notice, and back to the title.
TEST_F(FieldStateTest, ARestoreWithABadFieldPartShowsTheNoticeAndGoesToTheTitle) {
  EnterBusyMap();
  SetDistinctState();
  Save("good.bin");
  float nan = std::nanf("");
  int32_t nanBits;
  std::memcpy(&nanBits, &nan, 4);
  PatchScene("good.bin", "bad.bin", 52, nanBits);  // a scroll accumulator that is no number
  LeaveField();
  std::string bad = vyktest::ReadFile(Path("bad.bin"));
  writers::SaveSlotContent slot = writers::MinimalSaveSlot("00", 0);
  std::memcpy(slot.blocks[kBlockMapState].data() + 28, "fl00_s01", 8);  // the field map name
  std::memcpy(slot.blocks[kBlockMapState].data() + 56, "00CYRA1F", 8);  // party slot 0
  slot.blocks[kBlockField].clear();
  for (char b : bad) slot.blocks[kBlockField].push_back(UnscrambleByte(static_cast<uint8_t>(b)));
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 2, slot));
  Script("at ms 1500 button left down\nat ms 1600 button left up\n");
  plat::headless::ClearTrace();
  NextJob = kJobNone;
  FieldScene.restoreSlot = 2;
  std::strcpy(MapState.nextFieldMap, "fl00_s01");
  FieldMain();
  EXPECT_EQ(Count("retry-screen " + Utf8(" セーブデータに異常が見られます。 ")), 1u);
  EXPECT_EQ(Count("field-state refused accumulator"), 1u);
  EXPECT_EQ(Count("save-slot 2 restore-broken field"), 1u);
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_STREQ(MapState.destination, "Title");
  EXPECT_STREQ(MapState.nextFieldMap, "");
  EXPECT_EQ(WindowRoot, nullptr);
  LeaveMap();
  EXPECT_EQ(NextJob, kJobTitle);
}

}  // namespace
