// The flag banks, the trigger conditions and the flag commands.
//
// General flag numbers (conditions 51 to 54, FLAGSET, FLAGADD, the questions): 0 to 255 are FlagBankA, bytes of
// the map state read unsigned; 256 to 399 are FlagBankB, signed bytes of the place sets: 256 to 391 byte n - 136
// of the visited cells (bytes 120 to 255, which no world cell uses), 392 to 399 byte n - 392 of the known
// places, so each of those sets or clears eight world places at once. FlagBankC (conditions 55 to 58, FLAGCSET,
// FLAGCADD) is a second set of 256 bytes of the map state, read unsigned. Numbers of 400 and above, negative
// numbers and FlagBankC numbers outside 0 to 255 have no storage: a condition on them is false, a command on
// them does nothing.
#pragma once
#include <cstdint>

#include "data/mapstate.h"
#include "event/events.h"

inline constexpr int32_t kFlagBankSize = 256;
inline constexpr int32_t kGeneralFlagLimit = 400;

inline uint8_t (&FlagBankA)[kFlagBankSize] = MapState.flagBankA;
inline uint8_t (&FlagBankC)[kFlagBankSize] = MapState.flagBankC;
// The FlagBankB byte of general flag n (256 to 399), null for any other number.
uint8_t* FlagBankB(int32_t n);

// The byte general flag n lives in (FlagBankA or FlagBankB), null when it has none.
uint8_t* GeneralFlagByte(int32_t n);
// Flag n as the conditions compare it (FlagBankA unsigned, FlagBankB signed); false when it has no storage.
bool ReadGeneralFlag(int32_t n, int32_t* value);
// The FlagBankC byte n, null outside 0 to 255.
uint8_t* FlagBankCByte(int32_t n);

// One condition of event eventIndex (kind 1 is the trigger test's own): 11/12 the player's tile inside /
// outside the tile rectangle (p1, p2)-(p3, p4), corners in either order; 13 person p1 talking: this event's
// number goes to the person's talk event, and the answer is false; 21/22 the item (text at 4) held / not held;
// 51-54 general flag p1 =, !=, >, < p2; 55-58 the same on FlagBankC; 101/102 the zone name equal / unequal to
// the text at 4. Any other kind is false.
bool TestEventCondition(int32_t eventIndex, const EventCondition& condition);

// The flag commands' handlers (each frees its slot in the frame it runs). Only p2's low byte is stored;
// FLAGADD and FLAGCADD wrap at 8 bits. FLAGCSET of entry 255 plays the event movie it names, inside the
// command.
void RunFlagSet(int32_t slot);
void RunFlagAdd(int32_t slot);
void RunFlagCSet(int32_t slot);
void RunFlagCAdd(int32_t slot);

// The event movie FlagBankC[255] names, played whole inside FLAGCSET.
void PlayEventMovie();
