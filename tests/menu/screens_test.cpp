// The title's rules (picture conversion, background cycle, arming), the save check of the load screen and the
// insert-disc screen's rescans.
#include "menu/screens.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "base/disc.h"
#include "base/memory.h"
#include "data/mapstate.h"
#include "data/saveslot.h"
#include "field/loop.h"
#include "field/zone.h"
#include "gfx/cursor.h"
#include "gfx/input.h"
#include "menu/savegame.h"
#include "platform/drives.h"
#include "platform/input.h"
#include "tests/support/golden.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/support.h"
#include "tools/writers/archive.h"
#include "tools/writers/picture.h"
#include "tools/writers/save_slot.h"

namespace {

// The check LoadFullScreenPicture makes of the entry's unpacked length: a whole picture, more is not read.
TEST(TitlePicture, TheCheckTakesAWholePictureOrMore) {
  EXPECT_EQ(kPictureFileSize, 921654u);
  EXPECT_FALSE(ValidFullScreenPicture(0));
  EXPECT_FALSE(ValidFullScreenPicture(kPictureFileSize - 1));
  EXPECT_TRUE(ValidFullScreenPicture(kPictureFileSize));
  EXPECT_TRUE(ValidFullScreenPicture(kPictureFileSize + 1));
}

TEST(TitleBackground, OneCycleOfTheRightHalf) {
  // s = 1..18 then 0: picture and first source column of the screen's right half.
  struct Case {
    int s, picture, sourceX;
  } cases[] = {{1, 1, 0},   {2, 1, 320},  {3, 2, 0},    {4, 2, 320},  {5, 3, 0},    {6, 3, 320}, {7, 3, 320},
               {8, 3, 320}, {9, 3, 320},  {10, 3, 320}, {11, 3, 0},   {12, 2, 320}, {13, 2, 0},  {14, 1, 320},
               {15, 1, 0},  {16, 0, 320}, {17, 0, 320}, {18, 0, 320}, {0, 0, 320}};
  for (const Case& c : cases) {
    TitleHalf h = TitleRightHalf(c.s);
    EXPECT_EQ(h.picture, c.picture) << "s " << c.s;
    EXPECT_EQ(h.sourceX, c.sourceX) << "s " << c.s;
  }
}

TEST(TitleBackground, AFrameIsDrawnAgainOnlyWhenWhatItDrawsChanged) {
  // From a title standing at step 6 with the pointer over nothing: each change, and whether the next frame
  // draws anything other than what the back buffer holds.
  struct Case {
    const char* change;
    int s;
    int x, y;  // the pointer, screen pixels (the field is 8 to the left)
    bool shown;
    int shape;
    bool redrawn;
  } cases[] = {
      {"nothing", 6, 40, 40, true, 0, false},
      {"a step with the same right half", 10, 40, 40, true, 0, false},
      {"a step with another right half", 11, 40, 40, true, 0, true},
      {"the pointer one pixel on", 6, 41, 40, true, 0, true},
      {"the pointer over New Game", 6, 161, 280, true, 0, true},
      {"the cursor hidden", 6, 40, 40, false, 0, true},
      {"another cursor shape", 6, 40, 40, true, 1, true},
  };
  const auto inputBefore = InputState;
  const uint8_t shownBefore = MouseCursor.shown;
  const int32_t shapeBefore = MouseCursor.shape;
  const auto frameWith = [](int s, int x, int y, bool shown, int shape, bool saves) {
    InputState.x = x;
    InputState.y = y;
    InputState.fieldX = x - 8;
    InputState.fieldY = y;
    MouseCursor.shown = shown ? 1 : 0;
    MouseCursor.shape = shape;
    return TitleFrameAt(s, saves);
  };
  const TitleFrame standing = frameWith(6, 40, 40, true, 0, true);
  for (const Case& c : cases) {
    EXPECT_EQ(!(frameWith(c.s, c.x, c.y, c.shown, c.shape, true) == standing), c.redrawn) << c.change;
  }
  // Load lights only when a save exists.
  EXPECT_FALSE(frameWith(6, 200, 350, true, 0, false) == frameWith(6, 200, 350, true, 0, true));
  EXPECT_EQ(frameWith(6, 200, 350, true, 0, true).hover, kTitleLoad);
  InputState = inputBefore;
  MouseCursor.shown = shownBefore;
  MouseCursor.shape = shapeBefore;
}

TEST(TitleItems, RectanglesIncludeTheirBoundsAndLoadNeedsASave) {
  EXPECT_EQ(TitleItemAt(153, 275, false), kTitleNewGame);
  EXPECT_EQ(TitleItemAt(358, 303, false), kTitleNewGame);
  EXPECT_EQ(TitleItemAt(359, 303, false), kTitleNone);
  EXPECT_EQ(TitleItemAt(186, 344, true), kTitleLoad);
  EXPECT_EQ(TitleItemAt(350, 371, true), kTitleLoad);
  EXPECT_EQ(TitleItemAt(200, 350, false), kTitleNone);
  EXPECT_EQ(TitleItemAt(283, 414, false), kTitleQuit);
  EXPECT_EQ(TitleItemAt(355, 441, false), kTitleQuit);
  EXPECT_EQ(TitleItemAt(355, 442, false), kTitleNone);
}

TEST(TitleArming, PressAndReleaseTable) {
  struct Step {
    uint32_t left;
    TitleItem under;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    TitleItem result;  // of the last step; every earlier step gives none
  } cases[] = {
      {"New Game pressed and released",
       {{kButtonPressed, kTitleNewGame}, {kButtonReleased, kTitleNewGame}},
       kTitleNewGame},
      {"Quit pressed and released",
       {{kButtonPressed, kTitleQuit}, {kButtonHeld, kTitleQuit}, {kButtonReleased, kTitleQuit}},
       kTitleQuit},
      {"pressed on New Game, released on Quit",
       {{kButtonPressed, kTitleNewGame}, {kButtonReleased, kTitleQuit}},
       kTitleNone},
      {"released outside every item", {{kButtonPressed, kTitleQuit}, {kButtonReleased, kTitleNone}}, kTitleNone},
      {"Load is chosen by the press", {{kButtonPressed, kTitleLoad}}, kTitleLoad},
      {"pressed outside, released on Quit",
       {{kButtonPressed, kTitleNone}, {kButtonReleased, kTitleQuit}},
       kTitleNone},
      {"a release without a press", {{kButtonReleased, kTitleQuit}}, kTitleNone},
      {"a failed choice disarms: the next release does nothing",
       {{kButtonPressed, kTitleNewGame}, {kButtonReleased, kTitleQuit}, {kButtonReleased, kTitleNewGame}},
       kTitleNone},
      {"a second press takes over",
       {{kButtonPressed, kTitleNewGame}, {kButtonPressed, kTitleQuit}, {kButtonReleased, kTitleQuit}},
       kTitleQuit},
  };
  for (const Case& c : cases) {
    TitleArming arming;
    TitleItem last = kTitleNone;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      last = TitleButtonStep(&arming, c.steps[i].left, c.steps[i].under);
      if (i + 1 < c.steps.size()) {
        EXPECT_EQ(last, kTitleNone) << c.name << " step " << i;
      }
    }
    EXPECT_EQ(last, c.result) << c.name;
  }
}

TEST(InsertDisc, RescanRuleTable) {
  struct Case {
    bool key;
    uint8_t before, now;
    bool due;
  } cases[] = {{false, 1, 1, false}, {false, 0, 0, false}, {false, 0, 1, true},
               {false, 1, 0, false}, {true, 1, 1, true},   {true, 0, 0, true}};
  for (const Case& c : cases) {
    uint8_t before = c.before;
    EXPECT_EQ(DiscRescanDue(c.key, c.now, &before), c.due) << c.key << c.before << c.now;
    EXPECT_EQ(before, c.now);
  }
}

// The program folder with data archive 0 and a CD-ROM drive q: whose folder holds no marker.
class ScreenTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    AllocWorkBlock();
    disc_ = vyktest::MakeTempDir("disc");
    plat::ClearDrives();
    plat::SetDrive('q', disc_, plat::kDriveCdrom);
    InitDriveTable(&Drives);
    writers::WriteArchive(folder_, 0, {{"disk1._bm", writers::PlainPictureFile(0x204080)}});
    FieldScene.Reset();
  }
  void TearDown() override {
    plat::ClearDrives();
    HeadlessTest::TearDown();
  }
  void Slot(int n, const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "save/Vykran%02d.sav", n);
    vyktest::WriteFile(Path(name), bytes);
  }
  std::string disc_;
};

TEST_F(ScreenTest, OnlyTheBackupSlotCountsAsNoSave) {
  EXPECT_EQ(AnySaveExists(), 0);
  Slot(11, "xx");
  EXPECT_EQ(AnySaveExists(), 0);
  Slot(10, "xx");
  EXPECT_EQ(AnySaveExists(), 1);
}

// A slot that is there but cannot be read still offers Load: the load screen shows it, and choosing it brings
// the damaged-slot notice instead of leaving the player without a word.
TEST_F(ScreenTest, AnUnreadableSlotStillOffersLoad) {
  vyktest::MakeDirs(Path("save"));
  ASSERT_EQ(symlink(Path("save/gone.sav").c_str(), Path("save/Vykran05.sav").c_str()), 0);
  EXPECT_EQ(AnySaveExists(), 1);
}

TEST_F(ScreenTest, ARefusedSlotIsNotLeftToRestore) {
  Slot(3, "");  // an empty file is refused
  std::strcpy(MapState.destination, "00");
  Script("at ms 1500 button left down\nat ms 1600 button left up\n");
  LoadSaveSlot(3003, 0, 0, 0);
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  EXPECT_STREQ(MapState.destination, "00");
  EXPECT_EQ(Lines("retry-screen " + Utf8(" セーブデータに異常が見られます。 ")).size(), 1u);
  int x = 0, y = 0;
  plat::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 112);
}

TEST_F(ScreenTest, APassedSlotBecomesTheDestinationAndIsArmed) {
  ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, 4, writers::MinimalSaveSlot("05", 0)));
  // After a refused slot, a good one: only the good one is armed.
  Slot(3, "xx");
  Script("at ms 1500 button left down\nat ms 1600 button left up\n");
  LoadSaveSlot(3003, 0, 0, 0);
  EXPECT_EQ(FieldScene.restoreSlot, 0);
  SetNextJob(kJobTitle);
  LoadSaveSlot(3004, 0, 0, 0);
  EXPECT_EQ(FieldScene.restoreSlot, 4);
  EXPECT_STREQ(MapState.destination, "05");
  EXPECT_EQ(NextJob, kJobField);
}

TEST_F(ScreenTest, OtherIdsDoNothing) {
  for (int32_t id : {3000, 3012, 5, -1}) LoadSaveSlot(id, 0, 0, 0);
  EXPECT_TRUE(Lines("load-slot").empty());
  EXPECT_EQ(FieldScene.restoreSlot, 0);
}

TEST_F(ScreenTest, InsertDiscRescansOnlyOnAKeyOrAnArrival) {
  struct Case {
    const char* name;
    const char* trigger;  // at ms 5000, after the disc came in unannounced at 2000
  } cases[] = {
      {"a key", "key SPACE down"}, {"a mouse button", "button right down"}, {"a media arrival", "device arrival"}};
  for (const Case& c : cases) {
    plat::headless::ClearTrace();
    // The disc is in the drive but cannot be seen until 2000; it is found only at the next rescan.
    plat::headless::InjectFault("open:vyk_win.cd1");
    vyktest::WriteFile(disc_ + "/vyk_win.cd1", "");
    Script(std::string("at ms ") + std::to_string(plat::Millis() + 500) + " device removal\nat ms " +
           std::to_string(plat::Millis() + 1000) + " clear-fault open:vyk_win.cd1\nat ms " +
           std::to_string(plat::Millis() + 4000) + " " + c.trigger + "\n");
    uint32_t start = plat::Millis();
    DiscRequest(0);
    EXPECT_GE(plat::Millis() - start, 4000u) << c.name;
    EXPECT_EQ(FoundDiscDrive, 'q' - 'a') << c.name;
    EXPECT_EQ(RequestedDiscClass, 0);
    std::vector<std::string> rescans = Lines("insert-disc rescan");
    ASSERT_EQ(rescans.size(), 1u) << c.name;
    EXPECT_EQ(rescans[0], "insert-disc rescan found");
    Apply("key SPACE up");
    Apply("button right up");
    std::remove((disc_ + "/vyk_win.cd1").c_str());
  }
}

TEST_F(ScreenTest, AnyDiscAsksForNothing) {
  DiscRequest(-1);
  EXPECT_EQ(FoundDiscDrive, -1);
  EXPECT_EQ(RequestedDiscClass, -1);
  EXPECT_TRUE(Lines("insert-disc").empty());
}

TEST_F(ScreenTest, EndingAndGameOverWaitForAKeyThenGoToTheTitle) {
  writers::WriteArchive(
      folder_, 0,
      {{"ending._bm", writers::PlainPictureFile(0x806030)}, {"gover._bm", writers::PlainPictureFile(0x400000)}});
  struct Case {
    const char* name;
    void (*job)();
    const char* key;
  } cases[] = {{"ending", EndingJob, "RETURN"}, {"game-over", GameOverJob, "ESCAPE"}};
  for (const Case& c : cases) {
    plat::headless::ClearTrace();
    SetNextJob(kJobNone);
    uint32_t start = plat::Millis();
    // A key held from the start does nothing until the fade-in is over.
    Apply(std::string("key ") + c.key + " down");
    Script("at ms " + std::to_string(start + 100) + " key " + c.key + " up\nat ms " +
           std::to_string(start + 3000) + " key " + c.key + " down\n");
    uint32_t presentsBefore = plat::headless::Presents();
    c.job();
    EXPECT_GE(plat::Millis() - start, 3000u) << c.name;
    EXPECT_EQ(NextJob, kJobTitle) << c.name;
    EXPECT_EQ(Lines(c.name).size(), 1u);
    // 32 frames of fade-in, the wait, 31 presented frames of fade-out.
    EXPECT_GT(plat::headless::Presents() - presentsBefore, 63u) << c.name;
    Apply(std::string("key ") + c.key + " up");
  }
}

// The fades of the ending and the game over, seen on the display of a red picture (5-bit 31, 0, 0): the ending
// comes in from white (levels 31 down to 0: green and blue 31 down to 0), the game over in from black (red 0 up
// to 31); after the key both go out to black one level a frame (red 30, 29, ...). The display is snapped every
// 8 ms, twice a frame, and each run of equal snaps counted once; each level lasts one frame.
TEST_F(ScreenTest, TheEndingFadesInFromWhiteTheGameOverFromBlackAndBothOutToBlack) {
  writers::WriteArchive(
      folder_, 0,
      {{"ending._bm", writers::PlainPictureFile(0xFF0000)}, {"gover._bm", writers::PlainPictureFile(0xFF0000)}});
  const std::string shots = vyktest::MakeTempDir("fades");
  struct Case {
    const char* name;
    void (*job)();
    bool fromWhite;
  } cases[] = {{"ending", EndingJob, true}, {"game-over", GameOverJob, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetNextJob(kJobNone);
    const uint32_t start = plat::Millis();
    std::string script;
    std::vector<std::string> names;
    const auto snapAt = [&](uint32_t ms) {
      names.push_back(shots + "/" + c.name + std::to_string(names.size()) + ".png");
      script += "at ms " + std::to_string(start + ms) + " snap " + names.back() + "\n";
    };
    for (uint32_t t = 1; t < 620; t += 8) snapAt(t);
    script += "at ms " + std::to_string(start + 700) + " key RETURN down\n";
    for (uint32_t t = 701; t < 701 + 16 * 29; t += 8) snapAt(t);
    script += "at ms " + std::to_string(start + 750) + " key RETURN up\n";
    Script(script);
    c.job();
    ASSERT_EQ(NextJob, kJobTitle);
    std::vector<std::string> seen;
    std::vector<int> snaps;  // how many snaps saw each value of seen
    for (const std::string& n : names) {
      plat::Picture shot;
      if (!plat::ReadPng(n, &shot)) {
        ADD_FAILURE() << n;
        break;
      }
      const std::string v = vyktest::Channels5(shot, 320, 240);
      if (seen.empty() || seen.back() != v) {
        seen.push_back(v);
        snaps.push_back(0);
      }
      ++snaps.back();
    }
    std::vector<std::string> expected;
    for (int k = 0; k < 32; ++k) {
      const int level = 31 - k;  // the fade-in's level in its k-th frame
      expected.push_back(c.fromWhite ? "31," + std::to_string(level) + "," + std::to_string(level)
                                     : std::to_string(31 - level) + ",0,0");
    }
    for (int k = 1; k < 29; ++k) expected.push_back(std::to_string(31 - k) + ",0,0");
    EXPECT_EQ(seen, expected);
    // One frame a level: every fade-in level but the last (the picture, held through the wait) is seen as
    // often as the first.
    ASSERT_GE(snaps.size(), 32u);
    for (size_t k = 1; k < 31; ++k) EXPECT_EQ(snaps[k], snaps[0]) << k;
  }
}

TEST_F(ScreenTest, AShortPictureIsTheFatalErrorNamingIt) {
  std::vector<uint8_t> file = writers::PlainPictureFile(0);
  file.resize(file.size() - 1);
  writers::WriteArchive(folder_, 0, {{"cut._bm", file}});
  std::vector<uint16_t> pixels(640 * 480);
  EXPECT_EXIT(
      {
        plat::headless::EchoTrace(true);
        LoadFullScreenPicture("cut._bm", pixels.data());
      },
      ::testing::ExitedWithCode(1), "cut._bm is not a whole picture");
}

}  // namespace
