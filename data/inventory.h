// The party's shared inventory: 384 entries inside the game state block.
#pragma once
#include <cstdint>

// 1 when an entry in use holds the id.
int32_t HasItem(const char* id);
// Pieces held: a weapon's entries count one each, any other item's entries their value.
int32_t CountItem(const char* id);
// How many equipment slots of the characters in the four fighting party slots hold the id.
int32_t CountEquipped(const char* id);
// Adds n pieces (a weapon: one piece of durability n; armour: one piece whatever n is; usable and other
// items stack). False when nothing was added: the id is in no table, or a new entry would not fit.
bool AddItem(const char* id, int32_t n);
// One piece; a weapon comes with its full durability.
bool AddOneItem(const char* id);
// Takes n pieces (n = 0: the whole entry) from the first entry with the id; true when it is used up or absent.
bool RemoveItem(const char* id, int32_t n);
// The same on the entry at an index; an index not in use does nothing.
void RemoveItemAt(int32_t index, int32_t n);
// The index of the n-th entry (from 1) of a weapon / of armour, a usable or an other item; -1 when fewer.
int32_t FindNthWeaponEntry(int32_t n);
int32_t FindNthOtherEntry(int32_t n);
