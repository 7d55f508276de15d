// The event table, its runner and the command slots.
#pragma once
#include <cstdint>

// [0]: no music chosen for the map yet (starting a track clears it); [1]: the map's volume not applied yet.
extern uint8_t MapMusicBytes[2];
