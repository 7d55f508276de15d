// The music in real time, as on a desktop: the timer on its own thread, the SDL audio callback pulling the
// ring (through SDL's disk driver, which writes what a device would play at a device's pace).
#include <cstdlib>
#include <thread>

#include "platform/backend.h"
#include "tests/sound/fixture.h"

namespace {

class RealTimeMusicTest : public SoundTest {
 protected:
  void SetUp() override {
    out_ = vyktest::MakeTempDir("realtime") + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    plat::detail::ForceRealAudio(true);
    SoundTest::SetUp();
    ASSERT_TRUE(SelectMusicDriver(0));
  }
  void TearDown() override {
    SoundTest::TearDown();
    plat::detail::ForceRealAudio(false);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::string out_;
};

TEST_F(RealTimeMusicTest, TheLoopRunsOnWithoutAGapWhileTheMainThreadWorks) {
  const uint32_t size = 40000;  // track 42 loops from byte 2,556: a pass every 0.43 s
  Track(42, writers::OffsetSamples(size));
  PlayBgm(42);
  for (int i = 0; i < 25; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MusicStreamer.GetPosition();  // the main thread keeps asking while the timer refills
    ChangeBgm(42, 1000, 0);       // the same track: nothing
  }
  EXPECT_EQ(CurrentBgmTrack, 42);
  EXPECT_GE(MusicStreamer.GetPosition(), 200u);
  ShutdownSound();
  CloseSoundDevice();  // the device file is complete
  std::string raw = vyktest::ReadFile(out_);
  const int16_t* s = reinterpret_cast<const int16_t*>(raw.data());
  size_t frames = raw.size() / 4;
  size_t start = 1;
  while (start < frames && writers::OffsetOfFrame(s[2 * start], s[2 * start + 1]) != 4) ++start;
  ASSERT_LT(start + 44100, frames) << "less than two seconds were played";
  uint32_t want = 0;
  for (size_t i = start - 1; i < start - 1 + 44100; ++i) {
    ASSERT_EQ(writers::OffsetOfFrame(s[2 * i], s[2 * i + 1]), want) << "frame " << i - start + 1;
    want += 4;
    if (want >= size) want = 2556;
  }
}

}  // namespace
