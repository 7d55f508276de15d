// The zone job and the map state (its record: data/mapstate.h).
//
// A zone ("00" to "26") is the job loop's unit: its zone file "%s._zr" (data archive 6, every byte scrambled)
// gives its first field map, the party and the starting flags. Layout, with A and B the counts of its two tables
// of 10-byte records: u32 A, the A records, u32 B, the B records, the first field map name (10 bytes,
// NUL-padded), 8 character ids of 10 bytes for the party slots, 256 u32 starting values of flag bank A (the low
// byte of each is the flag). The file is 1,122 + 10 x (A + B) bytes long; a shorter one is the fatal error
// "Broken File : NAME (WHY)", bytes after the flags are not read.
//
// The zone file must hold its fixed part after its two tables. A next field map name that is no field map's (not a
// plain name starting with 'f', IsPlainNameField as every saved name gets it) is dropped, instead of holding the
// field job for ever or asking for a file that can never be there: one test for the zone file's first map, the
// maps events name and a saved game's. Entering zone "01" empties the inventory, its count included, and the
// money.
#pragma once
#include <cstdint>

#include "base/memory.h"
#include "base/program.h"

inline constexpr uint32_t kZoneRecordSize = 10;
inline constexpr uint32_t kZoneFixedSize = 1122;     // the file without its two tables
inline constexpr int32_t kZoneDiscClassLimit1 = 6;   // zones from 6 on need disc class 1
inline constexpr int32_t kZoneDiscClassLimit2 = 13;  // from 13 on disc class 2

// The zone's two tables of 10-byte records, kept from zone entry until LeaveMap (nothing reads them).
struct ZoneTable {
  uint32_t count = 0;
  MemBlock block;
};
extern ZoneTable ZoneTableA, ZoneTableB;
// The zone number (the leading digits of the zone name) and the disc class it asks for; the class selects the
// data archive of the zone's field maps (class + 2).
extern int32_t ZoneNumber;
extern int32_t ZoneDiscClass;

// The job body of the field: enters the zone named by the destination, runs its field maps while a next field
// map is named, then leaves the zone, which chooses the next job. A next field map name that is no field map
// (it does not begin with 'f') is dropped, which ends the zone.
void FieldJob();
// Enters the zone that the destination names (the destination is emptied); false, with the next job Quit, when
// it names none.
bool EnterMap();
// Sets the next job from the destination and frees the zone tables.
void LeaveMap();
// Loads the current zone's file into the map state and the zone tables.
void ReadZoneFile();

// 0 for zone numbers up to 5, 1 for 6 to 12, 2 from 13 on.
int32_t DiscClassOfZone(int32_t zoneNumber);
// The job a destination name leads to: the job words compared exactly (case matters), an empty name the staff
// roll, any other name a zone (the field).
JobId JobForDestination(const char* destination);
// Null when the unscrambled zone file holds its two tables and the fixed part exactly, else what is wrong.
const char* CheckZoneFile(const uint8_t* file, uint32_t length);

// The map state block of a saved game (664 bytes), through the scrambling writer and reader, one transfer per
// field; false unless every byte was transferred. A failed load leaves the map state as it was.
bool SaveMapState(int32_t file);
bool LoadMapState(int32_t file);
