// The music, volume and sound-effect commands through the streamer, the mixer and the effect voices: what
// plays, how long a fade or ramp takes, the levels the output gain goes through, and the names refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "event/commands.h"
#include "event/events.h"
#include "event/party.h"
#include "field/loop.h"
#include "field/map.h"
#include "sound/mixer.h"
#include "tests/sound/fixture.h"
#include "tools/writers/event_block.h"

namespace {

using writers::EventBlockWriter;

class SoundCommandTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_TRUE(SelectMusicDriver(0));
    ClearEventTable();
    ResetEventOpcodes();
    GameMixer = VolumeMixer{};
    SetVolumeBase(65535);
    Reset(31, 1);
  }
  void TearDown() override {
    ClearEventTable();
    SoundTest::TearDown();
  }
  // The volume words as a map entry leaves them, with the current level and the map-music byte 2 given.
  static void Reset(int32_t current, uint8_t byte2) {
    StoredVolumeLevel = -1;
    MapContents.musicLevel = current;
    MapContents.soundLevel = 31;
    std::memset(MapContents.ambientSound, 0, sizeof MapContents.ambientSound);
    MapMusicBytes[0] = 1;
    MapMusicBytes[1] = byte2;
    SetVolumeLevel(static_cast<uint32_t>(current));
  }
  // An auto-start event of the one command.
  static void Command(const EventBlockWriter& w) {
    ClearEventTable();
    std::vector<uint8_t> bytes = w.Bytes();
    LoadEventBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), "TEST._AC");
  }
  static void Numbers(int32_t opcode, int32_t p1) {
    Command(EventBlockWriter().Event(1, 1).Cond(1).CmdN(opcode, {p1}));
  }
  static void Named(int32_t opcode, const std::string& name) {
    Command(EventBlockWriter().Event(1, 1).Cond(1).CmdS(opcode, name));
  }
  // Frames until the command has freed its slot (at most limit); the level the output gain stood at after
  // each frame.
  static std::vector<int32_t> RampLevels(int limit = 64) {
    std::vector<int32_t> levels;
    for (int i = 0; i < limit; ++i) {
      RunEvents();
      uint32_t gain = 0;
      plat::GetMasterGain(&gain);
      levels.push_back(static_cast<int32_t>((gain * 32 + 65534) / 65535));  // gain = 65535 x level / 32
      if (CommandSlotTable.occupied == 0) break;
    }
    return levels;
  }
  static uint32_t Gain() {
    uint32_t g = 0;
    plat::GetMasterGain(&g);
    return g;
  }
  BgmStreamer::Status St() { return MusicStreamer.GetStatus(); }
  int TicksUntilStopped(int limit) {
    for (int n = 1; n <= limit; ++n) {
      plat::Sleep(100);
      if (St().state == 0) return n;
    }
    return -1;
  }
};

// BGM starts a track (at once from silence, with a 1-second fade from another) and makes it the map's;
// BGMSTOP stops it; a track number outside 0..255 changes nothing.
TEST_F(SoundCommandTest, BgmAndBgmStop) {
  Track(3, writers::OffsetSamples(88200));
  Track(4, writers::OffsetSamples(88200));
  Numbers(551, 3);
  RunEvents();
  EXPECT_EQ(CurrentBgmTrack, 3);
  EXPECT_EQ(St().state, 1);
  EXPECT_EQ(FieldScene.musicTrack, 3);
  EXPECT_EQ(MapMusicBytes[0], 0);
  EXPECT_EQ(CommandSlotTable.occupied, 0);
  Numbers(551, 4);
  RunEvents();
  EXPECT_TRUE(St().fading);
  EXPECT_EQ(St().fadeStep, -400);  // ten ticks of 100 ms
  plat::Sleep(900);
  EXPECT_EQ(CurrentBgmTrack, 3);
  plat::Sleep(100);
  EXPECT_EQ(CurrentBgmTrack, 4);
  EXPECT_EQ(FieldScene.musicTrack, 4);
  for (int32_t bad : {256, -1}) {
    Numbers(551, bad);
    RunEvents();
    EXPECT_EQ(FieldScene.musicTrack, 4) << bad;
    EXPECT_FALSE(St().fading) << bad;
  }
  Numbers(552, 0);
  RunEvents();
  EXPECT_EQ(St().state, 0);
}

// BGMFADE fades to silence over (31 / p1) x 100 ms, p1 0 (and below) as 1: the streamer's step per 100 ms tick
// is -4000 hundredths of a decibel over that time, and the track stops in the tick after the floor.
TEST_F(SoundCommandTest, BgmFadeTakesItsTime) {
  Track(1, writers::OffsetSamples(88200 * 4));
  const struct {
    int32_t p1;
    int32_t step;  // 3,100 ms, 1,500 ms, 100 ms, 0 ms
    int ticks;
  } cases[] = {{0, -129, 32}, {-3, -129, 32}, {1, -129, 32}, {2, -266, 16}, {31, -4000, 1}, {40, -4000, 1}};
  for (const auto& c : cases) {
    MusicStreamer.Stop();
    PlayBgm(1);
    Numbers(555, c.p1);
    RunEvents();
    EXPECT_TRUE(St().fading) << c.p1;
    EXPECT_EQ(St().fadeStep, c.step) << c.p1;
    EXPECT_EQ(TicksUntilStopped(40), c.ticks) << c.p1;
    EXPECT_EQ(CurrentBgmTrack, 255) << c.p1;
  }
}

// Entering a map with MAPIN or MAPINWALK whose music was not started fades the track playing to silence over
// 1,000 ms: ten ticks of 100 ms, -400 hundredths of a decibel each; the map-music byte is cleared.
TEST_F(SoundCommandTest, AMapEntryFadesTheOldMusicOutOverOneSecond) {
  Track(1, writers::OffsetSamples(88200 * 4));
  const struct {
    const char* what;
    int32_t opcode;
  } cases[] = {{"MAPIN", 7}, {"MAPINWALK", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MusicStreamer.Stop();
    PlayBgm(1);
    Reset(31, 0);
    Command(EventBlockWriter().Event(1, 1).Cond(1).CmdN(c.opcode, {0, 0, 0, 0}));
    RunEvents();
    EXPECT_EQ(MapMusicBytes[0], 0);
    EXPECT_TRUE(St().fading);
    EXPECT_EQ(St().fadeStep, -400);
    EXPECT_EQ(TicksUntilStopped(40), 10);
    EXPECT_EQ(CurrentBgmTrack, 255);
  }
}

// The ramps, as the output gain shows them frame by frame.
TEST_F(SoundCommandTest, VolumeRampsFrameByFrame) {
  const struct {
    const char* name;
    int32_t opcode, p1, current;
    uint8_t byte2;
    std::vector<int32_t> levels;
  } cases[] = {
      {"VOLDOWN 8", 560, 8, 31, 0, {23, 15, 7, 0}},
      {"VOLDOWN 32 ends at once", 560, 32, 31, 0, {0}},
      {"VOLDOWN 31 goes down to 0 over two frames", 560, 31, 31, 0, {0, 0}},
      {"VOLSTEP 28 from 31", 553, 28, 31, 0, {30, 29, 28, 28}},
      {"VOLSTEP to the level it is at", 553, 20, 20, 0, {20}},
      {"VOLSTEP up past 31 stops at 31", 553, 40, 29, 0, {30, 31, 31}},
      {"VOLSTEP below 0 stops at 0", 553, -5, 2, 0, {1, 0, 0}},
      // The map's volume not applied yet and no level stored: the climb starts from 31, not from silence.
      {"VOLSTEP with no stored level", 553, 28, 5, 1, {30, 29, 28, 28}},
  };
  for (const auto& c : cases) {
    Reset(c.current, c.byte2);
    Numbers(c.opcode, c.p1);
    EXPECT_EQ(RampLevels(), c.levels) << c.name;
    EXPECT_EQ(CommandSlotTable.occupied, 0) << c.name;
    EXPECT_EQ(MapMusicBytes[1], c.opcode == 553 ? 0 : c.byte2) << c.name;
  }
  // VOLSTEP keeps the level it reached as the current and the stored level; the next map-volume start takes it.
  Reset(31, 0);
  Numbers(553, 29);
  RampLevels();
  EXPECT_EQ(MapContents.musicLevel, 29);
  EXPECT_EQ(StoredVolumeLevel, 29);
  MapMusicBytes[1] = 1;
  MapContents.musicLevel = 31;
  Numbers(553, 27);
  EXPECT_EQ(RampLevels(), (std::vector<int32_t>{28, 27, 27}));
  // VOLDOWN of 0 or less steps by 1: 32 frames down to 0, as VOLWAIT counts 32 frames.
  Reset(31, 0);
  Numbers(560, 0);
  EXPECT_EQ(RampLevels().size(), 32u);
}

// VOLWAIT waits 32 / p1 frames, rounded up (p1 of 0 or less counts as 1); VOLSET sets a level within 0..31.
TEST_F(SoundCommandTest, VolumeWaitAndSet) {
  const struct {
    int32_t p1;
    size_t frames;
  } waits[] = {{8, 4}, {5, 7}, {32, 1}, {33, 1}, {31, 2}, {0, 32}, {-4, 32}};
  for (const auto& w : waits) {
    Reset(31, 0);
    Numbers(554, w.p1);
    EXPECT_EQ(RampLevels().size(), w.frames) << w.p1;
    EXPECT_EQ(Gain(), 63487u) << "the level is not touched";
  }
  const struct {
    int32_t p1;
    uint32_t gain;
    int32_t word;
  } sets[] = {{20, 40959, 20}, {31, 63487, 31}, {32, 63487, 31}, {100, 63487, 31}, {0, 0, 0}, {-5, 0, 0}};
  for (const auto& s : sets) {
    Reset(31, 0);
    Numbers(557, s.p1);
    RunEvents();
    EXPECT_EQ(Gain(), s.gain) << s.p1;
    EXPECT_EQ(MapContents.soundLevel, s.word) << s.p1;
  }
}

// SE plays a one-shot effect and SELOOP an ambient loop (kept as the map's ambient name); a name that is no
// plain file name of the objs folder is refused before any file is opened.
TEST_F(SoundCommandTest, EffectsByNameAndRefusedNames) {
  Effect("ding", std::vector<uint8_t>(400, 0x40));
  Effect("rain", std::vector<uint8_t>(400, 0x40));
  Named(556, "ding");
  RunEvents();
  int voices = 0;
  for (plat::SoundBuffer* v : EffectVoices.voices) voices += v != nullptr;
  EXPECT_EQ(voices, 1);
  Named(558, "rain");
  RunEvents();
  EXPECT_NE(AmbientBuffer, nullptr);
  EXPECT_STREQ(MapContents.ambientSound, "rain");
  for (const char* bad : {"..\\..\\x", "a\\b", "c:x", "../x"}) {
    plat::headless::ClearTrace();
    Named(556, bad);
    RunEvents();
    Named(558, bad);
    RunEvents();
    int refused = 0;
    for (const std::string& l : plat::headless::TraceLines()) {
      refused += l.rfind("effect-refused ", 0) == 0 && l.find(": not a plain file name") != std::string::npos;
    }
    EXPECT_EQ(refused, 2) << bad;
    EXPECT_EQ(AmbientBuffer, nullptr) << bad;
    EXPECT_EQ(CommandSlotTable.occupied, 0);
  }
  EXPECT_STREQ(MapContents.ambientSound, "") << "a refused loop stops the old one and is not kept";
}

}  // namespace
