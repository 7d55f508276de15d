// The audio service: decibel and pan scales, lock regions, the mixer's conversions, the virtual output and
// the periodic timer under the virtual clock, and the SDL output through SDL's disk driver.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    ASSERT_TRUE(plat::OpenAudioDevice(22050, 16, 2));
    plat::SetMasterGain(65535);
  }
  void TearDown() override { plat::CloseAudioDevice(); }

  // A buffer of the given format holding the sample bytes.
  plat::SoundBuffer* Buffer(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& bytes) {
    plat::WaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    plat::SoundBuffer* b = plat::CreateSoundBuffer(f, static_cast<uint32_t>(bytes.size()));
    EXPECT_NE(b, nullptr);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_TRUE(plat::LockSoundBuffer(b, 0, static_cast<uint32_t>(bytes.size()), &p1, &n1, &p2, &n2));
    std::memcpy(p1, bytes.data(), n1);
    plat::UnlockSoundBuffer(b);
    return b;
  }
  static std::vector<uint8_t> S16(std::initializer_list<int> samples) {
    std::vector<uint8_t> out;
    for (int s : samples) {
      out.push_back(static_cast<uint8_t>(s & 0xFF));
      out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return out;
  }
  static std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    plat::MixAudio(out.data(), frames);
    return out;
  }
};

TEST_F(AudioTest, DecibelAndPanScales) {
  struct Case {
    int32_t volume, pan, left, right;
  } cases[] = {
      {0, 0, 65536, 65536},   {-600, 0, 32846, 32846},    {-2000, 0, 6554, 6554}, {-4000, 0, 655, 655},
      {-10000, 0, 0, 0},      {-20000, 0, 0, 0},          {0, 10000, 0, 65536},   {0, -10000, 65536, 0},
      {0, 600, 32846, 65536}, {-600, -600, 32846, 16462}, {100, 0, 65536, 65536},
  };
  for (const Case& c : cases) {
    int32_t l, r;
    plat::ChannelGains(c.volume, c.pan, &l, &r);
    EXPECT_EQ(l, c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(r, c.right) << c.volume << " " << c.pan;
  }
}

TEST_F(AudioTest, LockGivesTwoRegionsWhenTheRangeWraps) {
  plat::SoundBuffer* b = Buffer(2, 16, 22050, std::vector<uint8_t>(100, 0));
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_TRUE(plat::LockSoundBuffer(b, 90, 20, &p1, &n1, &p2, &n2));
  EXPECT_EQ(n1, 10u);
  EXPECT_EQ(n2, 10u);
  std::memset(p1, 1, n1);
  std::memset(p2, 2, n2);
  void* q;
  uint32_t m;
  EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 4, &q, &m, nullptr, nullptr));  // one lock at a time
  plat::UnlockSoundBuffer(b);
  ASSERT_TRUE(plat::LockSoundBuffer(b, 0, 100, &q, &m, &p2, &n2));
  ASSERT_EQ(m, 100u);
  EXPECT_EQ(static_cast<uint8_t*>(q)[0], 2);
  EXPECT_EQ(static_cast<uint8_t*>(q)[9], 2);
  EXPECT_EQ(static_cast<uint8_t*>(q)[10], 0);
  EXPECT_EQ(static_cast<uint8_t*>(q)[90], 1);
  plat::UnlockSoundBuffer(b);
  EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 101, &q, &m, &p2, &n2));
  EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 0, &q, &m, &p2, &n2));
  plat::headless::LoseSoundBuffers();
  EXPECT_TRUE(plat::SoundBufferLost(b));
  EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 4, &q, &m, &p2, &n2));
  EXPECT_TRUE(plat::RestoreSoundBuffer(b));
  EXPECT_TRUE(plat::LockSoundBuffer(b, 0, 4, &q, &m, &p2, &n2));
  plat::UnlockSoundBuffer(b);
}

TEST_F(AudioTest, RefusesFormatsItCannotPlay) {
  struct Case {
    uint16_t tag, channels, bits, align;
    uint32_t rate, bytes;
    bool ok;
  } cases[] = {
      {1, 2, 16, 4, 22050, 4, true},  {1, 1, 8, 1, 11025, 1, true},   {1, 2, 16, 4, 22050, 3, false},
      {2, 2, 16, 4, 22050, 4, false}, {1, 3, 16, 6, 22050, 6, false}, {1, 2, 24, 6, 22050, 6, false},
      {1, 2, 16, 2, 22050, 4, false}, {1, 1, 16, 2, 99, 2, false},    {1, 1, 16, 2, 100001, 2, false},
  };
  for (const Case& c : cases) {
    plat::WaveFormat f{c.tag, c.channels, c.rate, 0, c.align, c.bits};
    plat::SoundBuffer* b = plat::CreateSoundBuffer(f, c.bytes);
    EXPECT_EQ(b != nullptr, c.ok) << c.channels << "ch " << c.bits << "bit " << c.rate;
    plat::ReleaseSoundBuffer(b);
  }
}

TEST_F(AudioTest, MixesEveryFormatToTheDeviceFormat) {
  // 8-bit mono: unsigned, on both channels.
  plat::SoundBuffer* a = Buffer(1, 8, 22050, {0xC0, 0x40});
  plat::PlaySoundBuffer(a, false);
  auto out = Mix(3);
  EXPECT_EQ(out, (std::vector<int16_t>{16384, 16384, -16384, -16384, 0, 0}));
  // Finished: stopped and back at 0.
  uint32_t play = 99, write = 99;
  plat::GetSoundBufferPosition(a, &play, &write);
  EXPECT_FALSE(plat::SoundBufferPlaying(a));
  EXPECT_EQ(play, 0u);
  plat::ReleaseSoundBuffer(a);

  // 16-bit mono at 11,025 Hz: twice as many frames, the new ones between their neighbours.
  plat::SoundBuffer* b = Buffer(1, 16, 11025, S16({0, 1000, 3000}));
  plat::PlaySoundBuffer(b, false);
  out = Mix(6);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000}));
  plat::ReleaseSoundBuffer(b);

  // 16-bit stereo, panned and attenuated, looping.
  plat::SoundBuffer* c = Buffer(2, 16, 22050, S16({10000, -10000, 20000, -20000}));
  plat::SetSoundBufferPan(c, 600);
  plat::PlaySoundBuffer(c, true);
  out = Mix(3);
  EXPECT_EQ(out, (std::vector<int16_t>{5011, -10000, 10023, -20000, 5011, -10000}));
  // Frequency doubled: every second frame.
  plat::SetSoundBufferPan(c, 0);
  plat::SetSoundBufferFrequency(c, 44100);
  out = Mix(2);
  EXPECT_EQ(out, (std::vector<int16_t>{20000, -20000, 20000, -20000}));
  plat::ReleaseSoundBuffer(c);
}

TEST_F(AudioTest, SumsSaturateAfterTheMasterGain) {
  plat::SoundBuffer* a = Buffer(1, 16, 22050, S16({30000, -30000}));
  plat::SoundBuffer* b = Buffer(1, 16, 22050, S16({30000, -30000}));
  plat::PlaySoundBuffer(a, true);
  plat::PlaySoundBuffer(b, true);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
  plat::SetMasterGain(32767);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{29999, 29999, -30000, -30000}));
  plat::SetMasterGain(0);
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
  uint32_t gain = 1;
  EXPECT_TRUE(plat::GetMasterGain(&gain));
  EXPECT_EQ(gain, 0u);
  ASSERT_TRUE(plat::headless::InjectFault("audio-mixer"));
  EXPECT_FALSE(plat::GetMasterGain(&gain));
  EXPECT_FALSE(plat::SetMasterGain(100));
}

TEST_F(AudioTest, VirtualOutputFollowsTheClock) {
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 22050; ++i) {
    ramp.push_back(static_cast<uint8_t>(i & 0xFF));
    ramp.push_back(static_cast<uint8_t>(i >> 8));
  }
  plat::SoundBuffer* b = Buffer(1, 16, 22050, ramp);
  plat::headless::CaptureAudio(true);
  plat::PlaySoundBuffer(b, true);
  plat::headless::AdvanceClock(100);
  uint32_t play = 0, write = 0;
  plat::GetSoundBufferPosition(b, &play, &write);
  EXPECT_EQ(play, 2205u * 2);
  EXPECT_GT(write, play);  // the write cursor leads
  plat::Sleep(900);
  auto out = plat::headless::CapturedAudio();
  ASSERT_EQ(out.size(), 22050u * 2);
  for (int i = 0; i < 22050; i += 1001) EXPECT_EQ(out[2 * i], i) << i;
  plat::GetSoundBufferPosition(b, &play, &write);
  EXPECT_EQ(play, 0u);  // looped back exactly
  std::string path = vyktest::MakeTempDir("audio") + "/out.wav";
  ASSERT_TRUE(plat::headless::DumpCapturedAudio(path));
  EXPECT_EQ(vyktest::ReadFile(path).size(), 44u + 22050 * 4);
}

TEST_F(AudioTest, PeriodicTimerTicksAtEachPeriodOfTheVirtualClock) {
  static std::vector<uint32_t> ticks;
  ticks.clear();
  uint32_t id = plat::StartPeriodicTimer(
      100, [](void*) { ticks.push_back(plat::Millis()); }, nullptr);
  ASSERT_NE(id, 0u);
  uint32_t start = plat::Millis();
  plat::headless::AdvanceClock(250);
  for (int i = 0; i < 10; ++i) plat::Sleep(5);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0], start + 100);
  EXPECT_EQ(ticks[1], start + 200);
  EXPECT_EQ(ticks[2], start + 300);
  EXPECT_TRUE(plat::StopPeriodicTimer(id));
  EXPECT_FALSE(plat::StopPeriodicTimer(id));
  plat::Sleep(1000);
  EXPECT_EQ(ticks.size(), 3u);
}

// The timer's thread ticks until it is stopped: the test waits for the ticks themselves (a busy machine only
// makes them later), and each tick comes no earlier than its period after the one before.
TEST(ThreadTimer, TicksOnItsOwnThreadUntilStopped) {
  plat::StartupWith(plat::BackendKind::Headless);
  static std::mutex lock;
  static std::condition_variable ticked;
  static std::vector<std::chrono::steady_clock::time_point> at;
  static std::thread::id where;
  {
    std::lock_guard<std::mutex> hold(lock);
    at.clear();
  }
  const auto started = std::chrono::steady_clock::now();
  uint32_t id = plat::detail::StartTimer(
      10,
      [](void*) {
        std::lock_guard<std::mutex> hold(lock);
        where = std::this_thread::get_id();
        at.push_back(std::chrono::steady_clock::now());
        ticked.notify_all();
      },
      nullptr, false);
  ASSERT_NE(id, 0u);
  {
    std::unique_lock<std::mutex> hold(lock);
    // A safety net only: three ticks of 10 ms come long before it.
    ASSERT_TRUE(ticked.wait_for(hold, std::chrono::seconds(60), [] { return at.size() >= 3; }));
  }
  EXPECT_TRUE(plat::StopPeriodicTimer(id));  // joins: no tick runs after this
  std::vector<std::chrono::steady_clock::time_point> seen;
  {
    std::lock_guard<std::mutex> hold(lock);
    seen = at;
    EXPECT_NE(where, std::this_thread::get_id());
  }
  ASSERT_GE(seen.size(), 3u);
  // The timer never runs early: the k-th tick comes k periods after the start at the soonest.
  for (size_t k = 0; k < seen.size(); ++k) {
    EXPECT_GE(seen[k] - started, std::chrono::milliseconds(10 * (k + 1)) - std::chrono::microseconds(500))
        << "tick " << k + 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(at.size(), seen.size()) << "a tick after the timer was stopped";
}

TEST(AudioOutput, SdlCallbackMixesThePlayingBuffers) {
  // SDL's disk driver writes what the callback produced to a file, at the pace of a real device.
  std::string path = vyktest::MakeTempDir("sdlaudio") + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  plat::StartupWith(plat::BackendKind::Headless);
  ASSERT_TRUE(plat::OpenAudioDevice(22050, 16, 2));
  plat::WaveFormat f;
  plat::SoundBuffer* b = plat::CreateSoundBuffer(f, 400);
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_TRUE(plat::LockSoundBuffer(b, 0, 400, &p1, &n1, &p2, &n2));
  int16_t* s = static_cast<int16_t*>(p1);
  for (int i = 0; i < 200; ++i) s[i] = static_cast<int16_t>(i * 100);
  plat::UnlockSoundBuffer(b);
  plat::PlaySoundBuffer(b, true);
  uint32_t lead = 0;
  ASSERT_TRUE(plat::detail::OpenSdlAudio(22050, 2, &lead));
  EXPECT_GT(lead, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  plat::detail::CloseSdlAudio();
  unsetenv("SDL_AUDIODRIVER");
  std::string raw = vyktest::ReadFile(path);
  ASSERT_GE(raw.size(), 4000u);
  const int16_t* out = reinterpret_cast<const int16_t*>(raw.data());
  // SDL's device thread writes silence while the device is still paused after its opening: on a busy machine
  // a buffer of it may come first. From the first sound on, the loop runs on without a gap: every frame is the
  // one after the frame before.
  size_t first = 2;
  while (first < raw.size() / 2 && out[first] == 0) first += 2;
  ASSERT_LE(first, 8 * static_cast<size_t>(lead)) << "no more than a few buffers of silence before the sound";
  for (size_t i = first; i < raw.size() / 2; i += 2) {
    int prev = out[i - 2] / 200, cur = out[i] / 200;
    ASSERT_EQ(cur, (prev + 1) % 100) << i;
  }
  plat::CloseAudioDevice();
}

}  // namespace
