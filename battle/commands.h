// Battle commands, their lists and the mouse zones.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/master.h"

struct CharacterRecord;

// The name of an item by its id's first character ('0' to '5' the weapon table, as FindWeaponRow, 'A' armour,
// 'E' other items, 'U' usable items); a view with a null data() for any other first character or an id not in
// its table. A row whose name field is empty gives an empty name.
std::string_view FindItemName(const char* id);

// Table rows by code or id, -1 none. The item lookups take only ids of their table's first character: 'U'
// usable, 'A' armour, 'E' other items, '0' to '5' weapons; skills begin with 'K'.
int32_t FindAttackRow(const char* code);
int32_t FindMagicRow(const char* code);
int32_t FindSkillRow(const char* code);
int32_t FindUsableItemRow(const char* id);
int32_t FindArmourRow(const char* id);
int32_t FindOtherItemRow(const char* id);
int32_t FindWeaponRow(const char* id);

// The acting member's attack menu: up to four attack records (a chosen technique in slot 0), and the slot of
// the running action.
inline constexpr int kAttackSlots = 4;
struct LoadedAttackSet {
  AttackRecord records[kAttackSlots];
  int32_t count;
};
extern LoadedAttackSet LoadedAttacks;
extern int32_t AttackSlot;
// The chosen spell (byte 13, index, holds its magic index).
extern MagicRecord CurrentMagic;

// The attack table's row of the code into LoadedAttacks[slot] with its row in byte 13 (a technique: the row
// - 65); no row: the error box "Invalid Attack ID" and the slot as it was.
void LoadAttackRecord(int32_t slot, const char* code);
void LoadTechniqueRecord(int32_t slot, const char* code);
// The magic table's row into CurrentMagic with its row in byte 13; no row: "Invalid Magic ID[CODE]".
void LoadMagicRecord(const char* code);

// The open list of the party turn: techniques, magic, personal skills, items or the equipment change.
inline constexpr int kListRows = 384;
inline constexpr int kListRowsShown = 6;
inline constexpr uint16_t kNoTableRow = 65535;
enum ListRowKind : uint16_t { kRowEntry = 1, kRowWeapon = 2, kRowArmour = 3, kRowOther = 4 };
struct ListRow {
  uint16_t kind;      // 1; items: 1 usable, 2 weapon, 3 armour, 4 other
  uint16_t tableRow;  // the row in its master table, kNoTableRow none
  uint16_t usable;    // 1: may be chosen
  uint16_t count;     // the item count, or the equipment's durability
  std::string_view name;
  const void* record;  // the master-table row, null none
};
// The open list, and what was chosen from the lists: the item's row in the usable-item table (0..16) and the
// personal skill (0..6).
struct OpenListRecord {
  ListRow rows[kListRows];
  int32_t count;
  int32_t selected;  // -1 none
  int32_t top;       // the first row shown
  int32_t currentItem;
  int32_t currentSkill;

  // As the program starts: no list, no row selected, nothing chosen.
  void Reset() {
    *this = OpenListRecord{};
    selected = -1;
  }
};
extern OpenListRecord OpenList;

// Each empties the list first. The techniques leave the last one tested in LoadedAttacks[0] and the spells the
// last one tested in CurrentMagic: whoever needs the menu's attacks or a spell loads them again.
void BuildTechniqueList(int32_t slot, const CharacterRecord* record);
void BuildMagicList(int32_t slot, const CharacterRecord* record);
void BuildSkillList(int32_t slot, const CharacterRecord* record);
// The usable items that may be chosen, then the weapons, armour and other items of the inventory, shown only.
void BuildItemList(int32_t slot);
// The four equipment entries of the unit: the first two weapons may be exchanged (the second only for a
// character of weapon kind 2), the third and fourth are shown.
void BuildEquipmentRows(int32_t slot);
// After row 0 or 1 was selected: only the empty third and fourth entries and those holding a weapon of the kind
// that may take the selected place can be chosen.
void EquipmentGate(int32_t slot);

// The first unit in use in state 1 or 2 on the cell, -1 none.
int32_t FindUnitAt(int32_t x, int32_t y);
// The first unit in use in state 1 with HP above 0 on the cell, -1 none.
int32_t FindLivingUnitAt(int32_t x, int32_t y);
