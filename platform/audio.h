// The sound device and its buffers.
#pragma once

namespace plat {

// Opens the output device in the given format; false when no device can be had.
bool OpenAudioDevice(int rate, int bits, int channels);
void CloseAudioDevice();
bool AudioDeviceOpen();

}  // namespace plat
