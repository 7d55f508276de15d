// Music, volume and sound effects: BGM, BGMSTOP, VOLSTEP, VOLWAIT, BGMFADE, SE, VOLSET, SELOOP, NOP, VOLDOWN
// (551 to 560).
#include "sound/music.h"

#include <cstring>

#include "event/commands.h"
#include "event/party.h"
#include "field/loop.h"
#include "field/map.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/mixer.h"

int32_t StoredVolumeLevel = -1;

namespace {

constexpr int32_t kFullLevel = 31;
constexpr int32_t kRampEnd = 32;
constexpr int32_t kBgmChangeMs = 1000;

int32_t Level(int32_t v) { return v < 0 ? 0 : v > kFullLevel ? kFullLevel : v; }
void ApplyLevel(int32_t level) { SetVolumeLevel(static_cast<uint32_t>(Level(level))); }

// VOLSTEP: one level a frame towards the target; true when it is reached.
bool StepVolume(int32_t target) {
  target = Level(target);
  int32_t level = MapContents.musicLevel;
  if (MapMusicBytes[1] == 1) {
    // The map's volume not applied yet: start from the stored level (31 before any was stored).
    if (StoredVolumeLevel == -1) StoredVolumeLevel = kFullLevel;
    level = StoredVolumeLevel;
    MapContents.musicLevel = level;
  }
  if (level == target) {
    MapMusicBytes[1] = 0;
    return true;
  }
  level += level < target ? 1 : -1;
  MapContents.musicLevel = level;
  ApplyLevel(level);
  StoredVolumeLevel = level;
  MapMusicBytes[1] = 0;
  return false;
}

// VOLWAIT's and VOLDOWN's step: p1 more (p1 of 0 or less counts as 1); true once the ramp's end is reached.
bool Ramp(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const int32_t p1 = CommandParam(SlotCommand(slot), 1);
  s.step += p1 < 1 ? 1 : p1;
  return s.step >= kRampEnd;
}

}  // namespace

void RunBgm(int32_t slot) {
  const int32_t p1 = CommandParam(SlotCommand(slot), 1);
  if (p1 < 0 || p1 > kBgmSilence) {
    plat::Trace("event-bad-track %d", p1);
  } else {
    ChangeBgm(p1, kBgmChangeMs, 0);
    FieldScene.musicTrack = p1;
    MapMusicBytes[0] = 0;
  }
  FreeCommandSlot(slot);
}

void RunBgmStop(int32_t slot) {
  StopBgm();
  FreeCommandSlot(slot);
}

void RunVolStep(int32_t slot) {
  if (!StepVolume(CommandParam(SlotCommand(slot), 1))) return;
  FreeCommandSlot(slot);
}

// 32 / p1 frames, rounded up (p1 of 0 or less counts as 1).
void RunVolWait(int32_t slot) {
  if (!Ramp(slot)) return;
  FreeCommandSlot(slot);
}

// (31 / p1) x 100 ms.
void RunBgmFade(int32_t slot) {
  const int32_t p1 = CommandParam(SlotCommand(slot), 1);
  ChangeBgm(kBgmSilence, kFullLevel / (p1 < 1 ? 1 : p1) * 100, 0);
  FreeCommandSlot(slot);
}

void RunSe(int32_t slot) {
  char name[kCommandNameBytes + 1];
  EventItemText(&SlotCommand(slot), 4, kCommandNameBytes, name);
  PlaySoundEffect(name);
  FreeCommandSlot(slot);
}

void RunVolSet(int32_t slot) {
  const int32_t p1 = CommandParam(SlotCommand(slot), 1);
  ApplyLevel(p1);
  MapContents.soundLevel = Level(p1);
  FreeCommandSlot(slot);
}

void RunSeLoop(int32_t slot) {
  char name[kCommandNameBytes + 1];
  EventItemText(&SlotCommand(slot), 4, kCommandNameBytes, name);
  // A loop the sound layer could not start (a name that is no plain file name of the objs folder) has stopped
  // the old one and is not kept for map entry.
  std::memset(MapContents.ambientSound, 0, sizeof MapContents.ambientSound);
  if (PlayAmbientLoop(name)) std::memcpy(MapContents.ambientSound, name, std::strlen(name));
  FreeCommandSlot(slot);
}

void RunNop(int32_t slot) { FreeCommandSlot(slot); }

// 31 - step, four steps of 8 from 31 to 0 (p1 of 0 or less counts as 1).
void RunVolDown(int32_t slot) {
  const bool done = Ramp(slot);
  ApplyLevel(kFullLevel - SlotOf(slot).step);
  if (!done) return;
  FreeCommandSlot(slot);
}
