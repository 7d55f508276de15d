// The wave-out volume.
#pragma once

void InitMixerVolume();
void RestoreMixerVolume();
