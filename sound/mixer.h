// The wave-out volume: the player's volume base scaled by the level that maps and events set. On this system
// it is the game's own master gain; the system mixer is never touched.
#pragma once
#include <cstdint>

struct VolumeMixer {
  uint32_t base = 0;        // 0..65535, the "_SynVol" setting
  uint32_t applied = 0;     // base * level / 32, the value last applied
  uint32_t startValue = 0;  // the wave-out volume found at start, put back at exit
};
extern VolumeMixer GameMixer;
// The volume level, 0..31 (the settings set 31).
extern uint32_t VolumeLevel;

void InitMixerVolume();
void RestoreMixerVolume();
// The volume base chosen by the player (0..65535, the "_SynVol" setting) and the level (0..31) that maps set;
// the applied volume is base x level / 32. Both setters do nothing while sound is off.
uint32_t GetVolumeBase();
void SetVolumeBase(uint32_t base);
void SetVolumeLevel(uint32_t level);
