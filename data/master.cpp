/*
 * Loads the item and attack master files into eight global tables and answers lookups over them. A
 * file is read whole into a temporary buffer, checked group by group, and copied into the tables
 * only once its groups have proved whole; the buffer is then freed. Lookups scan a table in file
 * order and return a row index or a view into the row itself. Such views and indices hold only
 * until the table is next replaced or freed.
 */
#include "data/master.h"

#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "platform/system.h"

MasterTable<WeaponRecord> WeaponTable;
MasterTable<ItemRecord> ArmourTable;
MasterTable<ItemRecord> UsableTable;
MasterTable<ItemRecord> OtherTable;
MasterTable<TreasureRecord> TreasureTable;
MasterTable<AttackRecord> AttackTable;
MasterTable<MagicRecord> MagicTable;
MasterTable<SkillRecord> SkillTable;

namespace {

// No master file comes near this; a larger one is broken.
constexpr uint32_t kMaxMasterFileSize = 16u << 20;

// One group of a file: its row size and where its rows go.
struct Group {
  // Used only in the failure messages.
  const char* what;
  uint32_t rowSize;
  int32_t* count;
  void** rows;
};

// Erases the row type so that one parser can fill tables of different records; the row size and
// the two pointers are what it needs to write back.
template <class Row>
Group MakeGroup(const char* what, MasterTable<Row>& table) {
  return Group{what, sizeof(Row), &table.count, reinterpret_cast<void**>(&table.rows)};
}

// Checks that the file is whole groups, then replaces the groups' tables. Nothing changes unless every group is
// whole. The rows' bytes are taken as they are: their texts are fixed-width fields, read up to their NUL or
// their field's end.
bool ParseGroups(const uint8_t* bytes, size_t size, Group* groups, int groupCount, char* why, size_t whySize) {
  // Room for eight groups, so groupCount must not exceed 8; the callers pass 5 and 3. The starts
  // point into the caller's bytes, which must stay alive until the copying below is done.
  int32_t counts[8] = {};
  const uint8_t* starts[8] = {};
  ByteReader r(bytes, size);
  for (int g = 0; g < groupCount; ++g) {
    const Group& group = groups[g];
    // Each group is a 32-bit count followed directly by its rows. Two weapons take 4 + 2 * 196 =
    // 396 bytes, so the armour count is read at offset 396.
    const int32_t count = r.I32();
    if (!r.ok()) {
      std::snprintf(why, whySize, "the %s count is missing (file of %zu bytes)", group.what, size);
      return false;
    }
    if (count < 0 || count > kMaxTableRows) {
      std::snprintf(why, whySize, "the %s count %d is out of range", group.what, count);
      return false;
    }
    // The count is already limited to 32767, so even the largest row, 256 bytes, gives 8,388,352
    // bytes and the 32-bit size used for the allocation below cannot overflow.
    size_t need = size_t{group.rowSize} * static_cast<size_t>(count);
    if (r.remaining() < need) {
      std::snprintf(why, whySize, "%d %s rows need %zu bytes, %zu are left", count, group.what, need,
                    r.remaining());
      return false;
    }
    const uint8_t* rows = r.Take(need);
    counts[g] = count;
    starts[g] = rows;
  }
  // The groups are read one after the other: bytes after the last group are never read.
  for (int g = 0; g < groupCount; ++g) {
    Group& group = groups[g];
    // Old rows are released only in this second pass, after the last check that can return false.
    if (*group.rows) MemFree(*group.rows, 0);
    *group.rows = nullptr;
    *group.count = counts[g];
    // An empty group leaves its rows null with a count of 0, and the lookups never touch the rows
    // then.
    if (counts[g] == 0) continue;
    uint32_t n = group.rowSize * static_cast<uint32_t>(counts[g]);
    *group.rows = MemAlloc(n);
    std::memcpy(*group.rows, starts[g], n);
  }
  return true;
}

// Resetting the pointer and count makes a second call harmless and leaves lookups finding nothing.
template <class Table>
void FreeTable(Table& table) {
  if (table.rows) MemFree(table.rows, 0);
  table.rows = nullptr;
  table.count = 0;
}

// The whole file, unscrambled, in a MemAlloc'd buffer. The file must already be known to open, or the open
// shows the retry screen.
uint8_t* ReadWholeFile(const char* path, uint32_t* size, char* why, size_t whySize) {
  // On success the caller owns the buffer and frees it with the returned size. Each failure path
  // closes the file, and size is written only on success.
  int32_t file = OpenForRead(path);
  // Seeking to the end gives the length; the second seek must bring the position back to 0 before
  // the read.
  int32_t end = SeekFile(file, 0, 2);
  if (end < 0 || SeekFile(file, 0, 0) != 0) {
    CloseFile(file);
    std::snprintf(why, whySize, "the file's length cannot be found");
    return nullptr;
  }
  uint32_t length = static_cast<uint32_t>(end);
  // Checked before allocating, so a huge file costs no memory.
  if (length > kMaxMasterFileSize) {
    CloseFile(file);
    std::snprintf(why, whySize, "the file is %u bytes long, more than a table can be", length);
    return nullptr;
  }
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(length));
  bool ok = ReadScrambled(buffer, 1, length, file);
  CloseFile(file);
  if (!ok) {
    MemFree(buffer, length);
    std::snprintf(why, whySize, "the file could not be read whole");
    return nullptr;
  }
  *size = length;
  return buffer;
}

// Shared by both master files, which differ only in the parser passed in. The bytes can be freed
// whatever the result, since a successful parse has copied the rows out.
bool ReadMaster(const char* path, bool (*parse)(const uint8_t*, size_t, char*, size_t), char* why,
                size_t whySize) {
  uint32_t size = 0;
  uint8_t* bytes = ReadWholeFile(path, &size, why, whySize);
  if (!bytes) return false;
  bool ok = parse(bytes, size, why, whySize);
  MemFree(bytes, size);
  return ok;
}

// Leaves the reason in the trace and shows it to the player; a text too long for the buffer is cut
// by snprintf.
[[noreturn]] void BrokenTable(const char* path, const char* why) {
  plat::Trace("tables broken %s: %s", path, why);
  char text[512];
  std::snprintf(text, sizeof text, "ファイル[%s]が壊れています。\n%s", path, why);
  FatalError(text);
}

}  // namespace

// The order of the groups is the order in the file. The rows carry no type mark, so swapping two
// entries would read one table's bytes as another's.
bool ParseItemMaster(const uint8_t* bytes, size_t size, char* why, size_t whySize) {
  Group groups[] = {MakeGroup("weapon", WeaponTable), MakeGroup("armour", ArmourTable),
                    MakeGroup("usable item", UsableTable), MakeGroup("other item", OtherTable),
                    MakeGroup("treasure box", TreasureTable)};
  return ParseGroups(bytes, size, groups, 5, why, whySize);
}

// As with the items, the order here is the file's: attacks, magic, skills.
bool ParseAttackMaster(const uint8_t* bytes, size_t size, char* why, size_t whySize) {
  Group groups[] = {MakeGroup("attack", AttackTable), MakeGroup("magic", MagicTable),
                    MakeGroup("skill", SkillTable)};
  return ParseGroups(bytes, size, groups, 3, why, whySize);
}

bool ReadItemMaster(const char* path, char* why, size_t whySize) {
  // Tested first because opening a missing file would bring up the retry screen; here the caller
  // gets a reason instead.
  if (!FileExists(path)) {
    std::snprintf(why, whySize, "cannot be opened");
    return false;
  }
  return ReadMaster(path, ParseItemMaster, why, whySize);
}

bool ReadAttackMaster(const char* path, char* why, size_t whySize) {
  if (!FileExists(path)) {
    std::snprintf(why, whySize, "cannot be opened");
    return false;
  }
  return ReadMaster(path, ParseAttackMaster, why, whySize);
}

// Counts are zeroed before each file is read, so lookups find nothing in the meantime. The rows
// pointers are left alone, because ParseGroups still has to free the old rows through them.
void LoadMasterTables() {
  char why[256] = {};
  // A missing file shows the retry screen (the open's own) until it opens or the player gives up.
  WeaponTable.count = ArmourTable.count = UsableTable.count = OtherTable.count = TreasureTable.count = 0;
  if (!ReadMaster(kItemMasterFile, ParseItemMaster, why, sizeof why)) BrokenTable(kItemMasterFile, why);
  AttackTable.count = MagicTable.count = SkillTable.count = 0;
  if (!ReadMaster(kAttackMasterFile, ParseAttackMaster, why, sizeof why)) BrokenTable(kAttackMasterFile, why);
  plat::Trace("tables weapons %d armour %d usable %d other %d boxes %d attacks %d magic %d skills %d",
              WeaponTable.count, ArmourTable.count, UsableTable.count, OtherTable.count, TreasureTable.count,
              AttackTable.count, MagicTable.count, SkillTable.count);
}

void FreeMasterTables() {
  FreeTable(WeaponTable);
  FreeTable(ArmourTable);
  FreeTable(UsableTable);
  FreeTable(OtherTable);
  FreeTable(TreasureTable);
  FreeTable(AttackTable);
  FreeTable(MagicTable);
  FreeTable(SkillTable);
}

// memchr stops at n, so a field without a NUL is not read past its end.
size_t FieldLength(const char* field, size_t n) {
  const void* nul = std::memchr(field, 0, n);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : n;
}

// Measures from the start of the record because the text may leave its own field: up to 130 - 46 =
// 84 bytes, the 82 of the description and the 2 of the recovery delay.
std::string_view AttackDescription(const AttackRecord& row) {
  const char* text = reinterpret_cast<const char*>(&row) + offsetof(AttackRecord, description);
  return {text, FieldLength(text, kAttackDescriptionEnd - offsetof(AttackRecord, description))};
}

// Up to 146 - 94 = 52 bytes: the 48 of the description, the recovery delay and the two unread
// bytes after it.
std::string_view MagicDescription(const MagicRecord& row) {
  const char* text = reinterpret_cast<const char*>(&row) + offsetof(MagicRecord, description);
  return {text, FieldLength(text, kMagicDescriptionEnd - offsetof(MagicRecord, description))};
}

// The name field holds two texts, and the second starts at a fixed place whatever the length of
// the first. It has 80 - 32 = 48 bytes at most.
std::string_view MagicAreaText(const MagicRecord& row) {
  constexpr size_t kAreaOffset = 32;
  const char* text = row.name + kAreaOffset;
  return {text, FieldLength(text, sizeof row.name - kAreaOffset)};
}

// A 10-byte field holding "ABCDEFGHIJ" equals that text, but not "ABCDEFGHIJK", whose byte 10 is
// not the NUL. The text is read only as far as it has matched, so a shorter one is not overrun. A
// null text equals nothing.
bool FieldEquals(const char* field, size_t n, const char* text) {
  if (!text) return false;
  size_t i = 0;
  for (; i < n; ++i) {
    if (field[i] != text[i]) return false;
    if (text[i] == 0) return true;
  }
  return text[i] == 0;  // the field filled all n bytes
}

namespace {

// The key is a pointer to the id member, so its length N comes from the record type and the
// comparison is bounded for each table. With duplicate ids the first row wins.
template <class Row, size_t N>
int32_t FindRow(const MasterTable<Row>& table, char (Row::*key)[N], const char* id) {
  if (!id) return -1;
  for (int32_t i = 0; i < table.count; ++i) {
    if (FieldEquals(table.rows[i].*key, id)) return i;
  }
  return -1;
}

}  // namespace

// Later tables are searched only when the earlier ones fail, so an id present in two gets the
// earlier class. Either output pointer may be null.
bool FindItemRecord(const char* id, int32_t* itemClass, int32_t* row) {
  int32_t c = -1;
  int32_t r = FindRow(WeaponTable, &WeaponRecord::id, id);
  if (r >= 0) {
    c = kItemWeapon;
  } else if ((r = FindRow(ArmourTable, &ItemRecord::id, id)) >= 0) {
    c = kItemArmour;
  } else if ((r = FindRow(UsableTable, &ItemRecord::id, id)) >= 0) {
    c = kItemUsable;
  } else if ((r = FindRow(OtherTable, &ItemRecord::id, id)) >= 0) {
    c = kItemOther;
  }
  if (itemClass) *itemClass = c;
  if (row) *row = r;
  return c >= 0;
}

int32_t FindWeaponIndex(const char* id) { return FindRow(WeaponTable, &WeaponRecord::id, id); }

// The empty view has null data, which tells a missing row from a row whose name is blank.
std::string_view GetWeaponName(const char* id) {
  int32_t r = FindWeaponIndex(id);
  return r < 0 ? std::string_view() : FieldText(WeaponTable.rows[r].name);
}

// 0 stands for an unknown id as well as for a weapon whose attack is 0.
int32_t GetWeaponAttack(const char* id) {
  int32_t r = FindWeaponIndex(id);
  return r < 0 ? 0 : WeaponTable.rows[r].attack;
}

// These return the row index in file order, or -1 for an unknown or null code.
int32_t FindAttackRecord(const char* code) { return FindRow(AttackTable, &AttackRecord::code, code); }
int32_t FindMagicRecord(const char* code) { return FindRow(MagicTable, &MagicRecord::code, code); }
int32_t FindSkillRecord(const char* code) { return FindRow(SkillTable, &SkillRecord::code, code); }

std::string_view FindAttackName(const char* code) {
  int32_t r = FindAttackRecord(code);
  return r < 0 ? std::string_view() : FieldText(AttackTable.rows[r].name);
}

std::string_view FindMagicName(const char* code) {
  int32_t r = FindMagicRecord(code);
  return r < 0 ? std::string_view() : FieldText(MagicTable.rows[r].name);
}

// The view points into the skill row and is not NUL-terminated when the name fills its 80 bytes.
std::string_view FindTechniqueName(const char* code) {
  int32_t r = FindSkillRecord(code);
  return r < 0 ? std::string_view() : FieldText(SkillTable.rows[r].name);
}
