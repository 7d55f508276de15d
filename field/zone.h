// The zone job and the map state.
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

void FieldJob();

// The map state block of a saved game (664 bytes), through the scrambling writer and reader, one transfer per
// field; false unless every byte was transferred.
bool SaveMapState(int32_t file);
bool LoadMapState(int32_t file);
