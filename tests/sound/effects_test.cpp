// Sound effects: the voice ring, aliases, the ambient loop, stop and pause, the RIFF walk and bad input.
#include <cstdio>
#include <cstdlib>

#include "sound/wavechunks.h"
#include "tests/sound/fixture.h"

namespace {

class EffectsTest : public SoundTest {
 protected:
  // 16-bit stereo samples of `ms` milliseconds at 22,050 Hz, each frame (v, -v).
  static std::vector<uint8_t> Tone(int ms, int16_t v = 1000) {
    writers::Bytes b;
    for (int i = 0; i < 22050 * ms / 1000; ++i) {
      b.U16(static_cast<uint16_t>(v));
      b.U16(static_cast<uint16_t>(-v));
    }
    return b.data();
  }
  static int Busy() {
    int n = 0;
    for (auto* v : EffectVoices.voices) n += v != nullptr;
    return n;
  }
  static int Playing() {
    int n = 0;
    for (auto* v : EffectVoices.voices) n += v && plat::SoundBufferPlaying(v);
    return n;
  }
};

TEST_F(EffectsTest, NinePlaysInOneFrameTakeTheEightVoicesAndDropTheNinth) {
  Effect("hit", Tone(100));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(PlaySoundEffect("hit"), 1);
    EXPECT_EQ(EffectVoices.counter, static_cast<uint32_t>((i + 1) % 8));  // the ring advances, then takes
  }
  EXPECT_EQ(Playing(), 8);
  plat::SoundBuffer* first = EffectVoices.voices[1];
  EXPECT_EQ(PlaySoundEffect("hit"), 0);
  EXPECT_EQ(EffectVoices.voices[1], first);
  // Played to their end, the voices are free again: the next play takes the next voice of the ring, and it is
  // the one voice heard. (The finished buffer is released first, so the new one may take its address.)
  plat::Sleep(150);
  EXPECT_EQ(Playing(), 0);
  plat::headless::CaptureAudio(true);
  EXPECT_EQ(PlaySoundEffect("hit"), 1);
  EXPECT_EQ(EffectVoices.counter, 1u);
  ASSERT_NE(EffectVoices.voices[1], nullptr);
  EXPECT_TRUE(plat::SoundBufferPlaying(EffectVoices.voices[1]));
  EXPECT_EQ(Playing(), 1);
  plat::Sleep(1);
  auto out = plat::headless::CapturedAudio();
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), (std::vector<int16_t>{1000, -1000, 1000, -1000}));
}

TEST_F(EffectsTest, NamesAreLowerCasedAndAliased) {
  Effect("e_swor13", Tone(10));
  Effect("j_charg2", Tone(20));
  Effect("plain", Tone(30));
  struct Case {
    const char* asked;
    int result;
    uint32_t bytes;  // of the buffer that plays; 0 none
  } cases[] = {
      {"E_SWORD13", 1, 220 * 4}, {"e_Sword13", 1, 220 * 4}, {"J_CHARGE2", 1, 441 * 4},
      {"PLAIN", 1, 661 * 4},     {"\nplain", 1, 0},         {"0", 1, 0},
      {"missing", 0, 0},
  };
  for (const Case& c : cases) {
    StopAllEffects();
    EffectVoices.counter = 0;
    GiveUpRetries();
    EXPECT_EQ(PlaySoundEffect(c.asked), c.result) << c.asked;
    plat::SoundBuffer* b = EffectVoices.voices[1];
    EXPECT_EQ(b ? plat::SoundBufferSize(b) : 0u, c.bytes) << c.asked;
  }
  CloseSoundDevice();
  EXPECT_EQ(PlaySoundEffect("plain"), 0);  // no device
}

TEST_F(EffectsTest, AnEffectIsMixedAsItsFileHoldsIt) {
  writers::WaveSpec mono8;
  mono8.channels = 1;
  mono8.bits = 8;
  mono8.rate = 22050;
  Effect("click", {0xC0, 0x40, 0x80}, mono8);
  plat::headless::CaptureAudio(true);
  ASSERT_EQ(PlaySoundEffect("click"), 1);
  plat::Sleep(1);
  auto out = plat::headless::CapturedAudio();
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 8),
            (std::vector<int16_t>{16384, 16384, -16384, -16384, 0, 0, 0, 0}));
}

TEST_F(EffectsTest, TheAmbientLoopRunsUntilReplacedOrStopped) {
  Effect("rain", Tone(50));
  Effect("wind", Tone(60));
  EXPECT_EQ(PlayAmbientLoop("rain"), 1);
  plat::SoundBuffer* rain = AmbientBuffer;
  ASSERT_NE(rain, nullptr);
  plat::Sleep(500);
  EXPECT_TRUE(plat::SoundBufferPlaying(rain));
  EXPECT_EQ(PlayAmbientLoop("0"), 1);
  EXPECT_EQ(AmbientBuffer, rain);
  EXPECT_EQ(PlayAmbientLoop("wind"), 1);
  ASSERT_NE(AmbientBuffer, nullptr);
  EXPECT_EQ(plat::SoundBufferSize(AmbientBuffer), 1323u * 4);
  GiveUpRetries();
  EXPECT_EQ(PlayAmbientLoop("missing"), 0);
  EXPECT_EQ(AmbientBuffer, nullptr);
  PlayAmbientLoop("rain");
  StopAmbientLoop();
  EXPECT_EQ(AmbientBuffer, nullptr);
}

TEST_F(EffectsTest, PauseStopsThePlayingVoicesAndStopReleasesAll) {
  Effect("long", Tone(1000));
  Effect("short", Tone(10));
  PlaySoundEffect("long");
  PlaySoundEffect("short");
  plat::Sleep(50);  // the short one has ended
  PauseEffects();
  EXPECT_EQ(Busy(), 2);
  EXPECT_FALSE(plat::SoundBufferPlaying(EffectVoices.voices[1]));
  uint32_t play = 0;
  plat::GetSoundBufferPosition(EffectVoices.voices[1], &play, nullptr);
  EXPECT_GT(play, 0u);  // paused where it was: not free
  StopAllEffects();
  EXPECT_EQ(Busy(), 0);
}

TEST_F(EffectsTest, TheChunkWalkChecksEverySizeAgainstTheImage) {
  auto samples = Tone(1);
  auto spec = [](auto change) {
    writers::WaveSpec s;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    writers::WaveSpec spec;
    size_t cut;  // bytes taken off the end of the image
    bool ok;
  } cases[] = {
      {"plain", {}, 0, true},
      {"data before fmt", spec([](auto& s) { s.dataFirst = true; }), 0, true},
      {"odd chunk before", spec([](auto& s) {
         s.extraChunks = {{"LIST", {1, 2, 3}}};
       }),
       0, true},
      {"14-byte fmt", spec([](auto& s) { s.formatSize = 14; }), 0, true},
      {"18-byte fmt", spec([](auto& s) { s.formatSize = 18; }), 0, true},
      {"12-byte fmt", spec([](auto& s) { s.formatSize = 12; }), 0, false},
      {"RIFF ends before the data chunk", spec([](auto& s) { s.riffSizeDelta = -96; }), 0, false},
      // The data chunk's header starts at byte 36: a chunk that starts before the RIFF data's end is read.
      {"RIFF ends inside the data chunk's header",
       spec([&](auto& s) { s.riffSizeDelta = -4 - static_cast<int32_t>(samples.size()); }), 0, true},
      {"RIFF ends where the data chunk starts",
       spec([&](auto& s) { s.riffSizeDelta = -8 - static_cast<int32_t>(samples.size()); }), 0, false},
      {"RIFF size past the file", spec([](auto& s) { s.riffSizeDelta = 1000; }), 0, true},
      {"data size past the file", spec([](auto& s) { s.dataSizeDelta = 2; }), 0, false},
      {"image cut in the data", {}, 10, false},
      {"RIFF size 4", {}, 0, false},
  };
  for (const Case& c : cases) {
    auto image = writers::WaveFile(samples, c.spec);
    if (c.what == std::string("RIFF size 4")) image[4] = 4, image[5] = image[6] = image[7] = 0;
    image.resize(image.size() - c.cut);
    plat::WaveFormat f;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(FindWaveChunks(image.data(), static_cast<uint32_t>(image.size()), &f, &data, &size), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(size, samples.size()) << c.what;
      EXPECT_EQ(f.bitsPerSample, 16) << c.what;
      EXPECT_EQ(f.blockAlign, 4) << c.what;
      EXPECT_EQ(std::memcmp(data, samples.data(), size), 0) << c.what;
    }
  }
  const uint8_t junk[] = "RIFX....WAVEfmt ";
  plat::WaveFormat f;
  const uint8_t* data;
  uint32_t size;
  EXPECT_FALSE(FindWaveChunks(junk, sizeof junk, &f, &data, &size));
}

TEST_F(EffectsTest, BadNamesAndOversizedFilesAreRefused) {
  Effect("ok", Tone(10));
  const char* names[] = {"../ok", "..",   "objs\\ok",
                         "a/b",   "c:ok", "0123456789012345678901234567890123456789012345678901234567890123"};
  for (const char* name : names) {
    plat::headless::ClearTrace();
    EXPECT_EQ(PlaySoundEffect(name), 0) << name;
    EXPECT_TRUE(Traced("effect-refused")) << name;
  }
  // A double-byte name whose trail byte is 0x5C is a plain name, not a path, by the text drawer's lead bytes.
  for (const char* name : {"\x95\x5C", "\x80\x5C", "\xFD\x5C", "\xFF\x5C"}) {
    plat::headless::ClearTrace();
    GiveUpRetries();
    EXPECT_EQ(PlaySoundEffect(name), 0) << name;
    EXPECT_FALSE(Traced("effect-refused")) << name;
  }
  // Dots inside a name keep it in the folder: the file plays.
  Effect("a..b", Tone(10));
  plat::headless::ClearTrace();
  EXPECT_EQ(PlaySoundEffect("a..b"), 1);
  EXPECT_FALSE(Traced("effect-refused"));
  EXPECT_NE(EffectVoices.voices[EffectVoices.counter], nullptr);
  // Larger than the packed buffer: refused before it is read.
  writers::SaveFile(folder_ + "/objs/huge.sef", writers::WaveFile(std::vector<uint8_t>(kWorkHalfSize, 0)));
  plat::headless::ClearTrace();
  EXPECT_EQ(PlaySoundEffect("huge"), 0);
  EXPECT_TRUE(Traced("effect-refused huge: larger than its buffer"));
  // Not a wave file.
  vyktest::WriteFile(folder_ + "/objs/text.sef", "RIFF is not enough");
  EXPECT_EQ(PlaySoundEffect("text"), 0);
  // A format no buffer takes: nothing plays, and the play is reported as the ring has it.
  writers::WaveSpec wide;
  wide.bits = 24;
  Effect("wide", std::vector<uint8_t>(60, 0), wide);
  EXPECT_EQ(PlaySoundEffect("wide"), 1);
  EXPECT_EQ(EffectVoices.voices[EffectVoices.counter], nullptr);
}

TEST_F(EffectsTest, FilesFromSoxPlay) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  struct Case {
    const char* args;
    uint16_t channels, bits;
    uint32_t rate;
  } cases[] = {{"-r 11025 -b 8 -c 1", 1, 8, 11025},
               {"-r 44100 -b 16 -c 2", 2, 16, 44100},
               {"-r 22050 -b 16 -c 1", 1, 16, 22050}};
  for (const Case& c : cases) {
    vyktest::MakeDirs(folder_ + "/objs");
    std::string path = folder_ + "/objs/sox.sef";
    std::string cmd = std::string("sox -n ") + c.args + " -e " + (c.bits == 8 ? "unsigned" : "signed") +
                      " -t wav " + path + " synth 0.1 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    StopAllEffects();
    plat::headless::CaptureAudio(true);
    ASSERT_EQ(PlaySoundEffect("sox"), 1) << c.args;
    plat::SoundBuffer* b = EffectVoices.voices[EffectVoices.counter];
    ASSERT_NE(b, nullptr) << c.args;
    EXPECT_NEAR(plat::SoundBufferSize(b), c.rate / 10 * c.channels * c.bits / 8, c.channels * c.bits / 8)
        << c.args;
    plat::Sleep(200);
    auto out = plat::headless::CapturedAudio();
    // 100 ms of a sine, then silence.
    int peak = 0, lateFrames = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
      peak = std::max(peak, std::abs(static_cast<int>(out[i])));
      if (i / 2 > 2210 && out[i] != 0) ++lateFrames;
    }
    EXPECT_GT(peak, 20000) << c.args;
    EXPECT_EQ(lateFrames, 0) << c.args;
  }
}

}  // namespace

namespace {

TEST(WaveChunks, DamagedImagesNeverReadPastTheirBytes) {
  writers::WaveSpec spec;
  spec.extraChunks = {{"LIST", {1, 2, 3}}};
  const auto good = writers::WaveFile(std::vector<uint8_t>(41, 7), spec);
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> image = good;
    for (int n = next() % 4 + 1; n > 0; --n) image[next() % image.size()] = static_cast<uint8_t>(next());
    image.resize(next() % (image.size() + 1));
    std::vector<uint8_t> exact(image);  // sized to the byte, so that any overread is caught
    plat::WaveFormat f;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (FindWaveChunks(exact.data(), static_cast<uint32_t>(exact.size()), &f, &data, &size)) {
      ASSERT_GE(data, exact.data());
      ASSERT_LE(data + size, exact.data() + exact.size());
    }
  }
}

}  // namespace
