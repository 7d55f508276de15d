/*
 * Keeps a base and a level, and reapplies their scaled product as master gain whenever either
 * changes; the gain found at start is saved for restoring.
 */
#include "sound/mixer.h"

#include "base/program.h"
#include "platform/audio.h"

VolumeMixer GameMixer;
uint32_t VolumeLevel = 0;

namespace {
// Without a mixer nothing is applied; the base is kept all the same.
void Apply(uint32_t value) { plat::SetMasterGain(value); }
}  // namespace

uint32_t GetVolumeBase() { return GameMixer.base; }

void SetVolumeBase(uint32_t base) {
  if (!SoundEnabled) return;
  GameMixer.base = base;
  // Multiplying first keeps precision: base 65535 at level 31 gives 2031585 / 32 = 63487.
  GameMixer.applied = VolumeLevel * base / 32;
  Apply(GameMixer.applied);
}

void SetVolumeLevel(uint32_t level) {
  if (!SoundEnabled) return;
  VolumeLevel = level;
  GameMixer.applied = GameMixer.base * level / 32;
  Apply(GameMixer.applied);
}

void InitMixerVolume() {
  if (!SoundEnabled) return;
  uint32_t start = 0;
  if (plat::GetMasterGain(&start)) GameMixer.startValue = start;
  Apply(GameMixer.startValue);
  // Rescales by the current level, so a VolumeLevel still at 0 mutes the gain until SetVolumeLevel
  // raises it.
  SetVolumeBase(GameMixer.startValue);
}

void RestoreMixerVolume() {
  if (!SoundEnabled) return;
  GameMixer.applied = GameMixer.startValue;
  Apply(GameMixer.applied);
}
