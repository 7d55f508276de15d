/*
 * Plays background music through one of two interchangeable drivers: a streamer that feeds a wave
 * file into a sound ring, and a silent one that only measures time. The free functions at the end
 * check that sound is on and pass requests to the current driver. In the streamer a play request
 * opens the file, fills the first blocks and starts the ring; from then on Tick, run by the timer,
 * refills blocks, notices the end of a track and carries fades through to the queued track. Init
 * must come before any track can play, because the streamer refuses to play without its ring.
 * Functions ending in Locked, and FillBlock, expect the caller to hold the streamer's lock
 * already.
 */
#include "sound/music.h"

#include <cstdio>
#include <cstring>

#include "base/disc.h"
#include "base/program.h"
#include "platform/system.h"
#include "sound/effects.h"

// clang-format off
const int32_t BgmLoopTable[kBgmLoopTracks] = {
    0,     0,     16000, 42597, 47900, 27500, 0,     18449, 0,     0,      // 0..9
    0,     23929, 19300, 29600, 200,   4263,  0,     10100, 8000,  1609,   // 10..19
    229,   0,     620,   0,     428,   12145, 1689,  0,     11601, 0,      // 20..29
    30820, 4669,  0,     24060, 0,     0,     0,     32260, 0,     0,      // 30..39
    0,     -1,    29,    0,     0,     0,     0,     0,     0,     0,      // 40..49
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,      // 50..59
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,      // 60..69
};
// clang-format on

uint8_t MapMusicBytes[2] = {0, 0};

SoundDriver ClockDriver;
BgmStreamer MusicStreamer;
// Starts on the clock driver, so calls made before SelectMusicDriver still have a valid object to
// reach.
SoundDriver* CurrentMusicDriver = &ClockDriver;
std::atomic<int32_t> CurrentBgmTrack{-1};
// Until the settings are read: on the disc, as a missing setting gives.
uint32_t InstallKind = 2;
int32_t QueuedBgmTrack = kBgmSilence;
int32_t BgmFadeLevel = 0;

// One millisecond is 88.2 bytes (22,050 frames of 4 bytes a second), and the mask rounds down to a
// whole stereo frame. For track 24, 428 ms gives 37,749 and then 37,748. Without the mask a loop
// could begin inside a sample and swap or garble the channels.
int32_t BgmLoopBytes(int32_t track) {
  int32_t ms = track >= 0 && track < kBgmLoopTracks ? BgmLoopTable[track] : 0;
  if (ms < 0) return -1;
  return static_cast<int32_t>((static_cast<int64_t>(ms) * 882 / 10) & ~int64_t{3});
}

// ---- the clock-only driver ----

bool SoundDriver::OpenTrack(int32_t) { return false; }
// Returns false because nothing is heard, yet the start time is recorded so that GetPosition
// counts from this request.
bool SoundDriver::Play(int32_t) {
  startTime_ = plat::Millis();
  return false;
}
bool SoundDriver::Start() { return false; }
void SoundDriver::Pause() {}
void SoundDriver::StartIfSoundOn() {}
void SoundDriver::Stop() {}
void SoundDriver::FadeOut(int32_t, int32_t) {}
void SoundDriver::WaitFade() {}
void SoundDriver::SetVolume(int32_t) {}
int32_t SoundDriver::IsPlaying() { return 0; }
void SoundDriver::Delay(uint32_t ms) {
  // Waits on the clock; sleeping rather than spinning lets the timer and the audio run meanwhile.
  uint32_t start = plat::Millis();
  // The elapsed time is measured again after each sleep, so an early wake-up only leads to a
  // shorter second sleep: after 200 ms of a 500 ms delay, 300 ms are asked for. As gone is below
  // ms inside the loop, the subtraction cannot wrap.
  for (uint32_t gone = 0; gone < ms; gone = plat::Millis() - start) plat::Sleep(ms - gone);
}
bool SoundDriver::Init() { return true; }
void SoundDriver::Shutdown() {}
void SoundDriver::Reserved(int32_t, int32_t) {}
bool SoundDriver::IsStreaming() { return false; }
uint32_t SoundDriver::GetPosition() { return (plat::Millis() - startTime_) / 10; }
void SoundDriver::PauseIfSoundOn() {}
void SoundDriver::Resume(int32_t) {}

// ---- files ----

void BgmPathFormat(char* out, size_t size, int32_t track) {
  // ProgramFolder gets a separator here, while DiscRoot must already end with one. Track 7 becomes
  // Z007.wav in either place.
  if (InstallKind == 1) {
    std::snprintf(out, size, "%s\\bgm\\Z%03d.wav", ProgramFolder.c_str(), track);
  } else {
    std::snprintf(out, size, "%sbgm\\Z%03d.wav", DiscRoot.c_str(), track);
  }
}

// On success the caller owns the file and must close it. The probe read leaves the file position
// at byte 20, not at the samples, so the caller has to seek to dataOffset before streaming.
bool OpenWave(const char* path, plat::MmioFile** file, uint32_t* dataSize, uint32_t* dataOffset) {
  *file = nullptr;
  plat::MmioFile* f = plat::MmioOpen(path);
  if (!f) return false;
  plat::MmioChunk riff, data;
  riff.formType = plat::MmioFourCC('W', 'A', 'V', 'E');
  data.id = plat::MmioFourCC('d', 'a', 't', 'a');
  uint8_t probe[4];
  // Every size was checked against the file by the descent.
  bool ok = plat::MmioDescend(f, &riff, nullptr, plat::MmioFind::Riff) &&
            plat::MmioDescend(f, &data, &riff, plat::MmioFind::Chunk) && plat::MmioSeek(f, 16, 0) == 16 &&
            plat::MmioRead(f, probe, 4) == 4;
  if (!ok) {
    plat::MmioClose(f);
    return false;
  }
  *file = f;
  *dataSize = data.size & ~3u;  // whole stereo frames only, so that the ring never slips half a frame
  *dataOffset = data.dataOffset;
  return true;
}

// ---- the streamer ----

void BgmTick(void* streamer) { static_cast<BgmStreamer*>(streamer)->Tick(); }

// Writes one ring block from the file's current position, which must match readPosition_. When the
// data runs out inside the block, the rest is filled from the loop region or with silence. Each
// exit after the lock unlocks the ring again.
bool BgmStreamer::FillBlock(uint32_t block) {
  // A position equal to the data size is still valid: a track that ends exactly on a block border
  // then gives a block with nothing to take and all of it to pad.
  if (readPosition_ > dataSize_ || !file_) return false;
  uint32_t take = dataSize_ - readPosition_ < kBgmBlockBytes ? dataSize_ - readPosition_ : kBgmBlockBytes;
  uint32_t pad = kBgmBlockBytes - take;
  if (plat::SoundBufferLost(ring_)) plat::RestoreSoundBuffer(ring_);
  void* part = nullptr;
  uint32_t bytes = 0;
  if (!plat::LockSoundBuffer(ring_, kBgmBlockBytes * block, kBgmBlockBytes, &part, &bytes, nullptr, nullptr)) {
    return false;
  }
  uint8_t* at = static_cast<uint8_t*>(part);
  if (take && plat::MmioRead(file_, at, static_cast<int32_t>(take)) != static_cast<int32_t>(take)) {
    plat::UnlockSoundBuffer(ring_);
    return false;
  }
  readPosition_ += take;
  if (pad > 0) {
    if (loop_ && dataSize_ > loopOffset_) {
      // The rest of the block comes from the loop start, as often as a short loop region needs.
      uint32_t region = dataSize_ - loopOffset_;
      uint32_t filled = take;
      // With 5,000 bytes taken and a 6,000-byte loop region, the passes copy 6,000, 6,000 and 640
      // bytes to reach 17,640. The read position ends 640 bytes past the loop start, where the
      // next block goes on.
      while (filled < kBgmBlockBytes) {
        uint32_t n = kBgmBlockBytes - filled < region ? kBgmBlockBytes - filled : region;
        if (plat::MmioSeek(file_, static_cast<int32_t>(dataOffset_ + loopOffset_), 0) < 0 ||
            plat::MmioRead(file_, at + filled, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) {
          plat::UnlockSoundBuffer(ring_);
          return false;
        }
        filled += n;
        readPosition_ = loopOffset_ + n;
      }
    } else {
      // Only the first padded block is remembered; later silent blocks must not move the mark,
      // since Tick stops the track when the play cursor enters it.
      if (endBlock_ == -1) endBlock_ = static_cast<int32_t>(block);
      std::memset(at + take, 0, pad);
    }
  }
  plat::UnlockSoundBuffer(ring_);
  return true;
}

// Any file already open must be closed first, because OpenWave overwrites file_. If opening fails,
// the current track numbers stay as they were.
bool BgmStreamer::OpenTrackLocked(int32_t track) {
  char path[600];
  BgmPathFormat(path, sizeof path, track);
  if (!OpenWave(path, &file_, &dataSize_, &dataOffset_)) return false;
  currentTrack_ = track;
  CurrentBgmTrack = track;
  int32_t loopBytes = BgmLoopBytes(track);
  loop_ = loopBytes >= 0;
  // A loop start at or past the end of a short file loops the whole track.
  loopOffset_ = loop_ && static_cast<uint32_t>(loopBytes) < dataSize_ ? static_cast<uint32_t>(loopBytes) : 0;
  readPosition_ = 0;
  plat::SetSoundBufferPosition(ring_, 0);
  lastPlayCursor_ = 0;
  bytesPlayed_ = 0;
  endBlock_ = -1;
  // FillBlock reads on from wherever the file stands, so this seek has to come before the first
  // fill. Five blocks give one second of sound before the timer has to add more.
  plat::MmioSeek(file_, static_cast<int32_t>(dataOffset_), 0);
  for (uint32_t b = 0; b < 5; ++b) FillBlock(b);
  nextBlock_ = 5;
  return true;
}

// Sets the volume again because a fade may have left the ring quieter than volume_.
bool BgmStreamer::StartLocked() {
  plat::SetSoundBufferVolume(ring_, volume_);
  plat::PlaySoundBuffer(ring_, true);
  state_ = 1;
  fading_ = false;
  clockMode_ = false;
  return true;
}

void BgmStreamer::StopLocked() {
  if (state_ == 0) return;
  state_ = 0;
  endBlock_ = -1;
  currentTrack_ = kBgmSilence;
  CurrentBgmTrack = kBgmSilence;
  plat::StopSoundBuffer(ring_);
  plat::MmioClose(file_);
  file_ = nullptr;
  fading_ = false;
}

// False does not always mean failure: asking for the track already current also returns false and
// leaves it untouched.
bool BgmStreamer::PlayLocked(int32_t track) {
  if (!SoundEnabled || !ring_) return false;
  if (track == currentTrack_ || track == kBgmSilence) return false;
  if (state_ != 0) StopLocked();
  // When the file cannot be opened, the position runs on the clock instead, so callers that time
  // themselves by GetPosition still see it advance.
  if (!OpenTrackLocked(track)) {
    startTime_ = plat::Millis();
    clockMode_ = true;
    return false;
  }
  return StartLocked();
}

bool BgmStreamer::OpenTrack(int32_t track) {
  if (!SoundEnabled) return false;
  std::lock_guard<std::mutex> guard(lock_);
  if (!ring_) return false;
  plat::MmioClose(file_);
  file_ = nullptr;
  return OpenTrackLocked(track);
}

bool BgmStreamer::Play(int32_t track) {
  if (!SoundEnabled) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return PlayLocked(track);
}

bool BgmStreamer::Start() {
  if (!SoundEnabled) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return ring_ && StartLocked();
}

// The file, the ring's contents and a running fade are all kept. Tick does nothing in state 2, so
// a fade stands still until Resume.
void BgmStreamer::Pause() {
  if (!SoundEnabled) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ != 1) return;  // only a playing track pauses
  state_ = 2;
  plat::StopSoundBuffer(ring_);
}

void BgmStreamer::StartIfSoundOn() { Start(); }

void BgmStreamer::Stop() {
  if (!SoundEnabled) return;
  std::lock_guard<std::mutex> guard(lock_);
  StopLocked();
}

// The fade drops by an equal step on each 100 ms tick: 2,000 ms gives 20 steps of -200, and
// anything under 200 ms gives a single step of -4,000. Unless a track is playing nothing is
// queued, so the requested track does not start.
void BgmStreamer::FadeOut(int32_t track, int32_t ms) {
  if (!SoundEnabled) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (fading_) {
    QueuedBgmTrack = track;  // the running fade goes on at its own speed
    return;
  }
  if (state_ != 1) return;
  int32_t steps = ms / 100;
  if (steps < 1) steps = 1;
  QueuedBgmTrack = track;
  fadeStep_ = kBgmFadeFloor / steps;
  BgmFadeLevel = 0;
  fading_ = true;
}

// Tick clears fading_ under the lock, so the lock is taken only for each look at the flag. The
// 3,000 ms limit ends the wait when a fade cannot finish, for instance while paused.
void BgmStreamer::WaitFade() {
  if (!SoundEnabled) return;
  uint32_t start = plat::Millis();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!fading_) return;
    }
    if (plat::Millis() - start >= 3000) return;
    PumpMessages();
    plat::Sleep(10);
  }
}

void BgmStreamer::SetVolume(int32_t volume) {
  std::lock_guard<std::mutex> guard(lock_);
  volume_ = volume;
  if (ring_) plat::SetSoundBufferVolume(ring_, volume);
}

// Returns the state itself, so a paused track (2) also counts as nonzero.
int32_t BgmStreamer::IsPlaying() {
  std::lock_guard<std::mutex> guard(lock_);
  return state_;
}

bool BgmStreamer::Init() {
  if (!SoundEnabled) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A repeated Init stops here, which keeps a second timer from being started.
    if (ring_) return true;
    plat::WaveFormat format;  // 22,050 Hz, 2 channels, 16 bits
    ring_ = plat::CreateSoundBuffer(format, kBgmRingBytes);
    if (!ring_) return false;
  }
  timer_ = plat::StartPeriodicTimer(100, BgmTick, this);
  // The ring is released when the timer fails; otherwise the next Init would find it and report
  // success with nothing to refill it.
  if (timer_ == 0) {
    std::lock_guard<std::mutex> guard(lock_);
    plat::ReleaseSoundBuffer(ring_);
    ring_ = nullptr;
    return false;
  }
  return true;
}

// The timer is stopped without holding the lock: stopping waits for its thread, and a tick waiting
// for the same lock would never finish.
void BgmStreamer::Shutdown() {
  if (!SoundEnabled) return;
  // The timer is gone before the file and the ring are: no tick can run on a released ring.
  if (timer_) plat::StopPeriodicTimer(timer_);
  timer_ = 0;
  std::lock_guard<std::mutex> guard(lock_);
  StopLocked();
  plat::MmioClose(file_);
  file_ = nullptr;
  plat::ReleaseSoundBuffer(ring_);
  ring_ = nullptr;
  // As constructed: a later Init starts afresh.
  currentTrack_ = kBgmSilence;
  clockMode_ = false;
  fading_ = false;
  volume_ = 0;
}

bool BgmStreamer::IsStreaming() { return true; }

// Adds what has played since the last tick without storing it, leaving the accounting to Tick. At
// 88,200 bytes a second, dividing by 882 gives hundredths of a second.
uint32_t BgmStreamer::GetPosition() {
  std::lock_guard<std::mutex> guard(lock_);
  if (clockMode_ || !ring_) return SoundDriver::GetPosition();
  uint32_t play = 0;
  plat::GetSoundBufferPosition(ring_, &play, nullptr);
  uint32_t delta = play >= lastPlayCursor_ ? play - lastPlayCursor_ : play + kBgmRingBytes - lastPlayCursor_;
  return (bytesPlayed_ + delta) / 882;
}

void BgmStreamer::PauseIfSoundOn() { Pause(); }

// A paused track continues where it stopped and the argument is ignored; the argument matters only
// when nothing is loaded to continue.
void BgmStreamer::Resume(int32_t track) {
  std::lock_guard<std::mutex> guard(lock_);
  if (state_ == 2) {
    plat::PlaySoundBuffer(ring_, true);
    state_ = 1;
  } else if (state_ == 0) {
    PlayLocked(track);
  }
}

void BgmStreamer::Tick() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!SoundEnabled || state_ != 1) return;
  uint32_t play = 0, write = 0;
  plat::GetSoundBufferPosition(ring_, &play, &write);
  uint32_t playBlock = play / kBgmBlockBytes, writeBlock = write / kBgmBlockBytes;
  // A cursor below the last one has wrapped round the ring: from 211,000 to 1,000 counts as 1,680
  // bytes.
  bytesPlayed_ += play >= lastPlayCursor_ ? play - lastPlayCursor_ : play + kBgmRingBytes - lastPlayCursor_;
  lastPlayCursor_ = play;
  if (static_cast<int32_t>(playBlock) == endBlock_) {
    StopLocked();
    return;
  }
  // The blocks under the play and write cursors are left alone, as the device may be using them.
  // One refill per tick is enough, since a block lasts two ticks. A failed fill leaves nextBlock_
  // unchanged, so the next tick tries that block again.
  if (nextBlock_ != playBlock && nextBlock_ != writeBlock && FillBlock(nextBlock_)) {
    nextBlock_ = (nextBlock_ + 1) % kBgmBlocks;
  }
  if (fading_) {
    BgmFadeLevel += fadeStep_;
    if (BgmFadeLevel <= kBgmFadeFloor) {
      // Stopping first resets currentTrack_ to silence, which lets PlayLocked accept the same
      // track again after a forced change. The volume is restored here too, for the case where no
      // track follows.
      StopLocked();
      plat::SetSoundBufferVolume(ring_, volume_);
      if (QueuedBgmTrack != kBgmSilence && QueuedBgmTrack != -1) PlayLocked(QueuedBgmTrack);
      fading_ = false;
    } else {
      plat::SetSoundBufferVolume(ring_, BgmFadeLevel);
    }
  }
}

BgmStreamer::Status BgmStreamer::GetStatus() {
  std::lock_guard<std::mutex> guard(lock_);
  // The values are matched to the fields by position, so their order must follow the declaration
  // of Status.
  return Status{state_,        currentTrack_, endBlock_,   static_cast<int32_t>(nextBlock_),
                fadeStep_,     fading_,       clockMode_,  loop_,
                readPosition_, dataSize_,     loopOffset_, bytesPlayed_,
                ring_};
}

// ---- the free functions ----

bool SelectMusicDriver(int driver) {
  if (!SoundEnabled) return false;
  // Zero selects the streamer and any other value the clock. The driver used before is not stopped
  // or shut down.
  CurrentMusicDriver = driver ? &ClockDriver : static_cast<SoundDriver*>(&MusicStreamer);
  return CurrentMusicDriver->Init();
}

void PlayBgmTrack(int32_t track) {
  if (!SoundEnabled) return;
  plat::Trace("bgm play %d", static_cast<int>(track));
  CurrentMusicDriver->Play(track);
  // Cleared even when the driver could not play the track.
  MapMusicBytes[0] = 0;
}

void StopBgmTrack() {
  if (!SoundEnabled) return;
  plat::Trace("bgm stop");
  CurrentMusicDriver->Stop();
}

int PlayBgm(int32_t track, int32_t) {
  PlayBgmTrack(track);
  return 1;
}

int StopBgm() {
  StopBgmTrack();
  return 1;
}

// With track 5 playing, a change to 12 over 2,000 ms returns at once; Tick lowers the volume for
// twenty ticks and then starts 12. A change to silence takes the same path and simply ends with
// nothing queued.
void ChangeBgm(int32_t track, int32_t fadeMs, int32_t force) {
  if (!SoundEnabled) return;
  // Read once into a local, because the timer thread can change the track between the tests below.
  int32_t current = CurrentBgmTrack;
  if (track == current && track != kBgmSilence && !force) return;
  plat::Trace("bgm change %d from %d fade %d", static_cast<int>(track), static_cast<int>(current),
              static_cast<int>(fadeMs));
  // Before the first track (-1) there is nothing to fade either: the new track starts at once.
  if (track != kBgmSilence && (current == kBgmSilence || current == -1)) {
    PlayBgmTrack(track);
    return;
  }
  CurrentMusicDriver->FadeOut(track, fadeMs);
}

void ShutdownSound() {
  if (!SoundEnabled) return;
  StopAllEffects();
  StopBgmTrack();
  CurrentMusicDriver->Delay(500);
  CurrentMusicDriver->Shutdown();
}

void PollCdTrack() {}
int32_t GetCdTrack() { return 0; }
int32_t PlayCdTrack(int32_t) { return 0; }
