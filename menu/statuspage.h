// The status and equipment page of the camp menu (window 200): the shown member, its values, equipment and
// list, and the info area below the window.
#pragma once
#include <cstddef>
#include <cstdint>

// The party position 0..3 of the shown member (the pressed member tab).
extern int32_t SelectedMember;
// The equipment slot 0..3 shown as the candidate, 4 while tab 212 is chosen, -1 none.
extern int32_t InfoSlot;
// The compare pages' list filter: 0 weapons, 1 weapons of kind 3, 2 armour; -1 none (pages disabled).
extern int32_t CompareKind;
// 1 while the list shows magic, techniques or skills; 0 for equipment.
extern uint8_t StatusListIsMagic;
// 1 while the candidate lists are sorted (button 214 pressed).
extern uint8_t SortCandidates;
// The info area's names: the equipped weapon's, the candidate's and the chosen ability's (null: none).
extern const char* WeaponInfoName;
extern const char* CandidateName;
extern const char* AbilityName;
extern const char* AbilityDescription;
// The chosen ability's second text (a spell's, read after its name), null when none.
extern const char* AbilitySecondText;

// What the info area shows of the equipped weapon or of the candidate: the durability (or count) and the five
// values of a weapon (its full durability, attack, the two guards and the hit bonus), or an item's
// description.
struct InfoValues {
  bool weapon = false;
  int32_t durability = 0;
  int16_t values[5] = {};
  const char* description = nullptr;
};
extern InfoValues WeaponInfo;
extern InfoValues CandidateInfo;

// The status page's own values the labels watch: STR, DEX and INT / 10, the attack value (STR / 10 and the
// attack of the items in slots 0 and 1) and the EXP still needed for the next level.
extern int32_t StatusStrTenths, StatusDexTenths, StatusIntTenths, StatusAttack, StatusExpNeeded;

// The roster index of the shown member, -1 when that party position is empty.
int32_t CurrentStatusMember();
void RefreshStatusPage();
void ClearInfoValues();
void SelectComparePage(int32_t member, int32_t slot);
void SelectInfoWeapon(const char* weaponId, uint32_t durability);
void SelectInfoItem(const char* itemId, int32_t value);
// The ability whose code a row of the magic list shows becomes the info area's name and description. The code
// is the row's first codeBytes bytes up to a NUL: a skill's code ends before its flag byte (kSkillFlagByte).
void SelectInfoAbility(const char* code, size_t codeBytes);
// The inventory entry a row of the equipment list stands for, -1 for none.
int32_t StatusListEntry(int32_t row);
// Equips the candidate of the list row into the pressed slot; the item that was there goes back to the
// inventory.
void EquipFromList(int32_t row);
// Puts the item of the slot back into the inventory; refused (nothing changes) while the inventory is full.
void UnequipSlot(int32_t slot);
// True when the member (a roster index) can hold the weapon of that row of the weapon table.
bool CanEquipWeapon(int32_t member, int32_t weaponRow);
// The list rows' formatters: the text is an InventoryEntry, a magic code, a technique code or a skill code.
void ItemRowText(int32_t x, int32_t y, int32_t rightLimit, const char* text);
void MagicRowText(int32_t x, int32_t y, int32_t rightLimit, const char* text);
void TechniqueRowText(int32_t x, int32_t y, int32_t rightLimit, const char* text);
void SkillRowText(int32_t x, int32_t y, int32_t rightLimit, const char* text);
