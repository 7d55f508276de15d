// The music streamer's file reader on any bytes. The first byte is the track number (loop starts differ by
// track, 41 plays once), the rest its wave file "bgm\Z%03d.wav" in the program folder. The track is played on
// the headless audio device and the ring is played through twice, the play cursor moved one block per timer
// tick, so that every block is refilled from the file, past its end and from the loop start again; then the
// track fades out. The streamer's positions must stay inside the data it found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/program.h"
#include "fuzz/support.h"
#include "platform/audio.h"
#include "platform/headless/control.h"
#include "sound/effects.h"
#include "sound/music.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

void CheckPositions() {
  const BgmStreamer::Status s = MusicStreamer.GetStatus();
  if (s.state == 0) return;
  if (s.readPosition > s.dataSize) Finding("the read position passed the end of the data");
  if (s.loop && s.loopOffset != 0 && s.loopOffset >= s.dataSize) Finding("a loop start past the data");
  if (s.dataSize % 4) Finding("a data size of part of a frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::UseProgramFolder();
    SoundEnabled = 1;
    InstallKind = 1;
    if (!StartDirectSound() || !MusicStreamer.Init()) Finding("the headless sound device does not start");
    return true;
  }();
  (void)once;
  if (size < 1 || size > (1u << 20)) return 0;
  const int32_t track = data[0] == kBgmSilence ? 0 : data[0];
  char name[32];
  std::snprintf(name, sizeof name, "bgm/Z%03d.wav", track);
  fuzz::PutFile(name, data + 1, size - 1);
  QueuedBgmTrack = kBgmSilence;
  if (MusicStreamer.Play(track)) {
    plat::SoundBuffer* ring = MusicStreamer.GetStatus().ring;
    for (uint32_t tick = 0; tick < 2 * kBgmBlocks + 2; ++tick) {
      plat::SetSoundBufferPosition(ring, (tick % kBgmBlocks) * kBgmBlockBytes);
      MusicStreamer.Tick();
      CheckPositions();
    }
    MusicStreamer.FadeOut(kBgmSilence, 300);
    for (int tick = 0; tick < 8; ++tick) MusicStreamer.Tick();
  }
  MusicStreamer.Stop();
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
