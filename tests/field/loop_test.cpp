// The field loop: the order of a frame's steps, the frame wait, the held-back presents, the loading
// indicator (when it starts, its frames, its stop), map entry and the change to the next map, and the field part
// of a saved game.
#include "field/loop.h"

#include <gtest/gtest.h>

#include "tests/field/loop_fixture.h"

namespace {

using namespace vyktest::loop;

// ---- a frame ----

// The steps of a frame in their order; a paused field runs its windows but no events, camera or actors; the
// player's step only while active; a save asked for is written after the actors and before the picture; each
// way out leaves at its own place in the frame.
TEST_F(LoopTest, AFrameRunsItsStepsInOrder) {
  const std::string full =
      "poll time events camera mouse update player people walkers moves minimised draw wait keys";
  struct Case {
    const char* what;
    int32_t paused, active, save, restore;
    bool playerLeaves;
    std::string expected;
  } cases[] = {
      {"running", 0, 1, 0, 0, false, full + " poll time events"},
      {"paused", 1, 1, 0, 0, false, "poll time mouse update minimised draw wait keys poll time"},
      {"player inactive", 0, 0, 0, 0, false,
       "poll time events camera mouse update people walkers moves minimised draw wait keys poll time events"},
      {"save asked for", 0, 1, 4, 0, false,
       "poll time events camera mouse update player people walkers moves save 4 minimised draw wait keys "
       "poll time events"},
      {"the player leaves", 0, 1, 0, 0, true, "poll time events camera mouse update player"},
      {"a saved game chosen", 0, 1, 0, 3, false, "poll time events camera mouse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    g_frame = 0;
    g_playerLeaves = c.playerLeaves;
    FieldScene.controlMode = 1;
    FieldScene.paused = c.paused;
    FieldScene.playerActive = c.active;
    FieldScene.saveRequestSlot = c.save;
    FieldScene.restoreSlot = c.restore;
    EventRunner.inputLock = 5;
    frame_.Set(Recorders());
    RunFieldFrames();
    EXPECT_EQ(Joined(g_calls), c.expected);
    EXPECT_EQ(EventRunner.inputLock, 5 - g_frame) << "one off the input lock each frame";
    EXPECT_EQ(FieldScene.saveRequestSlot, 0);
  }
  FieldScene.restoreSlot = 0;
  // The mouse lands on the saved slot's row of the save window.
  int x = 0, y = 0;
  plat::GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 192);
  EXPECT_EQ(y, 4 * 22 + 148);
}

// The frame is paced from the end of the previous wait: a frame that took longer than the period is not waited
// for, and the next is measured from its end, not from when it was due. A wait sets the vertical-blank flag.
TEST_F(LoopTest, FramesArePacedFromTheEndOfTheWait) {
  struct Case {
    uint32_t work;  // ms the frame took before its wait
    uint32_t waited;
    uint8_t vblank;
  } cases[] = {{50, 0, 0}, {0, 33, 1}, {33, 0, 0}, {32, 1, 1}, {10, 23, 1}};
  LastFrameTime = plat::Millis();
  for (const Case& c : cases) {
    const uint32_t start = plat::Millis();
    plat::headless::AdvanceClock(c.work);
    const uint32_t end = FieldWaitFrame();
    EXPECT_EQ(end, plat::Millis());
    EXPECT_EQ(end - start, c.work + c.waited) << "a frame of " << c.work << " ms";
    EXPECT_EQ(LastFrameTime, end);
    EXPECT_EQ(WaitForVblank, c.vblank) << "a frame of " << c.work << " ms";
  }
}

// FieldScene.presentSkipCount 3: three frames are drawn but not shown; the fourth is.
TEST_F(LoopTest, HeldBackFramesAreDrawnButNotPresented) {
  FillSurface(PrimarySurface, 0);
  FieldScene.presentSkipCount = 3;
  const uint32_t before = plat::headless::Presents();
  for (int frame = 1; frame <= 4; ++frame) {
    FillSurface(BackBuffer, static_cast<uint16_t>(0x0800 * frame));
    const uint32_t filled = plat::headless::Presents();
    DrawField();
    plat::Picture shown = Screen();
    if (frame <= 3) {
      EXPECT_EQ(plat::headless::Presents(), filled) << "frame " << frame;
      EXPECT_TRUE(AllBlack(shown)) << "frame " << frame;
      EXPECT_EQ(FieldScene.presentSkipCount, 3 - frame);
    } else {
      EXPECT_EQ(plat::headless::Presents(), filled + 1);
      EXPECT_EQ(At(shown, 320, 240)[0], (4 << 3) | (4 >> 2)) << "the fourth frame's red";
    }
  }
  EXPECT_GT(plat::headless::Presents(), before);
}

// ---- the loading indicator ----

// Whether a map entry starts the indicator, by the fade the previous map left and the zone.
TEST_F(LoopTest, TheIndicatorStartsOnAFirstEntryOrFromABlackScreen) {
  TwoMapZone();
  struct Case {
    int32_t kind, level, zone;
    bool shown;
  } cases[] = {{0, 0, 0, true},  {0, 0, 1, false}, {1, 27, 0, false}, {1, 28, 0, true},
               {1, 31, 1, true}, {1, 32, 0, true}, {2, 31, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadingIndicatorWanted(c.kind, c.level, c.zone), c.shown) << c.kind << " " << c.level;
    plat::headless::ClearTrace();
    FieldScene.fade = {c.kind, c.level};
    ZoneNumber = c.zone;
    std::strcpy(MapState.nextFieldMap, "fl00_s01");
    ASSERT_TRUE(EnterField());
    EXPECT_EQ(Count("archive-load 0 loading._sp"), c.shown ? 1u : 0u) << c.kind << " " << c.level;
    EXPECT_FALSE(FieldLoadingIndicator.Running());
    LeaveField();
  }
}

// The thread's frames: a period first, then frames 0 to 9 and round again, each 160 ms after the last, drawn at
// (416, 400) and presented.
TEST_F(LoopTest, TheIndicatorShowsItsTenFramesEvery160Ms) {
  FieldScreenFiles();
  struct Seen {
    uint32_t at;
    int frame;
  };
  static std::vector<Seen> seen;
  static std::atomic<bool> done;
  seen.clear();
  done = false;
  pause_.Set([](LoadingIndicator*, uint32_t ms) {
    plat::Picture p;
    plat::headless::CaptureScreen(&p);
    seen.push_back({plat::Millis(), LoadingFrameOf(p.rgba[(400u * 640 + 420) * 4])});
    if (seen.size() == 13) {
      done = true;
      return false;
    }
    plat::headless::AdvanceClock(ms);
    return true;
  });
  FillSurface(PrimarySurface, 0);
  StartLoadingIndicator();
  for (int i = 0; i < 5000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(done);
  StopLoadingIndicator();
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(seen[0].frame, -1) << "nothing is drawn before the first period";
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].frame, static_cast<int>((i - 1) % 10)) << "pause " << i;
    EXPECT_EQ(seen[i].at - seen[i - 1].at, 160u) << "pause " << i;
  }
}

// The stop waits for a frame the thread is drawing before it frees the sprites and blanks the screen: once it
// returns, the slot is free, the screen is black and nothing is presented any more. Here the thread is held at
// the start of a frame (the test holds the display) when the stop comes.
TEST_F(LoopTest, TheIndicatorStopsCleanly) {
  FieldScreenFiles();
  static std::atomic<int> pauses;
  pauses = 0;
  pause_.Set([](LoadingIndicator* indicator, uint32_t) {
    ++pauses;
    return indicator->Running();
  });
  FillSurface(PrimarySurface, 0);
  std::thread stopper;
  int32_t slot = -1;
  {
    DisplayHold hold;
    StartLoadingIndicator();
    slot = FieldLoadingIndicator.Slot();
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 5000 && pauses < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(pauses, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread waits for the display
    stopper = std::thread([] { StopLoadingIndicator(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(SpriteSlot.count[slot], 0) << "the sprites were freed while a frame was being drawn";
  }
  stopper.join();
  EXPECT_EQ(pauses, 2) << "the frame was finished, then the thread ended";
  EXPECT_FALSE(FieldLoadingIndicator.Running());
  EXPECT_EQ(FieldLoadingIndicator.Slot(), -1);
  EXPECT_EQ(SpriteSlot.count[slot], 0);
  const uint32_t stopped = plat::headless::Presents();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(plat::headless::Presents(), stopped);
  EXPECT_TRUE(AllBlack(Screen())) << "the frame drawn before the stop does not outlive it";
}

// A back buffer that cannot be locked leaves the indicator's frame out (it is still presented): no box.
TEST_F(LoopTest, AnIndicatorFrameThatCannotBeLockedIsLeftOut) {
  FieldScreenFiles();
  std::string folder = folder_;
  std::vector<std::string> trace = vyktest::TraceOfExit([&] {
    plat::StartupWith(plat::BackendKind::Headless);
    ProgramFolder = folder;
    plat::SetCurrentDirectory(folder);
    DisplayInit(640, 480, 16);
    static std::atomic<int> pauses;
    pauses = 0;
    pause_.Set([](LoadingIndicator*, uint32_t) { return ++pauses <= 3; });
    ASSERT_TRUE(plat::headless::InjectFault("display-lock"));
    const uint32_t before = plat::headless::Presents();
    StartLoadingIndicator();
    for (int i = 0; i < 5000 && pauses <= 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StopLoadingIndicator();
    plat::Trace("indicator presents %u", plat::headless::Presents() - before);
    QuitProgram();
  });
  EXPECT_LT(vyktest::FindLine(trace, "msgbox "), 0) << trace[std::max(vyktest::FindLine(trace, "msgbox "), 0)];
  // Three frames left out but presented, and the stop's black screen.
  EXPECT_GE(vyktest::FindLine(trace, "indicator presents 4"), 0);
  EXPECT_EQ(trace.back(), "exit 0");
}

// ---- entering, running and leaving maps ----

// A zone of two maps: the first names the next and ends; the second is entered (from the black screen the
// first left, so with the indicator), shows its own ground, and leaves the zone for the title. Nothing of
// either map is left behind.
TEST_F(LoopTest, AMapEndsAndTheNextMapOfTheZoneRuns) {
  TwoMapZone();
  static plat::Picture second;
  static std::string mapAtDraw;
  frame_->pollInput = [] {
    PollInput();
    ++g_frame;
    if (std::strcmp(MapState.fieldMap, "fl00_s01") == 0) {
      std::strcpy(MapState.nextFieldMap, "fl00_s02");
      FieldScene.controlMode = 2;
    } else if (g_frame > 2) {
      std::strcpy(MapState.destination, "Title");
      FieldScene.controlMode = 2;
    } else {
      FieldScene.fade = {};  // what the second map's start event would do
    }
  };
  frame_->drawField = [] {
    DrawField();
    plat::headless::CaptureScreen(&second);
    mapAtDraw = MapState.fieldMap;
  };
  std::strcpy(MapState.destination, "00");
  NextJob = kJobNone;
  FieldJob();
  EXPECT_EQ(NextJob, kJobTitle);
  EXPECT_STREQ(MapState.fieldMap, "fl00_s02");
  std::vector<std::string> loads = Lines("map-load ");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].rfind("map-load FL00_S01._AC", 0), 0u);
  EXPECT_EQ(loads[1].rfind("map-load FL00_S02._AC", 0), 0u);
  EXPECT_EQ(Count("archive-load 0 loading._sp"), 2u);
  EXPECT_EQ(mapAtDraw, "fl00_s02");
  ASSERT_EQ(second.width, 640);
  const uint8_t* ground = At(second, 100, 100);
  EXPECT_EQ(ground[0], 0);
  EXPECT_EQ(ground[1], 0);
  EXPECT_EQ(ground[2] >> 3, 24) << "the second map's blue ground";
  EXPECT_EQ(WindowRoot, nullptr);
  EXPECT_EQ(FieldMap.mapLoaded, 0);
  for (int s = 0; s < kSpriteSlots; ++s) EXPECT_EQ(SpriteSlot.count[s], 0) << "slot " << s;
  EXPECT_EQ(FieldScene.fade.kind, 1);
  EXPECT_EQ(FieldScene.fade.level, 31);
  EXPECT_TRUE(IsCellVisited(12));
}

// ---- the field part of a saved game ----

// Saved and loaded into the same map, the field part comes back byte for byte: people, walkers, objects, the
// terrain with its run-time bits, and every scene word.
TEST_F(FieldStateTest, TheFieldPartRoundTripsByteForByte) {
  EnterBusyMap();
  SetDistinctState();
  const std::string first = Save("field1.bin");
  EXPECT_EQ(first.size(), FieldStateBytes(2, 2, 3, 140));
  EXPECT_EQ(first.size(), 2 * 348u + 2 * 320u + 3 * 24u + 140u + 22 * 4u + 10u);

  // Everything else, then the load.
  for (int32_t i = 0; i < MapContents.objectCount; ++i) MapContents.objects[i]->tileX = 0;
  std::memset(FieldMap.terrain, 0, 140);
  FieldScene.controlMode = 0;
  FieldScene.fade = {};
  FieldScene.parallax = {1, 1, 0, 0, 0.0f, 0.0f};
  FieldScene.musicTrack = -1;
  std::memset(MapContents.ambientSound, 0, sizeof MapContents.ambientSound);
  MapContents.musicLevel = 31;
  FieldBackdrop.scrollX = 0;
  ASSERT_TRUE(Load("field1.bin"));
  EXPECT_EQ(Save("field2.bin"), first);
  EXPECT_EQ(MapContents.objects[2]->tileX, 7);
  EXPECT_EQ(FieldMap.terrain[139], static_cast<uint8_t>(139 * 37));
  EXPECT_EQ(FieldScene.fade.kind, 2);
  EXPECT_EQ(FieldScene.parallax.accumulatorY, -0.5f);
  EXPECT_STREQ(MapContents.ambientSound, "Z101");
  EXPECT_EQ(FieldBackdrop.scrollY, -32);
  LeaveField();
}

// The loader takes back every value the game may write: the fade level below 0 that a map entry's fade leaves,
// a parallax divisor of 0 (the backdrop held still), any control mode, camera bounds and flags, any volume
// level. Only what the field cannot use is refused (the scene stays as it was): a scroll accumulator that is no
// finite number, a music track outside -1..255; each limit holds at its edge.
TEST_F(FieldStateTest, TheLoaderTakesWhatTheGameWritesAndRefusesOnlyWhatItCannotUse) {
  EnterBusyMap();
  SetDistinctState();
  Save("good.bin");
  float nan = std::nanf(""), inf = HUGE_VALF;
  int32_t nanBits, infBits;
  std::memcpy(&nanBits, &nan, 4);
  std::memcpy(&infBits, &inf, 4);
  struct Case {
    const char* what;
    uint32_t offset;
    int32_t value;
    bool taken;
  } cases[] = {
      {"control mode 3", 0, 3, true},
      {"fade kind 3", 4, 3, true},
      {"fade level -4, after a map entry", 8, -4, true},
      {"fade level 35, after an edge exit", 8, 35, true},
      {"camera left -1", 12, -1, true},
      {"camera right past the map", 20, 14 * 48 + 1, true},
      {"camera right left of left", 20, 47, true},
      {"player active 2", 28, 2, true},
      {"paused 2", 32, 2, true},
      {"divisor x 0", 36, 0, true},
      {"divisor y -1", 40, -1, true},
      {"accumulator x NaN", 52, nanBits, false},
      {"accumulator y infinite", 56, infBits, false},
      {"music track 255", 60, 255, true},
      {"music track 256", 60, 256, false},
      {"music track -1", 60, -1, true},
      {"music track -2", 60, -2, false},
      {"music level 32", 74, 32, true},
      {"sound level -1", 78, -1, true},
  };
  for (const Case& c : cases) {
    PatchScene("good.bin", "bad.bin", c.offset, c.value);
    FieldScene.controlMode = 9;  // not a saved value: a refused load leaves it
    EXPECT_EQ(Load("bad.bin"), c.taken) << c.what;
    EXPECT_EQ(FieldScene.controlMode != 9, c.taken) << c.what;
    // What was taken is saved again as it was read.
    if (c.taken) {
      EXPECT_EQ(Save("again.bin"), vyktest::ReadFile(Path("bad.bin"))) << c.what;
    }
  }
  // An object saved off the map (an effect placed there by a script) comes back where it was.
  std::string bytes = vyktest::ReadFile(Path("good.bin"));
  const size_t object0 = 2 * 348 + 2 * 320;
  bytes[object0] = static_cast<char>(ScrambleByte(14));  // tile x = the map's width
  vyktest::WriteFile(Path("bad.bin"), bytes);
  EXPECT_TRUE(Load("bad.bin"));
  EXPECT_EQ(MapContents.objects[0]->tileX, 14);
  LeaveField();
}

// An ambient sound name that is no plain file name ending inside its 10 bytes is not kept (it would name
// another file to open); the others are, whatever their letters, as the event command that set them took them.
TEST_F(FieldStateTest, OnlyAPlainAmbientNameIsKept) {
  EnterBusyMap();
  SetDistinctState();
  struct Case {
    const char name[10];
    bool kept;
  } cases[] = {{"Z101", true},        {"", true},     {"abcdefghi", true}, {"..", false},
               {"..\\bgm\\x", false}, {"a/b", false}, {"c:x", false},      {"a.b", true},
               {"\x93\xFA", true},    {"a..b", true}, {"\x95\x5C", true},  {".", false}};
  for (const Case& c : cases) {
    std::memcpy(MapContents.ambientSound, c.name, 10);
    Save("ambient.bin");
    std::memset(MapContents.ambientSound, 'x', sizeof MapContents.ambientSound);
    ASSERT_TRUE(Load("ambient.bin")) << c.name;
    EXPECT_EQ(std::memcmp(MapContents.ambientSound, c.kept ? c.name : "", c.kept ? 10 : 1), 0) << c.name;
  }
  // Ten bytes without a NUL.
  std::memcpy(MapContents.ambientSound, "abcdefghij", 10);
  Save("ambient.bin");
  ASSERT_TRUE(Load("ambient.bin"));
  EXPECT_STREQ(MapContents.ambientSound, "");
  LeaveField();
}

}  // namespace
