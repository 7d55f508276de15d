// Sound drivers and wave music streaming.
#pragma once
#include <cstdint>

// The track now playing; 255 is silence.
extern int32_t CurrentBgmTrack;
// Where the music files are: 1 under the program folder, 2 on the game disc (the "Install" setting).
extern uint32_t InstallKind;
bool SelectMusicDriver(int driver);
void ShutdownSound();
void StopBgm();
