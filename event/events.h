// The event table, its runner and the command slots.
#pragma once
#include <cstdint>

#include "sound/music.h"

// MapMusicBytes, the map's music bytes the runner keeps, live with the music (sound/music.h).

// The event state of a saved game (24 bytes per event of the map, the command slots, the pending start),
// through the scrambling writer and reader; false unless every byte was transferred.
bool SaveEventState(int32_t file);
bool LoadEventState(int32_t file);

// The frame countdown that keeps the player's input (walking, the camp menu) off while talk, question and
// scene commands run; the field loop takes one off each frame.
extern int32_t InputLock;
