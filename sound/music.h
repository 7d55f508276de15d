// Sound drivers and wave music streaming.
#pragma once
#include <cstdint>

// The track now playing; 255 is silence.
extern int32_t CurrentBgmTrack;
bool SelectMusicDriver(int driver);
void ShutdownSound();
void StopBgm();
