// The headless backend's audio output. It is virtual: whenever the virtual clock moves on, the mixer runs for
// exactly the frames that time holds, so that the cursors move with the clock and a capture holds every sample
// the program produced. Under ForceRealAudio the SDL output opens instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/headless/internal.h"

namespace plat::headless {
namespace {

constexpr uint32_t kLeadFrames = 441;  // the frames a pull takes, as the write cursor's lead: 20 ms at 22,050 Hz

struct Output {
  std::mutex lock;
  bool open = false;  // the virtual output
  bool real = false;  // the SDL output (ForceRealAudio)
  int rate = 22050;
  uint32_t anchorMs = 0;
  uint64_t framesMixed = 0;
  bool capturing = false;
  std::vector<int16_t> captured;
  std::string captureFile;
};
Output& O() {
  static Output* o = new Output;  // lives until the very end: a sleep may still mix at exit
  return *o;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint32_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  std::fclose(f);
}

}  // namespace

bool OpenAudioOutput(int rate, uint32_t* leadFrames) {
  Output& o = O();
  if (detail::RealAudioForced()) {
    if (!detail::OpenSdlAudio(rate, 2, leadFrames)) return false;
    std::lock_guard<std::mutex> guard(o.lock);
    o.real = true;
    return true;
  }
  uint32_t now = ClockNow();
  std::lock_guard<std::mutex> guard(o.lock);
  o.open = true;
  o.rate = rate;
  o.anchorMs = now;
  o.framesMixed = 0;
  if (const char* path = std::getenv("VYKRAN_AUDIO_CAPTURE"); path && *path) {
    o.captureFile = path;
    o.capturing = true;
    o.captured.clear();
  }
  *leadFrames = kLeadFrames;
  return true;
}

void CloseAudioOutput() {
  Output& o = O();
  bool real;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    real = o.real;
    o.real = false;
    o.open = false;
    if (!o.captureFile.empty()) {
      WriteWav(o.captureFile, o.captured, o.rate);
      o.captureFile.clear();
      o.capturing = false;
    }
  }
  if (real) detail::CloseSdlAudio();  // waits for a running callback
}

void MixOutputUntil(uint32_t now) {
  Output& o = O();
  std::lock_guard<std::mutex> guard(o.lock);
  if (!o.open) return;
  constexpr uint32_t kReanchorMs = 1000000;
  uint32_t since = now - o.anchorMs;
  if (static_cast<int32_t>(since) < 0) return;
  uint64_t due = static_cast<uint64_t>(since) * static_cast<uint32_t>(o.rate) / 1000;
  if (due > o.framesMixed) {
    uint64_t todo = due - o.framesMixed;
    int16_t chunk[2 * 2048];
    while (todo > 0) {
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(todo, 2048));
      MixAudio(chunk, n);
      if (o.capturing) o.captured.insert(o.captured.end(), chunk, chunk + 2 * n);
      todo -= n;
    }
    o.framesMixed = due;
  }
  if (since >= kReanchorMs) {
    o.anchorMs += kReanchorMs;
    o.framesMixed -= static_cast<uint64_t>(kReanchorMs) * static_cast<uint32_t>(o.rate) / 1000;
  }
}

void CaptureAudio(bool on) {
  std::lock_guard<std::mutex> guard(O().lock);
  O().capturing = on;
  O().captured.clear();
}

std::vector<int16_t> CapturedAudio() {
  std::lock_guard<std::mutex> guard(O().lock);
  return O().captured;
}

bool DumpCapturedAudio(const std::string& path) {
  std::vector<int16_t> samples;
  int rate;
  {
    std::lock_guard<std::mutex> guard(O().lock);
    samples = O().captured;
    rate = O().rate;
  }
  WriteWav(path, samples, rate);
  return true;
}

void LoseSoundBuffers() { detail::NoteSoundBuffersLost(); }

}  // namespace plat::headless
