// Sound drivers and wave music streaming: the music is streamed from "Z%03d.wav" through a looping ring of
// twelve 200 ms blocks that a 100 ms periodic timer refills.
//
// One mutex covers all the streamer's fields and its ring: every public operation takes it, the timer holds it for
// its whole tick (the tick's own stop and play of the queued track use the unlocked inner forms), and nothing
// holds it while pumping messages or sleeping (WaitFade, Delay, which sleep rather than spin). Shutdown stops the
// timer (joining its thread) before it closes the file and releases the ring. CurrentBgmTrack is atomic, as the
// window procedure reads it on the main thread. The wave files go through platform/mmio.h, whose RIFF descent
// checks every chunk size against the file.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/audio.h"
#include "platform/mmio.h"

inline constexpr uint32_t kBgmBlockBytes = 17640;
inline constexpr uint32_t kBgmBlocks = 12;
inline constexpr uint32_t kBgmRingBytes = kBgmBlockBytes * kBgmBlocks;  // 211,680
inline constexpr int32_t kBgmFadeFloor = -4000;
inline constexpr int32_t kBgmSilence = 255;
inline constexpr int kBgmLoopTracks = 70;

// Loop start of each track in milliseconds from the start of its data: 0 from the start, -1 played once.
// The map's music bytes, kept by the event runner: [0] no music chosen for the map yet (starting a track
// clears it); [1] the map's volume not applied yet.
extern uint8_t MapMusicBytes[2];

extern const int32_t BgmLoopTable[kBgmLoopTracks];
// The loop start in bytes of a track (a track beyond the table loops from its start); -1 when played once.
int32_t BgmLoopBytes(int32_t track);

// The clock-only driver: plays nothing, tells the time since its last play request.
class SoundDriver {
 public:
  virtual ~SoundDriver() = default;
  virtual bool OpenTrack(int32_t track);
  virtual bool Play(int32_t track);
  virtual bool Start();
  virtual void Pause();
  virtual void StartIfSoundOn();
  virtual void Stop();
  virtual void FadeOut(int32_t track, int32_t ms);
  virtual void WaitFade();
  virtual void SetVolume(int32_t volume);
  virtual int32_t IsPlaying();
  virtual void Delay(uint32_t ms);
  virtual bool Init();
  virtual void Shutdown();
  virtual void Reserved(int32_t a, int32_t b);
  virtual bool IsStreaming();
  // Hundredths of a second since the track started.
  virtual uint32_t GetPosition();
  virtual void PauseIfSoundOn();
  virtual void Resume(int32_t track);

 protected:
  uint32_t startTime_ = 0;
};

// The wave music streamer. One lock covers its fields and its ring: every operation takes it, and the timer
// holds it for a whole tick.
class BgmStreamer : public SoundDriver {
 public:
  bool OpenTrack(int32_t track) override;
  bool Play(int32_t track) override;
  bool Start() override;
  void Pause() override;
  void StartIfSoundOn() override;
  void Stop() override;
  void FadeOut(int32_t track, int32_t ms) override;
  void WaitFade() override;
  void SetVolume(int32_t volume) override;
  int32_t IsPlaying() override;
  bool Init() override;
  void Shutdown() override;
  bool IsStreaming() override;
  uint32_t GetPosition() override;
  void PauseIfSoundOn() override;
  void Resume(int32_t track) override;

  // The timer's work: account for the play cursor, refill at most one block, step a fade.
  void Tick();

  // What the streamer holds, for the inspector and the tests.
  struct Status {
    int32_t state, currentTrack, endBlock, nextBlock, fadeStep;
    bool fading, clockMode, loop;
    uint32_t readPosition, dataSize, loopOffset, bytesPlayed;
    plat::SoundBuffer* ring;
  };
  Status GetStatus();

 private:
  bool OpenTrackLocked(int32_t track);
  bool PlayLocked(int32_t track);
  bool StartLocked();
  void StopLocked();
  bool FillBlock(uint32_t block);

  std::mutex lock_;
  plat::SoundBuffer* ring_ = nullptr;
  plat::MmioFile* file_ = nullptr;
  uint32_t dataSize_ = 0;
  uint32_t dataOffset_ = 0;
  uint32_t timer_ = 0;
  uint32_t readPosition_ = 0;
  uint32_t loopOffset_ = 0;
  bool loop_ = false;
  int32_t endBlock_ = -1;
  uint32_t nextBlock_ = 0;
  int32_t volume_ = 0;
  int32_t fadeStep_ = 0;
  bool fading_ = false;
  int32_t currentTrack_ = kBgmSilence;
  int32_t state_ = 0;  // 0 stopped, 1 playing, 2 paused
  bool clockMode_ = false;
  uint32_t lastPlayCursor_ = 0;
  uint32_t bytesPlayed_ = 0;
};

extern SoundDriver ClockDriver;
extern BgmStreamer MusicStreamer;
extern SoundDriver* CurrentMusicDriver;
// Where the music files are: 1 under the program folder, 2 on the game disc (the "Install" setting).
extern uint32_t InstallKind;
// The track playing: 255 silence, -1 before the first track.
extern std::atomic<int32_t> CurrentBgmTrack;
// The track to play when the running fade ends (255 none), and the fade's level in hundredths of a decibel.
extern int32_t QueuedBgmTrack;
extern int32_t BgmFadeLevel;

// The periodic timer's callback (its argument is the streamer).
void BgmTick(void* streamer);

bool SelectMusicDriver(int driver);
void PlayBgmTrack(int32_t track);
void StopBgmTrack();
int PlayBgm(int32_t track, int32_t unused = 0);
int StopBgm();
void ChangeBgm(int32_t track, int32_t fadeMs, int32_t force);
void ShutdownSound();
void BgmPathFormat(char* out, size_t size, int32_t track);
// Opens a wave file at its "data" chunk; false (nothing left open) when it has none.
bool OpenWave(const char* path, plat::MmioFile** file, uint32_t* dataSize, uint32_t* dataOffset);

// The CD-audio interface: its device is never opened.
void PollCdTrack();
int32_t GetCdTrack();
int32_t PlayCdTrack(int32_t track);
