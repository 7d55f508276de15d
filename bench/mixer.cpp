// Mixing one second of output (22,050 frames) with the eight effect voices, the ambient loop and the music ring
// all playing, in formats that need every conversion (8-bit, mono, 11,025 and 44,100 Hz, attenuated and panned).
// Reference: the plain saturating sum of ten 16-bit stereo sources already in the device format, the least any
// mixer must do for the same output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/system.h"

namespace {

constexpr uint32_t kFrames = 22050;

void PlayAll() {
  static bool started = false;
  if (started) return;
  started = true;
  plat::StartupWith(plat::BackendKind::Headless);
  plat::OpenAudioDevice(22050, 16, 2);
  struct Voice {
    uint16_t channels, bits;
    uint32_t rate;
    int32_t volume, pan;
  } voices[] = {
      {1, 8, 11025, 0, 0},       {1, 16, 22050, -300, 2000}, {2, 16, 44100, 0, -1500},
      {2, 8, 22050, -600, 0},    {1, 16, 11025, 0, 0},       {2, 16, 22050, 0, 0},
      {1, 8, 22050, -1000, 500}, {2, 16, 32000, 0, 0},       {2, 16, 22050, 0, 0},  // the ambient loop
      {2, 16, 22050, -800, 0},                                                      // the music ring, fading
  };
  for (const Voice& v : voices) {
    plat::WaveFormat f;
    f.channels = v.channels;
    f.bitsPerSample = v.bits;
    f.samplesPerSec = v.rate;
    f.blockAlign = static_cast<uint16_t>(v.channels * v.bits / 8);
    uint32_t bytes = v.rate * f.blockAlign;  // one second
    plat::SoundBuffer* b = plat::CreateSoundBuffer(f, bytes);
    void *p1, *p2;
    uint32_t n1, n2;
    plat::LockSoundBuffer(b, 0, bytes, &p1, &n1, &p2, &n2);
    uint8_t* p = static_cast<uint8_t*>(p1);
    for (uint32_t i = 0; i < n1; ++i) p[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
    plat::UnlockSoundBuffer(b);
    plat::SetSoundBufferVolume(b, v.volume);
    plat::SetSoundBufferPan(b, v.pan);
    plat::PlaySoundBuffer(b, true);
  }
  plat::SetMasterGain(50000);
}

void BM_MixOneSecondAllVoicesAndMusic(benchmark::State& state) {
  PlayAll();
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    plat::MixAudio(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("one iteration: 1 s of audio");
}
BENCHMARK(BM_MixOneSecondAllVoicesAndMusic)->Unit(benchmark::kMicrosecond);

void BM_ReferencePlainSum(benchmark::State& state) {
  std::vector<std::vector<int16_t>> sources(10, std::vector<int16_t>(kFrames * 2));
  for (size_t s = 0; s < sources.size(); ++s) {
    for (size_t i = 0; i < sources[s].size(); ++i) sources[s][i] = static_cast<int16_t>(i * (s + 3) * 37);
  }
  std::vector<int32_t> acc(kFrames * 2);
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    std::fill(acc.begin(), acc.end(), 0);
    for (const auto& src : sources) {
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += src[i];
    }
    for (size_t i = 0; i < acc.size(); ++i) {
      int32_t v = acc[i];
      out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("one iteration: 1 s of audio");
}
BENCHMARK(BM_ReferencePlainSum)->Unit(benchmark::kMicrosecond);

}  // namespace
