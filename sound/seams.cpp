// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "app/winmain.h"
#include "platform/audio.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/music.h"

int32_t CurrentBgmTrack = 255;
uint8_t MovieOpen = 0;
// SEAM(music, movie, mixer): storage of the settings these modules own.
uint32_t InstallKind = 2;
uint8_t UseDirectShowMovies = 1;
uint32_t VolumeLevel = 0;

namespace {
uint32_t g_volumeBase = 0;  // SEAM(mixer)
}

// SEAM(music): no music driver yet; it starts whenever sound is on.
bool SelectMusicDriver(int) {
  plat::Trace("seam SelectMusicDriver");
  return SoundEnabled != 0;
}
void ShutdownSound() {
  plat::Trace("seam ShutdownSound");
  plat::CloseAudioDevice();
}
void StopBgm() { plat::Trace("seam StopBgm"); }

// SEAM(effects): the device opens through the platform; there are no voices yet.
void ClearEffectVoices() { plat::Trace("seam ClearEffectVoices"); }
bool StartDirectSound() {
  if (!SoundEnabled) return false;
  return plat::OpenAudioDevice(22050, 16, 2);
}
void StopAllEffects() { plat::Trace("seam StopAllEffects"); }

// SEAM(mixer): no volume yet.
void InitMixerVolume() { plat::Trace("seam InitMixerVolume"); }
void RestoreMixerVolume() { plat::Trace("seam RestoreMixerVolume"); }
// SEAM(mixer): the base and level are kept, nothing is applied; like the mixer, idle while sound is off.
uint32_t GetVolumeBase() {
  plat::Trace("seam GetVolumeBase");
  return g_volumeBase;
}
void SetVolumeBase(uint32_t base) {
  plat::Trace("seam SetVolumeBase %u", base);
  if (SoundEnabled) g_volumeBase = base;
}
void SetVolumeLevel(uint32_t level) {
  plat::Trace("seam SetVolumeLevel %u", level);
  if (SoundEnabled) VolumeLevel = level;
}

// SEAM(movie): no movie player yet.
void CloseMovie() { MovieOpen = 0; }
void ShutdownMovieEngine() { plat::Trace("seam ShutdownMovieEngine"); }
