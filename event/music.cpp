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

}  // namespace

void RunSoundCommand(int32_t slot) {
  CommandSlot& s = SlotOf(slot);
  const EventCommand& c = SlotCommand(slot);
  const int32_t p1 = CommandParam(c, 1);
  char name[kCommandNameBytes + 1];
  switch (c.opcode) {
    case 551:  // BGM
      if (p1 < 0 || p1 > kBgmSilence) {
        plat::Trace("event-bad-track %d", p1);
        break;
      }
      ChangeBgm(p1, kBgmChangeMs, 0);
      FieldScene.musicTrack = p1;
      MapMusicBytes[0] = 0;
      break;
    case 552:  // BGMSTOP
      StopBgm();
      break;
    case 553:  // VOLSTEP
      if (!StepVolume(p1)) return;
      break;
    case 554:  // VOLWAIT: 32 / p1 frames, rounded up (p1 of 0 or less counts as 1)
      s.step += p1 < 1 ? 1 : p1;
      if (s.step < kRampEnd) return;
      break;
    case 555:  // BGMFADE: (31 / p1) x 100 ms
      ChangeBgm(kBgmSilence, kFullLevel / (p1 < 1 ? 1 : p1) * 100, 0);
      break;
    case 556:  // SE
      EventItemText(&c, 4, kCommandNameBytes, name);
      PlaySoundEffect(name);
      break;
    case 557:  // VOLSET
      ApplyLevel(p1);
      MapContents.soundLevel = Level(p1);
      break;
    case 558:  // SELOOP
      EventItemText(&c, 4, kCommandNameBytes, name);
      // A loop the sound layer could not start (a name that is no plain file name of the objs folder) has
      // stopped the old one and is not kept for map entry.
      std::memset(MapContents.ambientSound, 0, sizeof MapContents.ambientSound);
      if (PlayAmbientLoop(name)) std::memcpy(MapContents.ambientSound, name, std::strlen(name));
      break;
    case 560:  // VOLDOWN: 31 - step, four steps of 8 from 31 to 0 (p1 of 0 or less counts as 1)
      s.step += p1 < 1 ? 1 : p1;
      ApplyLevel(kFullLevel - s.step);
      if (s.step < kRampEnd) return;
      break;
    default:  // NOP
      break;
  }
  FreeCommandSlot(slot);
}
