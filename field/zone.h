// The zone job and the map state (its record: data/mapstate.h).
#pragma once
#include <cstdint>

#include "data/mapstate.h"

void FieldJob();

// The map state block of a saved game (664 bytes), through the scrambling writer and reader, one transfer per
// field; false unless every byte was transferred.
bool SaveMapState(int32_t file);
bool LoadMapState(int32_t file);
