/*
 * Runs one zone of the field from entry to exit and moves the map state to and from saved games.
 * FieldJob calls EnterMap, which turns the destination into the current zone and loads its file,
 * then loops over field maps until the next map's name is empty, and ends in LeaveMap. The stages
 * share MapState: the destination written while the zone runs decides the next job and, if that is
 * the field again, the next zone.
 */
#include "field/zone.h"

#include <cstdio>
#include <cstring>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/names.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "field/loop.h"
#include "field/menus.h"
#include "platform/system.h"

ZoneTable ZoneTableA, ZoneTableB;
int32_t ZoneNumber = 0;
int32_t ZoneDiscClass = 0;

namespace {

constexpr size_t kNameSize = sizeof MapState.zone;

// The comparison takes in the terminating NUL, so a longer name does not match: "018" and "18b"
// are both different from "18".
bool NameIs(const char (&name)[kNameSize], const char* word) { return std::strncmp(name, word, kNameSize) == 0; }

// Gives 0 when the name starts with no digit, and stops at the first other character, so "07b"
// gives 7. The cap is tested after each digit, which keeps a long run of digits from overflowing
// the sum.
int32_t LeadingNumber(const char* name, size_t n) {
  int64_t v = 0;
  for (size_t i = 0; i < n && name[i] >= '0' && name[i] <= '9'; ++i) {
    v = v * 10 + (name[i] - '0');
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<int32_t>(v);
}

// Relies on CheckZoneFile having passed the same bytes, since the count is used here without a
// bound. The old block is freed first, so loading a zone over another does not leak it; an empty
// table allocates nothing.
void KeepTable(ZoneTable* table, ByteReader& r) {
  table->count = r.U32();
  FreeMemBlock(&table->block);
  const uint8_t* records = r.Take(table->count * kZoneRecordSize);
  if (table->count > 0)
    std::memcpy(AllocMemBlock(&table->block, table->count * kZoneRecordSize), records,
                table->count * kZoneRecordSize);
}

void FreeTable(ZoneTable* table) {
  if (table->count != 0) FreeMemBlock(&table->block);
  table->count = 0;
}

}  // namespace

int32_t DiscClassOfZone(int32_t zoneNumber) {
  if (zoneNumber < kZoneDiscClassLimit1) return 0;
  if (zoneNumber < kZoneDiscClassLimit2) return 1;
  return 2;
}

JobId JobForDestination(const char* destination) {
  static constexpr struct {
    const char* word;
    JobId job;
  } kWords[] = {{"", kJobStaffRoll},        {"Quit", kJobQuit},           {"Title", kJobTitle},
                {"GameOver", kJobGameOver}, {"StaffRoll", kJobStaffRoll}, {"StaffRollB", kJobStaffRollB},
                {"Ending", kJobEnding}};
  for (const auto& w : kWords) {
    if (std::strncmp(destination, w.word, kNameSize) == 0) return w.job;
  }
  return kJobField;
}

// The counts are compared by division because multiplying an untested count by 10 could wrap
// around in 32 bits. The last test subtracts 8 for the two counts already read: 1122 - 8 = 1114 =
// 10 (map name) + 80 (party slots) + 1024 (flags).
const char* CheckZoneFile(const uint8_t* file, uint32_t length) {
  ByteReader r(file, length);
  const uint32_t a = r.U32();
  if (!r.ok() || a > r.remaining() / kZoneRecordSize) return "table A";
  r.Skip(a * kZoneRecordSize);
  const uint32_t b = r.U32();
  if (!r.ok() || b > r.remaining() / kZoneRecordSize) return "table B";
  r.Skip(b * kZoneRecordSize);
  // The fields after the tables are read by cursor: bytes after the flags are never read.
  if (r.remaining() < kZoneFixedSize - 8) return "length";
  return nullptr;
}

void ReadZoneFile() {
  char entry[kNameSize + 8];
  std::snprintf(entry, sizeof entry, "%.*s._zr", static_cast<int>(strnlen(MapState.zone, kNameSize - 1)),
                MapState.zone);
  ArchiveFile archive;
  LoadArchiveEntry(&archive, entry, 6);
  // The entry is read once, right here: it is unscrambled where it lies.
  const uint32_t length = LoadedEntrySize;
  UnscrambleCopy(FileBuffer, FileBuffer, length);
  if (const char* why = CheckZoneFile(FileBuffer, length)) FatalBrokenFile(entry, why);
  ByteReader r(FileBuffer, length);
  KeepTable(&ZoneTableA, r);
  KeepTable(&ZoneTableB, r);
  std::memset(MapState.fieldMap, 0, kNameSize);
  std::memset(MapState.nextFieldMap, 0, kNameSize);
  r.Bytes(MapState.nextFieldMap, kZoneRecordSize);
  MapState.startEvent = -1;
  // Ids of 10 characters have no NUL of their own: the slots' last two bytes are cleared.
  for (char(&slot)[kNameSize] : MapState.partySlots) {
    std::memset(slot, 0, kNameSize);
    r.Bytes(slot, kZoneRecordSize);
  }
  // The fixed id fills the fourth party slot only when the zone file left it empty.
  if (NameIs(MapState.zone, "18") && MapState.partySlots[3][0] == 0)
    std::strcpy(MapState.partySlots[3], "00ISAB1F");
  for (uint8_t& flag : MapState.flagBankA) flag = static_cast<uint8_t>(r.U32());
  plat::Trace("zone %s first-map %s", MapState.zone, MapState.nextFieldMap);
}

// The destination is emptied once copied, so that LeaveMap sees only a name set during this zone;
// with none set, the staff roll follows.
bool EnterMap() {
  std::memcpy(MapState.zone, MapState.destination, kNameSize);
  MapState.zone[kNameSize - 1] = 0;
  std::memset(MapState.destination, 0, kNameSize);
  if (MapState.zone[0] == 0) {
    SetNextJob(kJobQuit);
    return false;
  }
  ZoneNumber = LeadingNumber(MapState.zone, kNameSize);
  ZoneDiscClass = DiscClassOfZone(ZoneNumber);
  if (FieldMenus.discRequest) MapState.discDrive = FieldMenus.discRequest(ZoneDiscClass);
  ReadZoneFile();
  if (NameIs(MapState.zone, "01")) {
    std::memset(GameState.inventory, 0, sizeof GameState.inventory);
    GameState.inventoryCount = 0;
    PartyMoney = 0;
  }
  if (NameIs(MapState.zone, "03")) GameState.records[0].equipment[0][0] = 0;
  return true;
}

void LeaveMap() {
  SetNextJob(JobForDestination(MapState.destination));
  FreeTable(&ZoneTableA);
  FreeTable(&ZoneTableB);
}

void FieldJob() {
  // LeaveMap must be skipped here: the destination is already empty, so it would replace the Quit
  // job with the staff roll.
  if (!EnterMap()) return;
  while (MapState.nextFieldMap[0] != 0) {
    // Every map name comes from data (the zone file, an event's bytes, a saved game): one that is not a plain
    // name beginning with 'f' (the test a saved game's names get) names no field map's entry.
    if (MapState.nextFieldMap[0] == 'f' && IsPlainNameField(MapState.nextFieldMap, kNameSize)) {
      FieldMain();
    } else {
      // The zone ends here instead of trying a map that can never be found.
      plat::Trace("field-map not-a-map %.*s", static_cast<int>(kNameSize), MapState.nextFieldMap);
      std::memset(MapState.nextFieldMap, 0, kNameSize);
    }
  }
  LeaveMap();
}

namespace {

// The map state's fields in the block's order, one transfer each.
struct Field {
  void* data;
  uint32_t size;
};
// Saving and loading share this list, so their order cannot drift apart; reordering or resizing a
// field makes existing saved games unreadable. It stops at the first failed transfer.
template <typename F>
bool EachField(MapStateRecord& m, F transfer) {
  const Field fields[] = {{&m.discDrive, 4}, {m.zone, 12},         {m.destination, 12},
                          {m.fieldMap, 12},  {m.nextFieldMap, 12}, {&m.startEvent, 4}};
  for (const Field& f : fields) {
    if (!transfer(f.data, f.size)) return false;
  }
  for (char(&slot)[12] : m.partySlots) {
    if (!transfer(slot, sizeof slot)) return false;
  }
  return transfer(m.flagBankA, sizeof m.flagBankA) && transfer(m.flagBankC, sizeof m.flagBankC);
}

}  // namespace

bool SaveMapState(int32_t file) {
  return EachField(MapState, [file](void* data, uint32_t size) { return WriteScrambled(data, size, 1, file); });
}

bool LoadMapState(int32_t file) {
  MapStateRecord staged;
  if (!EachField(staged, [file](void* data, uint32_t size) { return ReadScrambled(data, size, 1, file); })) {
    return false;
  }
  MapState = staged;
  return true;
}
