// The wave-out volume over the master gain: the applied value, the start value's round trip, no mixer, and
// sound switched off.
#include "sound/mixer.h"

#include "tests/sound/fixture.h"

namespace {

// Resets the mixer object and the level, both globals, before each test, so no base or start value
// carries over from an earlier one.
class MixerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    GameMixer = VolumeMixer{};
    VolumeLevel = 0;
  }
  static uint32_t Gain() {
    uint32_t g = 0;
    plat::GetMasterGain(&g);
    return g;
  }
};

TEST_F(MixerTest, AppliedIsTheBaseScaledByTheLevel) {
  // The expected value is base * level / 32, rounded down: 65535 * 31 / 32 gives 63487, so even
  // level 31 stays below the base, and a base of 1 gives 0.
  struct Case {
    uint32_t base, level, applied;
  } cases[] = {{65535, 31, 63487}, {65535, 16, 32767}, {32767, 31, 31743}, {65535, 0, 0}, {0, 31, 0}, {1, 31, 0}};
  for (const Case& c : cases) {
    SetVolumeLevel(0);
    SetVolumeBase(c.base);
    SetVolumeLevel(c.level);
    EXPECT_EQ(GameMixer.applied, c.applied) << c.base << " " << c.level;
    EXPECT_EQ(Gain(), c.applied) << c.base << " " << c.level;
    EXPECT_EQ(GetVolumeBase(), c.base);
  }
}

TEST_F(MixerTest, TheStartValueComesBackAtTheEnd) {
  plat::SetMasterGain(50000);
  plat::headless::ClearTrace();
  InitMixerVolume();
  EXPECT_EQ(GameMixer.startValue, 50000u);
  EXPECT_EQ(GetVolumeBase(), 50000u);
  EXPECT_EQ(Gain(), 0u);  // level 0 until the settings are read
  // Assigned directly, which writes no gain: the one 31743 in the trace comes from SetVolumeBase,
  // 32767 * 31 / 32.
  VolumeLevel = 31;
  SetVolumeBase(32767);
  EXPECT_EQ(Gain(), 31743u);
  RestoreMixerVolume();
  EXPECT_EQ(Gain(), 50000u);
  auto trace = plat::headless::TraceLines();
  // The first two lines both come from InitMixerVolume, since the trace was cleared after the
  // test's own 50000.
  std::vector<std::string> want = {"audio-gain 50000", "audio-gain 0", "audio-gain 31743", "audio-gain 50000"};
  EXPECT_EQ(trace, want);
}

TEST_F(MixerTest, WithoutAMixerTheBaseIsStillKept) {
  plat::headless::InjectFault("audio-mixer");
  plat::headless::ClearTrace();
  InitMixerVolume();
  VolumeLevel = 31;
  SetVolumeBase(40000);
  EXPECT_EQ(GetVolumeBase(), 40000u);
  EXPECT_FALSE(Traced("audio-gain"));
}

TEST_F(MixerTest, WithSoundOffNothingChanges) {
  SoundEnabled = 0;
  plat::headless::ClearTrace();
  InitMixerVolume();
  SetVolumeBase(1234);
  SetVolumeLevel(31);
  RestoreMixerVolume();
  // Both zeros are what SetUp left, so 1234 and 31 were ignored.
  EXPECT_EQ(GetVolumeBase(), 0u);
  EXPECT_EQ(VolumeLevel, 0u);
  EXPECT_TRUE(plat::headless::TraceLines().empty());
  SoundEnabled = 1;
}

}  // namespace
