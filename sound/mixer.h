// The wave-out volume.
#pragma once

#include <cstdint>

void InitMixerVolume();
void RestoreMixerVolume();
// The volume base chosen by the player (0..65535, the "_SynVol" setting) and the level (0..31) that maps set;
// the applied volume is base x level / 32. Both setters do nothing while sound is off.
uint32_t GetVolumeBase();
void SetVolumeBase(uint32_t base);
void SetVolumeLevel(uint32_t level);
extern uint32_t VolumeLevel;
