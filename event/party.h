// The commands that change the party, the characters and the items, and those of music and sound (501 to
// 560). All but VOLSTEP, VOLWAIT and VOLDOWN finish in their first frame.
//
// Character commands name the character by the id at byte 4 (its first 6 characters select the first record
// 0..11 whose id begins with them); an id no record has changes nothing. Party commands take a party slot
// 0..7; any other number changes nothing.
//
// The volume words: the current level is the map's music volume level (MapContents.musicLevel, 31 at map
// entry, saved with the field), the set-volume word is the map's sound level word (MapContents.soundLevel,
// 31 at map entry, saved with the field), and the stored level is StoredVolumeLevel below (-1 until a level
// is first stored; taken as 31 then, and stored as 31). Every level handed to the mixer lies in 0..31.
//
// CHRLEVEL keeps the level in 1..99, CHREXP adds through AddExpCapped (and never below 0), and the ramps VOLWAIT
// and VOLDOWN take a step of 0 or less as 1, so they always end. Music tracks outside 0..255 are refused.
#pragma once
#include <cstdint>

// The stored volume level of the sound commands and MAPIN: -1 until first set.
extern int32_t StoredVolumeLevel;

// The record whose id begins with the first 6 characters of id, or -1 when none does.
int32_t FindCharacterRecord(const char* id);

// The commands' handlers (RunPtyOut ... RunVolDown) are declared with the opcode list (event/commands.h).
