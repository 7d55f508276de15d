// The map state: where the party is (zone, destination, field maps, the start event), who is in it, and two
// flag banks. The zone job owns it (field/zone.h); the roster, the inventory and the saved games read it.
#pragma once
#include <cstdint>

// The field's map state, in the order a saved game stores it.
struct MapStateRecord {
  int32_t discDrive = -1;
  char zone[12] = {};
  char destination[12] = {};
  char fieldMap[12] = {};
  char nextFieldMap[12] = {};
  int32_t startEvent = -1;
  char partySlots[8][12] = {};
  uint8_t flagBankA[256] = {};
  uint8_t flagBankC[256] = {};
};
static_assert(sizeof(MapStateRecord) == 664);
extern MapStateRecord MapState;
