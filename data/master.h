// The master tables of items, equipment, attacks, magic and techniques.
//
// Every row is held exactly as the file stores it (little-endian, no padding): the structs below are the file
// layout, so a row is copied in and out whole, and the bytes no field names travel with it untouched.
//
// The texts (ids, codes, names, descriptions, attribute ids) are fixed-width fields: a text ends at its first
// NUL or at the end of its field, and one that fills its field has no NUL. Read them through FieldText (or
// the description readers below), never as NUL-terminated strings.
//
// The master files are read whole (at most 16 MiB) and unscrambled before any table changes. The attack and spell
// descriptions are read through AttackDescription and MagicDescription, as they run on over the recovery delay (to
// bytes 129 and 145); code that hands a text on as a C string copies it out with a NUL after it (the equipment
// attributes in data/stats.cpp). Lookups compare ids bounded by their field size: an id that fills its field is
// found by its whole text, and a text one character longer is not; the name lookups answer views, with a null
// data() for no row. The table writer cuts each text at its field's end, so a test can fill any field.
// fuzz/tables_fuzz.cpp runs both parsers (and the lookups over what they accept) on any bytes.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the record layouts are little-endian");

inline constexpr const char* kItemMasterFile = "Objs\\Vykran.Itc";
inline constexpr const char* kAttackMasterFile = "Objs\\Vykran.Atc";

// An item's class: the position of its table in the search order.
enum ItemClass : int32_t { kItemWeapon = 0, kItemArmour = 1, kItemUsable = 2, kItemOther = 3 };

struct WeaponRecord {
  char id[10];
  uint8_t kind;
  uint8_t icon;
  char name[48];
  uint32_t price;
  int16_t fullDurability;
  int16_t attack;
  int16_t guardCut;
  int16_t guardAbsorb;
  int16_t hitBonus;
  int16_t guardBonus;
  int16_t critical;
  int16_t shown[3];
  int16_t elements[5];  // fire, ice, thunder, light, dark
  char attributes[3][16];
  uint8_t unread142[2];
  int32_t amounts[3];
  uint32_t notForSale;
  uint8_t unread160[36];
};
static_assert(sizeof(WeaponRecord) == 196);
static_assert(offsetof(WeaponRecord, kind) == 10 && offsetof(WeaponRecord, name) == 12);
static_assert(offsetof(WeaponRecord, price) == 60 && offsetof(WeaponRecord, fullDurability) == 64);
static_assert(offsetof(WeaponRecord, attack) == 66 && offsetof(WeaponRecord, critical) == 76);
static_assert(offsetof(WeaponRecord, shown) == 78 && offsetof(WeaponRecord, elements) == 84);
static_assert(offsetof(WeaponRecord, attributes) == 94 && offsetof(WeaponRecord, amounts) == 144);
static_assert(offsetof(WeaponRecord, notForSale) == 156);

// Armour, usable and other items.
struct ItemRecord {
  char id[11];
  uint8_t icon;
  char name[48];
  char line1[20];
  char line2[28];
  uint32_t price;
  char attributes[3][16];
  int32_t amounts[3];
  uint32_t notForSale;
  uint8_t unread176[24];
};
static_assert(sizeof(ItemRecord) == 200);
static_assert(offsetof(ItemRecord, icon) == 11 && offsetof(ItemRecord, name) == 12);
static_assert(offsetof(ItemRecord, line1) == 60 && offsetof(ItemRecord, line2) == 80);
static_assert(offsetof(ItemRecord, price) == 108 && offsetof(ItemRecord, attributes) == 112);
static_assert(offsetof(ItemRecord, amounts) == 160 && offsetof(ItemRecord, notForSale) == 172);

// An attack, a special technique or an enemy attack. The description may run on to byte 129, over the
// recovery delay: AttackDescription reads it.
struct AttackRecord {
  char code[13];
  uint8_t family;
  char name[32];
  char description[82];
  int16_t recoveryDelay;
  int16_t gaugeValue;
  int16_t strNeed;
  int16_t intNeed;
  int16_t dexNeed;
  int16_t power;
  int16_t hitBonus;
  uint8_t unread142[2];
  int16_t range;
  uint8_t unread146[30];
};
static_assert(sizeof(AttackRecord) == 176);
static_assert(offsetof(AttackRecord, family) == 13 && offsetof(AttackRecord, name) == 14);
static_assert(offsetof(AttackRecord, description) == 46 && offsetof(AttackRecord, recoveryDelay) == 128);
static_assert(offsetof(AttackRecord, gaugeValue) == 130 && offsetof(AttackRecord, strNeed) == 132);
static_assert(offsetof(AttackRecord, intNeed) == 134 && offsetof(AttackRecord, dexNeed) == 136);
static_assert(offsetof(AttackRecord, power) == 138 && offsetof(AttackRecord, hitBonus) == 140);
static_assert(offsetof(AttackRecord, range) == 144);
inline constexpr size_t kAttackDescriptionEnd = 130;  // the description ends at its NUL or before this byte

// A spell. The description may run on to byte 145, over the recovery delay (as with attacks):
// MagicDescription reads it.
struct MagicRecord {
  char code[12];
  uint8_t school;  // 0..5; above 5 no school. Also the spell's element.
  uint8_t index;   // the row number, in the battle's copy
  char name[80];
  char description[48];
  int16_t recoveryDelay;
  uint8_t unread144[2];
  int16_t intNeed;
  char requiredEquipment[10];
  int16_t power;
  int16_t hitPercent;
  int16_t selectionRange;
  int16_t areaRadius;
  uint8_t unread166[2];
  int16_t mpCost;
  uint8_t unread170[86];
};
static_assert(sizeof(MagicRecord) == 256);
static_assert(offsetof(MagicRecord, school) == 12 && offsetof(MagicRecord, name) == 14);
static_assert(offsetof(MagicRecord, description) == 94 && offsetof(MagicRecord, recoveryDelay) == 142);
static_assert(offsetof(MagicRecord, intNeed) == 146 && offsetof(MagicRecord, requiredEquipment) == 148);
static_assert(offsetof(MagicRecord, power) == 158 && offsetof(MagicRecord, hitPercent) == 160);
static_assert(offsetof(MagicRecord, selectionRange) == 162 && offsetof(MagicRecord, areaRadius) == 164);
static_assert(offsetof(MagicRecord, mpCost) == 168);
inline constexpr size_t kMagicDescriptionEnd = 146;

struct SkillRecord {
  char code[12];
  char name[80];
  char lines[3][20];
  char line4[8];
};
static_assert(sizeof(SkillRecord) == 160);
static_assert(offsetof(SkillRecord, name) == 12 && offsetof(SkillRecord, lines) == 92);
static_assert(offsetof(SkillRecord, line4) == 152);

// The state of one treasure box, in the item file and in a saved game.
struct TreasureRecord {
  uint16_t state;
  int16_t count;
  char itemId[12];
};
static_assert(sizeof(TreasureRecord) == 16);
static_assert(offsetof(TreasureRecord, count) == 2 && offsetof(TreasureRecord, itemId) == 4);

// A table: its row count and its rows (MemAlloc'd, file order).
template <class Row>
struct MasterTable {
  int32_t count = 0;
  Row* rows = nullptr;
};

extern MasterTable<WeaponRecord> WeaponTable;
extern MasterTable<ItemRecord> ArmourTable;
extern MasterTable<ItemRecord> UsableTable;
extern MasterTable<ItemRecord> OtherTable;
extern MasterTable<TreasureRecord> TreasureTable;
extern MasterTable<AttackRecord> AttackTable;
extern MasterTable<MagicRecord> MagicTable;
extern MasterTable<SkillRecord> SkillTable;

// The largest row count a group may give; more is a broken table.
inline constexpr int32_t kMaxTableRows = 32767;

// Reads both files into the eight tables; a file that does not hold whole groups is the fatal error naming it.
void LoadMasterTables();
void FreeMasterTables();

// Parses an item file's (or an attack file's) unscrambled bytes and, when the file holds whole groups (every
// count in range, every row inside the file; bytes after the last group are not read), replaces its tables. False,
// with a one-line reason and no table changed, when it does not. The rows' bytes are not checked: every text reads
// as a fixed-width field whatever it holds.
bool ParseItemMaster(const uint8_t* bytes, size_t size, char* why, size_t whySize);
bool ParseAttackMaster(const uint8_t* bytes, size_t size, char* why, size_t whySize);
// Reads a master file through the unscrambling reader and parses it as ParseItemMaster/ParseAttackMaster do.
bool ReadItemMaster(const char* path, char* why, size_t whySize);
bool ReadAttackMaster(const char* path, char* why, size_t whySize);

// The length of a text field of n bytes: up to its first NUL, or n when the text fills the field.
size_t FieldLength(const char* field, size_t n);
// A text field as a view of its text (without the NUL).
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return {field, FieldLength(field, N)};
}
// The descriptions that run on over the recovery delay: bytes 46 to 129 of an attack, 94 to 145 of a spell.
std::string_view AttackDescription(const AttackRecord& row);
std::string_view MagicDescription(const MagicRecord& row);
// A spell's second text, its area: in the name's field from its byte 32 on (bytes 46 to 93 of the record).
std::string_view MagicAreaText(const MagicRecord& row);

// Compares a NUL-terminated text with a fixed field of n bytes that ends at its first NUL or at its end.
bool FieldEquals(const char* field, size_t n, const char* text);
template <size_t N>
bool FieldEquals(const char (&field)[N], const char* text) {
  return FieldEquals(field, N, text);
}

// Weapons, armour, usable, other, in that order; the first exact match. False (class and row -1) when none.
bool FindItemRecord(const char* id, int32_t* itemClass, int32_t* row);
int32_t FindWeaponIndex(const char* id);
// The name lookups answer the row's name as a view of its field; a view with a null data() when no row has
// the id.
std::string_view GetWeaponName(const char* id);
int32_t GetWeaponAttack(const char* id);
int32_t FindAttackRecord(const char* code);
int32_t FindMagicRecord(const char* code);
int32_t FindSkillRecord(const char* code);
std::string_view FindAttackName(const char* code);
std::string_view FindMagicName(const char* code);
// Searches the skill table.
std::string_view FindTechniqueName(const char* code);
