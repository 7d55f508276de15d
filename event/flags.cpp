/*
 * Answers the runner's single-condition tests and carries out the four flag commands, both over
 * byte storage owned by the map state and the place sets. A flag number is first turned into a
 * byte pointer, and null means no storage, which conditions read as false and commands skip.
 * Because tests and commands share that lookup, a value written by a command is what the next test
 * compares.
 */
#include "event/flags.h"

#include <algorithm>
#include <cstring>

#include "data/inventory.h"
#include "data/placesets.h"
#include "event/commands.h"
#include "field/map.h"
#include "field/npc.h"
#include "field/player.h"

namespace {

constexpr int32_t kVisitedFlagFirst = 256;
constexpr int32_t kKnownFlagFirst = 392;
constexpr int32_t kVisitedByteOfFirst = 120;  // flag 256 is visited-cell byte 120
constexpr int32_t kTalking = 3;
constexpr uint32_t kConditionTextBytes = 40;

// Takes the kind as an offset within its group: condition 53 arrives as 53 - 51 = 2, greater than.
// Offset 3 falls to the default, less than.
bool Compare(int32_t kind, int32_t value, int32_t p2) {
  switch (kind) {
    case 0:
      return value == p2;
    case 1:
      return value != p2;
    case 2:
      return value > p2;
    default:
      return value < p2;
  }
}

bool InRectangle(int32_t x, int32_t y, const int32_t* p) {
  return x >= std::min(p[0], p[2]) && x <= std::max(p[0], p[2]) && y >= std::min(p[1], p[3]) &&
         y <= std::max(p[1], p[3]);
}

bool PlayerInside(const int32_t* p) {
  const FieldObject* player = FieldPlayerObject;
  return InRectangle(player ? player->tileX : kNotPlaced, player ? player->tileY : 0, p);
}

}  // namespace

uint8_t* FlagBankB(int32_t n) {
  if (n >= kVisitedFlagFirst && n < kKnownFlagFirst) {
    // Flag 300, for example, lands in visited-cell byte 300 - 256 + 120 = 164.
    return &PlaceSets.visitedCells[n - kVisitedFlagFirst + kVisitedByteOfFirst];
  }
  if (n >= kKnownFlagFirst && n < kGeneralFlagLimit) return &PlaceSets.knownPlaces[n - kKnownFlagFirst];
  return nullptr;
}

uint8_t* GeneralFlagByte(int32_t n) {
  if (n >= 0 && n < kFlagBankSize) return &FlagBankA[n];
  return FlagBankB(n);
}

// Leaves *value untouched on failure. A stored byte of 200 reads as 200 from FlagBankA but as -56
// from FlagBankB, so the order comparisons depend on the bank.
bool ReadGeneralFlag(int32_t n, int32_t* value) {
  const uint8_t* byte = GeneralFlagByte(n);
  if (!byte) return false;
  *value = n < kFlagBankSize ? *byte : static_cast<int8_t>(*byte);
  return true;
}

uint8_t* FlagBankCByte(int32_t n) { return n >= 0 && n < kFlagBankSize ? &FlagBankC[n] : nullptr; }

bool TestEventCondition(int32_t eventIndex, const EventCondition& c) {
  const int32_t* p = c.params;
  switch (c.kind) {
    case 11:
      return PlayerInside(p);
    case 12:
      return !PlayerInside(p);
    case 13:
      if (p[0] >= 0 && p[0] < MapContents.peopleCount && MapContents.people[p[0]]) {
        FieldNpc* person = static_cast<FieldNpc*>(MapContents.people[p[0]]);
        if (person->state == kTalking) person->eventNumber = EventTable.events[eventIndex].number;
      }
      // The match is handed over through the person's eventNumber, so an event holding this
      // condition does not start by its conditions.
      return false;
    case 21:
    case 22: {
      char id[kConditionTextBytes + 1];
      EventItemText(&c, 4, kConditionTextBytes, id);
      return (HasItem(id) != 0) == (c.kind == 21);
    }
    case 51:
    case 52:
    case 53:
    case 54: {
      int32_t value = 0;
      // Without storage even "not equal" fails: kind 52 on flag 400 is false.
      return ReadGeneralFlag(p[0], &value) && Compare(c.kind - 51, value, p[1]);
    }
    case 55:
    case 56:
    case 57:
    case 58: {
      const uint8_t* byte = FlagBankCByte(p[0]);
      return byte && Compare(c.kind - 55, *byte, p[1]);
    }
    case 101:
    case 102: {
      char zone[kConditionTextBytes + 1];
      EventItemText(&c, 4, kConditionTextBytes, zone);
      // The bounded length copes with a zone name that fills its field without a NUL; comparing
      // lengths first keeps a mere prefix from matching.
      const size_t length = strnlen(MapState.zone, sizeof MapState.zone);
      const bool same = std::strlen(zone) == length && std::memcmp(zone, MapState.zone, length) == 0;
      return same == (c.kind == 101);
    }
    default:
      return false;
  }
}

void RunFlagSet(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  if (uint8_t* byte = GeneralFlagByte(CommandParam(c, 1))) *byte = static_cast<uint8_t>(CommandParam(c, 2));
  // Freed even when nothing was stored, or the handler would run again every frame and the event
  // could not finish.
  FreeCommandSlot(slot);
}

void RunFlagAdd(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  // 250 plus 10 stores 4; a negative p2 subtracts.
  if (uint8_t* byte = GeneralFlagByte(CommandParam(c, 1)))
    *byte = static_cast<uint8_t>(*byte + CommandParam(c, 2));
  FreeCommandSlot(slot);
}

void RunFlagCSet(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  const int32_t n = CommandParam(c, 1);
  if (uint8_t* byte = FlagBankCByte(n)) {
    *byte = static_cast<uint8_t>(CommandParam(c, 2));
    // Must follow the store, since PlayEventMovie takes its movie number from this byte.
    if (n == kFlagBankSize - 1) PlayEventMovie();
  }
  FreeCommandSlot(slot);
}

// Unlike FLAGCSET, changing entry 255 here starts no movie.
void RunFlagCAdd(int32_t slot) {
  const EventCommand& c = SlotCommand(slot);
  if (uint8_t* byte = FlagBankCByte(CommandParam(c, 1))) *byte = static_cast<uint8_t>(*byte + CommandParam(c, 2));
  FreeCommandSlot(slot);
}
