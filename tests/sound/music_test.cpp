// The music streamer stepped by the virtual clock: loop points in the mixed output, fades, the queued track,
// ChangeBgm's rules, a play-once track, a missing file, "/SAFE" and the one lock.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/disc.h"
#include "event/events.h"
#include "sound/wavechunks.h"
#include "tests/sound/fixture.h"

namespace {

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_TRUE(SelectMusicDriver(0));
  }
  BgmStreamer::Status St() { return MusicStreamer.GetStatus(); }
  // Ticks of the 100 ms timer until the streamer stops (at most `limit`).
  int TicksUntilStopped(int limit) {
    for (int n = 1; n <= limit; ++n) {
      plat::Sleep(100);
      if (St().state == 0) return n;
    }
    return -1;
  }
  // The byte offsets the captured frames came from (OffsetSamples tracks).
  static std::vector<uint32_t> Offsets(const std::vector<int16_t>& out) {
    std::vector<uint32_t> o;
    for (size_t i = 0; i + 1 < out.size(); i += 2) o.push_back(writers::OffsetOfFrame(out[i], out[i + 1]));
    return o;
  }
  // Checks that the frames run from 0 to the data end, then from the loop start to the end, again and again.
  static void ExpectLooping(const std::vector<uint32_t>& offsets, uint32_t dataSize, uint32_t loopStart) {
    uint32_t want = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
      ASSERT_EQ(offsets[i], want) << "frame " << i;
      want += 4;
      if (want >= dataSize) want = loopStart;
    }
  }
};

TEST_F(MusicTest, LoopStartsInBytes) {
  struct Case {
    int track;
    int32_t bytes;
  } cases[] = {{14, 17640},  {42, 2556}, {20, 20196}, {41, -1}, {2, 1411200},
               {3, 3757052}, {0, 0},     {70, 0},     {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(BgmLoopBytes(c.track), c.bytes) << c.track;
}

TEST_F(MusicTest, PathFollowsTheInstallKind) {
  char path[300];
  InstallKind = 1;
  ProgramFolder = "C:\\Vyk";
  BgmPathFormat(path, sizeof path, 7);
  EXPECT_STREQ(path, "C:\\Vyk\\bgm\\Z007.wav");
  InstallKind = 2;
  DiscRoot = "q:\\";
  BgmPathFormat(path, sizeof path, 42);
  EXPECT_STREQ(path, "q:\\bgm\\Z042.wav");
  ProgramFolder = folder_;
  InstallKind = 1;
}

TEST_F(MusicTest, ALoopingTrackEndingMidBlockGoesOnFromItsLoopStartSampleExactly) {
  const uint32_t size = 40000;  // ends in block 2
  Track(42, writers::OffsetSamples(size));
  plat::headless::CaptureAudio(true);
  MapMusicBytes[0] = 1;
  PlayBgm(42);
  EXPECT_EQ(MapMusicBytes[0], 0);
  EXPECT_EQ(CurrentBgmTrack, 42);
  EXPECT_EQ(St().nextBlock, 5);
  plat::Sleep(5000);  // 25 passes of the loop, and the ring round twice
  ExpectLooping(Offsets(plat::headless::CapturedAudio()), size, 2556);
  EXPECT_EQ(MusicStreamer.GetPosition(), 500u);
}

TEST_F(MusicTest, ALoopRegionShorterThanABlockDoesNotStick) {
  const uint32_t size = 17640 + 400;  // loop start 17,640: a region of 400 bytes
  Track(14, writers::OffsetSamples(size));
  plat::headless::CaptureAudio(true);
  PlayBgm(14);
  plat::Sleep(3000);
  ExpectLooping(Offsets(plat::headless::CapturedAudio()), size, 17640);
  EXPECT_LE(St().readPosition, size);
}

TEST_F(MusicTest, ATrackLoopsWithoutAClickAndAnEffectPlaysOverIt) {
  // A 441 Hz sine: the loop region of track 14 (from 200 ms to the end) holds a whole number of periods.
  auto sine = [](int frames, double hz, double amplitude, int channels) {
    writers::Bytes b;
    for (int i = 0; i < frames; ++i) {
      int16_t v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 22050)));
      for (int c = 0; c < channels; ++c) b.U16(static_cast<uint16_t>(v));
    }
    return b.data();
  };
  Track(14, sine(4410 + 22050, 441, 12000, 2));
  writers::WaveSpec mono;
  mono.channels = 1;
  Effect("bell", sine(2205, 1000, 8000, 1), mono);
  plat::headless::CaptureAudio(true);
  PlayBgm(14);
  plat::Sleep(1500);
  size_t effectAt = plat::headless::CapturedAudio().size() / 2;
  ASSERT_EQ(PlaySoundEffect("bell"), 1);
  plat::Sleep(1500);
  auto out = plat::headless::CapturedAudio();
  std::string wav = folder_ + "/loop-and-bell.wav";  // to listen to
  plat::headless::DumpCapturedAudio(wav);
  // The music alone, frame by frame, as the loop should give it.
  auto music = [&](size_t frame) {
    size_t f = frame < 4410 + 22050 ? frame : 4410 + (frame - 4410) % 22050;
    return static_cast<int>(std::lround(12000 * std::sin(2 * M_PI * 441 * f / 22050)));
  };
  int worstStep = 0;
  for (size_t i = 0; i < out.size() / 2; ++i) {
    int bell = i >= effectAt && i < effectAt + 2205
                   ? static_cast<int>(std::lround(8000 * std::sin(2 * M_PI * 1000 * (i - effectAt) / 22050)))
                   : 0;
    ASSERT_EQ(out[2 * i], music(i) + bell) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], music(i) + bell) << "frame " << i;
    if (i > 0 && (i < effectAt || i > effectAt + 2205)) {
      worstStep = std::max(worstStep, std::abs(out[2 * i] - out[2 * i - 2]));
    }
  }
  // No jump at the loop point (frame 26,460, 48,510, ...) beyond the sine's own steepest step.
  EXPECT_LE(worstStep, static_cast<int>(12000 * 2 * M_PI * 441 / 22050) + 1);
}

TEST_F(MusicTest, ATrackFromSoxPlaysAsItsDataHoldsIt) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  vyktest::MakeDirs(folder_ + "/bgm");
  std::string path = folder_ + "/bgm/Z005.wav";
  ASSERT_EQ(std::system(("sox -n -r 22050 -b 16 -c 2 -t wav " + path + " synth 0.5 sine 300 2>/dev/null").c_str()),
            0);
  std::string file = vyktest::ReadFile(path);
  plat::WaveFormat f;
  const uint8_t* data;
  uint32_t size;
  ASSERT_TRUE(FindWaveChunks(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), &f,
                             &data, &size));
  plat::headless::CaptureAudio(true);
  PlayBgm(5);
  plat::Sleep(400);
  auto out = plat::headless::CapturedAudio();
  ASSERT_EQ(out.size(), 8820u * 2);
  EXPECT_EQ(std::memcmp(out.data(), data, out.size() * 2), 0);
}

TEST_F(MusicTest, APlayOnceTrackStopsWhenThePlayCursorEntersItsEndBlock) {
  Track(41, writers::OffsetSamples(30000));
  plat::headless::CaptureAudio(true);
  PlayBgm(41);
  EXPECT_FALSE(St().loop);
  // Block 1 holds the end; the cursor enters it after 200 ms, and the tick then stops the track: the last
  // 12,360 bytes of the data are never heard.
  EXPECT_EQ(TicksUntilStopped(10), 2);
  EXPECT_EQ(CurrentBgmTrack, 255);
  auto offsets = Offsets(plat::headless::CapturedAudio());
  ASSERT_EQ(offsets.size(), 4410u);
  for (size_t i = 0; i < offsets.size(); ++i) ASSERT_EQ(offsets[i], i * 4) << i;
  plat::headless::CaptureAudio(true);
  plat::Sleep(500);
  for (int16_t s : plat::headless::CapturedAudio()) ASSERT_EQ(s, 0);
}

TEST_F(MusicTest, FadeTicks) {
  Track(1, writers::OffsetSamples(88200));
  struct Case {
    int32_t ms;
    int ticks;
    int32_t step;
  } cases[] = {{1000, 10, -400}, {50, 1, -4000}, {0, 1, -4000}, {300, 4, -1333}, {-100, 1, -4000}};
  for (const Case& c : cases) {
    MusicStreamer.Stop();
    PlayBgm(1);
    ASSERT_EQ(St().state, 1);
    ChangeBgm(255, c.ms, 0);
    EXPECT_EQ(St().fadeStep, c.step) << c.ms;
    EXPECT_EQ(TicksUntilStopped(20), c.ticks) << c.ms;
    EXPECT_EQ(CurrentBgmTrack, 255);
    EXPECT_EQ(plat::SoundBufferVolume(St().ring), 0);  // the streamer's volume is back
  }
}

TEST_F(MusicTest, AFadeLowersTheOutputStepByStepThenTheQueuedTrackStarts) {
  writers::Bytes loud;
  for (int i = 0; i < 88200 / 4; ++i) {
    loud.U16(20000);
    loud.U16(20000);
  }
  Track(1, loud.data());
  Track(2, writers::OffsetSamples(88200));
  PlayBgm(1);
  plat::Sleep(300);
  plat::headless::CaptureAudio(true);
  ChangeBgm(2, 500, 0);  // five steps of -800
  ChangeBgm(3, 100, 0);  // during the fade: only the queued track changes...
  ChangeBgm(2, 100, 0);  // ...back to 2
  EXPECT_EQ(QueuedBgmTrack, 2);
  plat::Sleep(450);
  EXPECT_EQ(CurrentBgmTrack, 1);
  plat::Sleep(100);
  EXPECT_EQ(CurrentBgmTrack, 2);
  auto out = plat::headless::CapturedAudio();
  // Levels of each 100 ms: full, then -8, -16, -24, -32 dB.
  const int expected[] = {20000, 7962, 3169, 1261, 502};
  for (int t = 0; t < 5; ++t) {
    size_t frame = t * 2205 + 1000;
    EXPECT_NEAR(out[2 * frame], expected[t], 2) << t;
  }
  // Track 2 starts at its first sample right at the tick that ended the fade.
  auto offsets = Offsets(std::vector<int16_t>(out.begin() + 2 * 5 * 2205, out.end()));
  ASSERT_GE(offsets.size(), 100u);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(offsets[i], i * 4);
}

TEST_F(MusicTest, ChangeBgmRules) {
  Track(5, writers::OffsetSamples(88200));
  Track(6, writers::OffsetSamples(88200));
  struct Case {
    const char* what;
    int32_t playing;  // 255 silence, -1 never played
    int32_t track, force;
    bool fades;
    int32_t after;  // CurrentBgmTrack right after the call
  } cases[] = {
      {"same track, not forced", 5, 5, 0, false, 5},
      {"silence while silent", 255, 255, 0, false, 255},
      {"a new track while silent", 255, 6, 0, false, 6},
      {"a new track before any", -1, 6, 0, false, 6},
      {"forced same track", 5, 5, 1, true, 5},
      {"another track", 5, 6, 0, true, 5},
      {"silence", 5, 255, 0, true, 5},
  };
  for (const Case& c : cases) {
    MusicStreamer.Stop();
    CurrentBgmTrack = c.playing;
    if (c.playing == 5) PlayBgm(5);
    ChangeBgm(c.track, 1000, c.force);
    EXPECT_EQ(St().fading, c.fades) << c.what;
    EXPECT_EQ(CurrentBgmTrack, c.after) << c.what;
  }
  // The forced fade restarts the same track.
  MusicStreamer.Stop();
  PlayBgm(5);
  ChangeBgm(5, 100, 1);
  plat::Sleep(100);
  EXPECT_EQ(CurrentBgmTrack, 5);
  EXPECT_EQ(St().state, 1);
  EXPECT_FALSE(St().fading);
}

TEST_F(MusicTest, PauseResumeAndStop) {
  Track(5, writers::OffsetSamples(88200));
  PlayBgm(5);
  MusicStreamer.Pause();
  EXPECT_EQ(MusicStreamer.IsPlaying(), 2);
  uint32_t at = MusicStreamer.GetPosition();
  plat::Sleep(500);
  EXPECT_EQ(MusicStreamer.GetPosition(), at);
  MusicStreamer.Resume(5);
  EXPECT_EQ(MusicStreamer.IsPlaying(), 1);
  StopBgm();
  EXPECT_EQ(MusicStreamer.IsPlaying(), 0);
  MusicStreamer.Resume(5);  // stopped: plays the track
  EXPECT_EQ(CurrentBgmTrack, 5);
  EXPECT_FALSE(MusicStreamer.Play(5));  // already the current track
}

TEST_F(MusicTest, AMissingFileLeavesClockModeAndSilence) {
  plat::headless::CaptureAudio(true);
  PlayBgm(9);
  EXPECT_TRUE(St().clockMode);
  EXPECT_EQ(St().state, 0);
  EXPECT_EQ(CurrentBgmTrack, -1);
  plat::Sleep(1230);
  EXPECT_EQ(MusicStreamer.GetPosition(), 123u);
  for (int16_t s : plat::headless::CapturedAudio()) ASSERT_EQ(s, 0);
  // A broken file is no better than a missing one.
  std::vector<uint8_t> broken = writers::WaveFile(writers::OffsetSamples(1000));
  broken[40] = 0xFF;  // a data size past the file
  writers::SaveFile(folder_ + "/bgm/Z010.wav", broken);
  PlayBgm(10);
  EXPECT_TRUE(St().clockMode);
}

TEST_F(MusicTest, WithSoundOffNothingIsOpened) {
  Track(5, writers::OffsetSamples(88200));
  SoundEnabled = 0;
  EXPECT_FALSE(SelectMusicDriver(0));
  PlayBgm(5);
  ChangeBgm(5, 1000, 1);
  EXPECT_EQ(St().state, 0);
  EXPECT_FALSE(St().clockMode);
  EXPECT_EQ(CurrentBgmTrack, -1);
  ShutdownSound();
  EXPECT_NE(St().ring, nullptr);
  SoundEnabled = 1;
}

TEST_F(MusicTest, ShutdownStopsTheTimerBeforeReleasingTheRing) {
  Track(5, writers::OffsetSamples(88200));
  PlayBgm(5);
  plat::headless::ClearTrace();
  ShutdownSound();
  auto trace = plat::headless::TraceLines();
  EXPECT_GE(vyktest::FindLine(trace, "timer-stopped"), 0);
  EXPECT_EQ(St().ring, nullptr);
  EXPECT_EQ(CurrentBgmTrack, 255);
  plat::Sleep(1000);  // no tick runs on a released ring
}

TEST_F(MusicTest, TheTimerAndTheMainThreadShareTheStreamerSafely) {
  Track(5, writers::OffsetSamples(20000));
  Track(6, writers::OffsetSamples(30000));
  std::atomic<bool> done{false};
  std::thread timer([&] {
    while (!done) MusicStreamer.Tick();
  });
  for (int i = 0; i < 300; ++i) {
    PlayBgm(5 + i % 2);
    ChangeBgm(i % 3 == 0 ? 255 : 5 + (i + 1) % 2, 100, i % 2);
    plat::headless::AdvanceClock(37);
    if (i % 7 == 0) StopBgm();
  }
  done = true;
  timer.join();
}

}  // namespace
