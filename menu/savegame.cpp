/*
 * Checks a save slot and, only once it has passed, sets the shared map and field state for its
 * restore; a refused slot returns before any of that is written.
 */
#include "menu/savegame.h"

#include <cstring>

#include "base/files.h"
#include "base/names.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/fieldsave.h"
#include "field/loop.h"
#include "field/player.h"
#include "field/zone.h"
#include "menu/worldmap.h"
#include "platform/files.h"
#include "platform/system.h"
#include "sound/music.h"

bool CheckSaveSlot(int slot) {
  SaveHeader header{};
  if (VerifySaveSlot(slot, &header) != SlotCheck::kPassed) {
    ShowBrokenSaveNotice();
    return false;
  }
  // Cleared first because the copy stops at the name's end, so a shorter name would otherwise keep
  // the old one's tail.
  std::memset(MapState.destination, 0, sizeof MapState.destination);
  std::memcpy(MapState.destination, header.zone, strnlen(header.zone, sizeof header.zone));
  FieldScene.restoreSlot = slot;
  std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
  FieldScene.paused = 0;
  MapCompletion();
  StopBgm();
  return true;
}
