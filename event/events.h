// The event table, its runner and the command slots.
#pragma once
#include <cstdint>

// [0]: no music chosen for the map yet (starting a track clears it); [1]: the map's volume not applied yet.
extern uint8_t MapMusicBytes[2];

// The event state of a saved game (24 bytes per event of the map, the command slots, the pending start),
// through the scrambling writer and reader; false unless every byte was transferred.
bool SaveEventState(int32_t file);
bool LoadEventState(int32_t file);
