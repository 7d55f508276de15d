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

// SEAM(movie): no movie player yet.
void CloseMovie() { MovieOpen = 0; }
void ShutdownMovieEngine() { plat::Trace("seam ShutdownMovieEngine"); }
