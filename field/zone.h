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
extern MapStateRecord MapState;

void FieldJob();
