// The SDL audio output: one device, one callback that pulls every playing buffer through the mixer. A device
// that makes no sound is no device: SDL's dummy driver counts as a device that failed to open, so the game's
// own handling of a missing sound device runs.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio.h"
#include "platform/backend.h"

namespace plat::detail {
namespace {

SDL_AudioDeviceID g_device = 0;
bool g_subsystem = false;

void Callback(void*, Uint8* stream, int len) {
  MixAudio(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

bool TryOpen(int rate, int channels, uint32_t* leadFrames) {
  if (!g_subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_subsystem = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  // 1,024 frames a callback (46 ms at 22,050 Hz): a sound started between two callbacks waits at most that
  // long, less than two of the game's frames, and the device's thread wakes half as often as at 512 (each wake
  // costs more than the mix itself).
  want.samples = 1024;
  want.callback = Callback;
  // SDL converts the mixer's format to the device's own when they differ.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    return false;
  }
  *leadFrames = have.samples;
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

}  // namespace

bool OpenSdlAudio(int rate, int channels, uint32_t* leadFrames) {
  if (g_device) return true;
  if (TryOpen(rate, channels, leadFrames)) return true;
  if (g_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystem = false;
  }
  return false;
}

void CloseSdlAudio() {
  if (g_device) SDL_CloseAudioDevice(g_device);  // waits for a running callback
  g_device = 0;
  if (g_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_subsystem = false;
}

}  // namespace plat::detail
