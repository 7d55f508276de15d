// The sound device, its sound buffers and the master gain.
//
// A sound buffer holds PCM bytes in its own format (8 or 16 bits, mono or stereo, any rate). Its cursors are
// byte offsets into the buffer: the play cursor is where the mixer will read next, the write cursor leads it
// by what the output has already committed (the region between them must not be written). A buffer played
// once stops at its end and reports position 0 again. Volume is an attenuation in hundredths of a decibel
// (0 full, -10000 silent); pan runs from -10000 (left only) to 10000 (right only) on the same scale.
// Every playing buffer is mixed into the device's output, scaled by the master gain (0..65535, linear), which
// stands for the wave-out volume: the system mixer is never touched.
//
// The mix: the device is 16-bit stereo at 22,050 Hz, a buffer's rate 100 Hz to 100 kHz. Each frame is converted,
// resampled by linear interpolation (a buffer at the device rate is copied sample for sample), scaled by its
// volume and pan on the decibel scale (amplitude 10^(hundredths / 2000); a positive pan attenuates the left
// channel by its value, a negative one the right), summed in 32 bits, scaled by the master gain and saturated
// once. A lock hands out a copy of the region (one part, or two where it wraps round the end) that the unlock
// writes back under the service's lock, so the mixer never reads a half-written block and no file is read under
// that lock.
//
// Outputs (the backend's OpenAudioOutput): in sdl, one SDL audio callback pulls from the mixer (SDL converts to
// the device's own format). A device that makes no sound is a device that failed: SDL's dummy driver (no device,
// or SDL_AUDIODRIVER=dummy) does not count as an open device, so the game's handling of a missing sound device
// runs (the yes/no box at start-up). Tests that want SDL's output without a sound card use its disk driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=...). In headless the output is virtual and follows the clock
// (platform/headless/audio_output.cpp, docs/headless.md); detail::ForceRealAudio (platform/backend.h) makes tests
// take the SDL output through the disk driver and thread timers instead, so the streamer is checked in real time
// with its three threads.
//
// Periodic timers (StartPeriodicTimer): in sdl a thread per timer that sleeps until its next period and skips the
// periods a stall made it miss; in headless the virtual clock drives them, stopping at each period inside a sleep
// so that the audio is mixed up to that moment and the callback runs there, on the sleeping thread. Tests step the
// music tick by tick by advancing the clock 100 ms at a time; nothing depends on wall time.
#pragma once
#include <cstdint>

namespace plat {

struct WaveFormat {
  uint16_t formatTag = 1;  // 1: PCM, the only kind accepted
  uint16_t channels = 2;
  uint32_t samplesPerSec = 22050;
  uint32_t avgBytesPerSec = 88200;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
};

inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 100000;

// Opens the output device in the given format (the primary buffer's); false when no device can be had.
bool OpenAudioDevice(int rate, int bits, int channels);
// Stops the output and releases every buffer still alive.
void CloseAudioDevice();
bool AudioDeviceOpen();

struct SoundBuffer;

// Null when there is no device, the format is not 8/16-bit PCM mono/stereo at 100..100,000 Hz with a matching
// block align, or the size holds no whole frame. The bytes start zeroed; volume 0, pan 0, original frequency.
SoundBuffer* CreateSoundBuffer(const WaveFormat& format, uint32_t bytes);
void ReleaseSoundBuffer(SoundBuffer* buffer);
uint32_t SoundBufferSize(const SoundBuffer* buffer);

// Locks `bytes` bytes from `offset` (taken modulo the size): one region, or two when the range wraps round the
// end. The regions are written back when the buffer is unlocked. One lock at a time; false when the buffer is
// lost, already locked, or the range is empty or longer than the buffer.
bool LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2);
void UnlockSoundBuffer(SoundBuffer* buffer);

bool PlaySoundBuffer(SoundBuffer* buffer, bool looping);
void StopSoundBuffer(SoundBuffer* buffer);
bool SoundBufferPlaying(const SoundBuffer* buffer);
// Moves the play cursor (rounded down to a whole frame).
bool SetSoundBufferPosition(SoundBuffer* buffer, uint32_t offset);
bool GetSoundBufferPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
bool SetSoundBufferVolume(SoundBuffer* buffer, int32_t hundredthsDb);
int32_t SoundBufferVolume(const SoundBuffer* buffer);
bool SetSoundBufferPan(SoundBuffer* buffer, int32_t pan);
// 0 restores the buffer's own rate.
bool SetSoundBufferFrequency(SoundBuffer* buffer, uint32_t hz);
// A lost buffer refuses locks until restored (the headless backend can lose them on purpose).
bool SoundBufferLost(const SoundBuffer* buffer);
bool RestoreSoundBuffer(SoundBuffer* buffer);

// The amplitude factor of an attenuation in hundredths of a decibel, in 1/65536 (65536 at 0, 0 at -10000).
int32_t AttenuationGain(int32_t hundredthsDb);
// The two channel factors of a volume and a pan, in 1/65536.
void ChannelGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right);

// The master gain: false when the system offers no mixer (the headless fault "audio-mixer").
bool GetMasterGain(uint32_t* value);
bool SetMasterGain(uint32_t value);

// Mixes `frames` frames of every playing buffer into interleaved 16-bit stereo at the device rate, as the
// output does. For the benchmarks; the backends call it themselves.
void MixAudio(int16_t* out, uint32_t frames);

}  // namespace plat
