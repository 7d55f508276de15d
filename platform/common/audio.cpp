// The audio service: the device, sound buffers in their own formats, and the mixer that turns every playing
// buffer into the device's 16-bit stereo output (format conversion, resampling by linear interpolation,
// volume and pan on the decibel scale, the master gain, one saturation at the end).
//
// The output belongs to the backend (Backend::OpenAudioOutput): it pulls frames from the mixer (MixAudio), as
// an SDL callback does, or as a virtual clock's step does for exactly the frames the time it passed holds.
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/frametimes.h"
#include "platform/system.h"

namespace plat {

struct SoundBuffer {
  WaveFormat format;
  std::vector<uint8_t> bytes;
  uint32_t frames = 0;
  bool playing = false;
  bool looping = false;
  bool lost = false;
  bool locked = false;
  uint32_t lockOffset = 0;
  uint32_t lockBytes = 0;
  std::vector<uint8_t> staging;
  uint32_t frame = 0;     // the next source frame the mixer reads
  uint32_t phase = 0;     // fraction of a source frame, 1/65536
  uint32_t step = 65536;  // source frames per output frame, 1/65536
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  int32_t gainLeft = 65536;
  int32_t gainRight = 65536;
};

namespace {

struct AudioState {
  std::mutex lock;
  bool open = false;  // the backend's output is open
  int rate = 22050;
  uint32_t leadFrames = 441;
  std::vector<SoundBuffer*> buffers;
  uint32_t master = 65535;
  int32_t masterGain = 65536;
  std::vector<int32_t> acc;
};
AudioState& A() {
  static AudioState* state = new AudioState;  // lives until the very end: the output may still pull at exit
  return *state;
}

std::atomic<bool> g_forceReal{false};

bool MixerMissing() { return detail::Current().AudioFault(detail::AudioOp::Mixer); }

void UpdateStep(AudioState& a, SoundBuffer* b) {
  uint32_t hz = b->frequency ? b->frequency : b->format.samplesPerSec;
  b->step = static_cast<uint32_t>((static_cast<uint64_t>(hz) << 16) / static_cast<uint32_t>(a.rate));
  if (b->step == 0) b->step = 1;
}

inline int32_t SampleAt(const uint8_t* p, int bits) {
  if (bits == 8) return (static_cast<int32_t>(p[0]) - 128) << 8;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Mixes one buffer into the accumulator; a buffer played once stops at its end and goes back to 0.
template <int Bits, int Channels>
void MixOne(SoundBuffer* b, int32_t* acc, uint32_t frames) {
  constexpr uint32_t kAlign = Bits / 8 * Channels;
  const uint8_t* data = b->bytes.data();
  const uint32_t count = b->frames;
  const int32_t gl = b->gainLeft, gr = b->gainRight;
  uint32_t frame = b->frame, phase = b->phase;
  const uint32_t step = b->step;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* p = data + static_cast<size_t>(frame) * kAlign;
    int32_t l = SampleAt(p, Bits);
    int32_t r = Channels == 2 ? SampleAt(p + Bits / 8, Bits) : l;
    if (phase != 0) {
      uint32_t next = frame + 1 < count ? frame + 1 : (b->looping ? 0 : frame);
      const uint8_t* q = data + static_cast<size_t>(next) * kAlign;
      int32_t l2 = SampleAt(q, Bits);
      int32_t r2 = Channels == 2 ? SampleAt(q + Bits / 8, Bits) : l2;
      l += static_cast<int32_t>((static_cast<int64_t>(l2 - l) * phase) >> 16);
      r += static_cast<int32_t>((static_cast<int64_t>(r2 - r) * phase) >> 16);
    }
    acc[2 * i] += (l * gl) >> 16;
    acc[2 * i + 1] += (r * gr) >> 16;
    phase += step;
    frame += phase >> 16;
    phase &= 0xFFFF;
    if (frame >= count) {
      if (b->looping) {
        frame %= count;
      } else {
        b->playing = false;
        frame = 0;
        phase = 0;
        break;
      }
    }
  }
  b->frame = frame;
  b->phase = phase;
}

void MixLocked(AudioState& a, int16_t* out, uint32_t frames) {
  ZoneTimer zone(kZoneAudio);
  a.acc.assign(static_cast<size_t>(frames) * 2, 0);
  int32_t* acc = a.acc.data();
  for (SoundBuffer* b : a.buffers) {
    if (!b->playing || b->lost || b->frames == 0) continue;
    if (b->gainLeft == 0 && b->gainRight == 0) {
      // Silent: only the cursor moves.
      uint64_t pos = (static_cast<uint64_t>(b->frame) << 16) + b->phase + static_cast<uint64_t>(b->step) * frames;
      uint64_t whole = pos >> 16;
      if (whole >= b->frames && !b->looping) {
        b->playing = false;
        b->frame = b->phase = 0;
      } else {
        b->frame = static_cast<uint32_t>(whole % b->frames);
        b->phase = static_cast<uint32_t>(pos & 0xFFFF);
      }
      continue;
    }
    bool stereo = b->format.channels == 2;
    if (b->format.bitsPerSample == 16) {
      stereo ? MixOne<16, 2>(b, acc, frames) : MixOne<16, 1>(b, acc, frames);
    } else {
      stereo ? MixOne<8, 2>(b, acc, frames) : MixOne<8, 1>(b, acc, frames);
    }
  }
  const int64_t m = a.masterGain;
  for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) {
    int64_t v = (static_cast<int64_t>(acc[i]) * m) >> 16;
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

bool Alive(AudioState& a, const SoundBuffer* b) {
  return b && std::find(a.buffers.begin(), a.buffers.end(), b) != a.buffers.end();
}

}  // namespace

int32_t AttenuationGain(int32_t hundredthsDb) {
  if (hundredthsDb <= kVolumeMin) return 0;
  if (hundredthsDb >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

void ChannelGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right) {
  volume = std::clamp(volume, kVolumeMin, kVolumeMax);
  pan = std::clamp(pan, kPanLeft, kPanRight);
  *left = AttenuationGain(volume - (pan > 0 ? pan : 0));
  *right = AttenuationGain(volume + (pan < 0 ? pan : 0));
}

bool OpenAudioDevice(int rate, int bits, int channels) {
  AudioState& a = A();
  {
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.open) return true;
  }
  detail::Backend& backend = detail::Current();
  if (backend.AudioFault(detail::AudioOp::OpenDevice) || rate < 8000 || rate > 96000 ||
      (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
    Trace("audio-device-failed");
    return false;
  }
  // The output is opened without the service's lock: it may pull from the mixer at once.
  uint32_t lead = 441;
  if (!backend.OpenAudioOutput(rate, &lead)) {
    Trace("audio-device-failed");
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(a.lock);
    a.rate = rate;
    a.leadFrames = lead;
    a.open = true;
  }
  Trace("audio-device %d %d %d", rate, bits, channels);
  return true;
}

void CloseAudioDevice() {
  AudioState& a = A();
  {
    std::lock_guard<std::mutex> guard(a.lock);
    if (!a.open) return;
  }
  detail::Current().CloseAudioOutput();  // waits for a pull that is running
  {
    std::lock_guard<std::mutex> guard(a.lock);
    a.open = false;
    for (SoundBuffer* b : a.buffers) delete b;
    a.buffers.clear();
  }
  Trace("audio-device-closed");
}

bool AudioDeviceOpen() {
  std::lock_guard<std::mutex> guard(A().lock);
  return A().open;
}

SoundBuffer* CreateSoundBuffer(const WaveFormat& f, uint32_t bytes) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (!a.open) return nullptr;
  if (detail::Current().AudioFault(detail::AudioOp::CreateBuffer)) return nullptr;
  if (f.formatTag != 1 || (f.channels != 1 && f.channels != 2) ||
      (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.blockAlign != f.channels * f.bitsPerSample / 8 ||
      f.samplesPerSec < kFrequencyMin || f.samplesPerSec > kFrequencyMax || bytes < f.blockAlign ||
      bytes > (1u << 28)) {
    return nullptr;
  }
  auto* b = new SoundBuffer;
  b->format = f;
  b->format.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  b->bytes.assign(bytes, f.bitsPerSample == 8 ? 0x80 : 0);
  b->frames = bytes / f.blockAlign;
  UpdateStep(a, b);
  a.buffers.push_back(b);
  return b;
}

void ReleaseSoundBuffer(SoundBuffer* buffer) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  auto it = std::find(a.buffers.begin(), a.buffers.end(), buffer);
  if (it == a.buffers.end()) return;
  a.buffers.erase(it);
  delete buffer;
}

uint32_t SoundBufferSize(const SoundBuffer* buffer) {
  std::lock_guard<std::mutex> guard(A().lock);
  return Alive(A(), buffer) ? static_cast<uint32_t>(buffer->bytes.size()) : 0;
}

bool LockSoundBuffer(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                     uint32_t* bytes2) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (part1) *part1 = nullptr;
  if (bytes1) *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (!Alive(a, b) || b->lost || b->locked || bytes == 0 || bytes > b->bytes.size() || !part1 || !bytes1) {
    return false;
  }
  uint32_t size = static_cast<uint32_t>(b->bytes.size());
  offset %= size;
  uint32_t first = std::min(bytes, size - offset);
  if (first < bytes && (!part2 || !bytes2)) return false;
  // The caller writes into a copy, taken back at the unlock: the mixer never sees a half-written region.
  b->staging.resize(bytes);
  std::memcpy(b->staging.data(), b->bytes.data() + offset, first);
  if (first < bytes) std::memcpy(b->staging.data() + first, b->bytes.data(), bytes - first);
  b->locked = true;
  b->lockOffset = offset;
  b->lockBytes = bytes;
  *part1 = b->staging.data();
  *bytes1 = first;
  if (first < bytes) {
    *part2 = b->staging.data() + first;
    *bytes2 = bytes - first;
  }
  return true;
}

void UnlockSoundBuffer(SoundBuffer* b) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (!Alive(a, b) || !b->locked) return;
  uint32_t size = static_cast<uint32_t>(b->bytes.size());
  uint32_t first = std::min(b->lockBytes, size - b->lockOffset);
  std::memcpy(b->bytes.data() + b->lockOffset, b->staging.data(), first);
  if (first < b->lockBytes) std::memcpy(b->bytes.data(), b->staging.data() + first, b->lockBytes - first);
  b->locked = false;
}

bool PlaySoundBuffer(SoundBuffer* b, bool looping) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (!Alive(a, b) || b->lost) return false;
  b->playing = true;
  b->looping = looping;
  return true;
}

void StopSoundBuffer(SoundBuffer* b) {
  std::lock_guard<std::mutex> guard(A().lock);
  if (Alive(A(), b)) b->playing = false;
}

bool SoundBufferPlaying(const SoundBuffer* b) {
  std::lock_guard<std::mutex> guard(A().lock);
  return Alive(A(), b) && b->playing;
}

bool SetSoundBufferPosition(SoundBuffer* b, uint32_t offset) {
  std::lock_guard<std::mutex> guard(A().lock);
  if (!Alive(A(), b)) return false;
  uint32_t frame = offset / b->format.blockAlign;
  b->frame = frame < b->frames ? frame : 0;
  b->phase = 0;
  return true;
}

bool GetSoundBufferPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (!Alive(a, b)) return false;
  uint32_t align = b->format.blockAlign;
  uint32_t p = b->frame;
  uint32_t w = p;
  if (b->playing) {
    uint64_t lead = (static_cast<uint64_t>(a.leadFrames) * b->step + 0xFFFF) >> 16;
    uint64_t ahead = p + lead;
    w = b->looping ? static_cast<uint32_t>(ahead % b->frames)
                   : static_cast<uint32_t>(std::min<uint64_t>(ahead, b->frames - 1));
  }
  if (play) *play = p * align;
  if (write) *write = w * align;
  return true;
}

bool SetSoundBufferVolume(SoundBuffer* b, int32_t hundredthsDb) {
  std::lock_guard<std::mutex> guard(A().lock);
  if (!Alive(A(), b) || hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) return false;
  b->volume = hundredthsDb;
  ChannelGains(b->volume, b->pan, &b->gainLeft, &b->gainRight);
  return true;
}

int32_t SoundBufferVolume(const SoundBuffer* b) {
  std::lock_guard<std::mutex> guard(A().lock);
  return Alive(A(), b) ? b->volume : kVolumeMin;
}

bool SetSoundBufferPan(SoundBuffer* b, int32_t pan) {
  std::lock_guard<std::mutex> guard(A().lock);
  if (!Alive(A(), b) || pan < kPanLeft || pan > kPanRight) return false;
  b->pan = pan;
  ChannelGains(b->volume, b->pan, &b->gainLeft, &b->gainRight);
  return true;
}

bool SetSoundBufferFrequency(SoundBuffer* b, uint32_t hz) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  if (!Alive(a, b) || (hz != 0 && (hz < kFrequencyMin || hz > kFrequencyMax))) return false;
  b->frequency = hz;
  UpdateStep(a, b);
  return true;
}

bool SoundBufferLost(const SoundBuffer* b) {
  std::lock_guard<std::mutex> guard(A().lock);
  return Alive(A(), b) && b->lost;
}

bool RestoreSoundBuffer(SoundBuffer* b) {
  std::lock_guard<std::mutex> guard(A().lock);
  if (!Alive(A(), b)) return false;
  b->lost = false;
  return true;
}

bool GetMasterGain(uint32_t* value) {
  if (MixerMissing()) return false;
  std::lock_guard<std::mutex> guard(A().lock);
  *value = A().master;
  return true;
}

bool SetMasterGain(uint32_t value) {
  if (MixerMissing()) return false;
  value = std::min<uint32_t>(value, 65535);
  {
    AudioState& a = A();
    std::lock_guard<std::mutex> guard(a.lock);
    a.master = value;
    a.masterGain = static_cast<int32_t>((static_cast<uint64_t>(value) * 65536 + 32767) / 65535);
  }
  Trace("audio-gain %u", value);
  return true;
}

void MixAudio(int16_t* out, uint32_t frames) {
  AudioState& a = A();
  std::lock_guard<std::mutex> guard(a.lock);
  MixLocked(a, out, frames);
}

namespace detail {

void ForceRealAudio(bool on) { g_forceReal = on; }
bool RealAudioForced() { return g_forceReal; }

void NoteSoundBuffersLost() {
  std::lock_guard<std::mutex> guard(A().lock);
  for (SoundBuffer* b : A().buffers) {
    b->lost = true;
    b->playing = false;
  }
}

void CloseAudioAtExit() {
  StopAllTimers();
  CloseAudioDevice();
}

}  // namespace detail

}  // namespace plat
