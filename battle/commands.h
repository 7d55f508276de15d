// Battle commands, their lists and the mouse zones.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/master.h"

// The name of an item by its id's first character ('0' to '4' the weapon table, 'A' armour, 'E' other items,
// 'U' usable items); a view with a null data() for any other first character or an id not in its table.
std::string_view FindItemName(const char* id);

// The turn of a party member: its commands, target choices and action scripts, until the action has ended.
void RunPartyTurn(int32_t slot);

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
// The chosen item's row in the usable-item table (0..16) and the chosen personal skill (0..6).
extern int32_t CurrentItem;
extern int32_t CurrentSkill;

// The first unit in use in state 1 or 2 on the cell, -1 none.
int32_t FindUnitAt(int32_t x, int32_t y);
// The first unit in use in state 1 with HP above 0 on the cell, -1 none.
int32_t FindLivingUnitAt(int32_t x, int32_t y);

// The loaders of the chosen action: the attack (or technique) of the code into LoadedAttacks[slot], its byte 13
// the row (a technique's the row - 65); the spell of the code into CurrentMagic. A code with no row shows the
// error box and leaves the record as it was.
void LoadAttackRecord(int32_t slot, const char* code);
void LoadTechniqueRecord(int32_t slot, const char* code);
void LoadMagicRecord(const char* code);
// The personal skill table's row of the code, -1 none.
int32_t FindSkillRow(const char* code);
