// The sound device. The headless backend mixes on demand; its device fails only by injected fault.
#include "platform/audio.h"
#include "platform/headless/control.h"
#include "platform/system.h"

namespace plat {
namespace {
bool g_open = false;
}

bool OpenAudioDevice(int rate, int bits, int channels) {
  if (g_open) return true;
  if (CurrentBackend() == BackendKind::Headless && headless::FaultSet("audio-device")) {
    Trace("audio-device-failed");
    return false;
  }
  g_open = true;
  Trace("audio-device %d %d %d", rate, bits, channels);
  return true;
}

void CloseAudioDevice() {
  if (!g_open) return;
  g_open = false;
  Trace("audio-device-closed");
}

bool AudioDeviceOpen() { return g_open; }

}  // namespace plat
