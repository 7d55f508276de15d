// The sound device and sound effects on their voices.
#pragma once

void ClearEffectVoices();
bool StartDirectSound();
void StopAllEffects();
