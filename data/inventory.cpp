/*
 * Keeps the party's items as a packed array in GameState, where the entries below inventoryCount
 * are in use and removal closes the gap. An id is first classified through the master tables, and
 * the class decides what an entry's value means: durability for a weapon, a piece count for the
 * rest. Weapons and armour take a new entry per piece, while usable and other items add to their
 * existing entry. The master tables must therefore be loaded before items are added or counted.
 */
#include "data/inventory.h"

#include <cstring>

#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"

namespace {

// The entries in use; a count outside the table is taken at its nearest limit.
int32_t InUse() {
  int32_t n = GameState.inventoryCount;
  return n < 0 ? 0 : n > kInventorySize ? kInventorySize : n;
}

// -1 when no master table holds the id; the lookup's success flag is not needed because the class
// already tells.
int32_t ItemClassOf(const char* id) {
  int32_t itemClass = -1;
  FindItemRecord(id, &itemClass, nullptr);
  return itemClass;
}

int32_t FindEntry(const char* id) {
  int32_t n = InUse();
  for (int32_t i = 0; i < n; ++i) {
    if (FieldEquals(GameState.inventory[i].id, id)) return i;
  }
  return -1;
}

// The id field is zeroed first and at most its size less one is copied, so the stored id ends in a
// NUL and leaves no old bytes behind it.
bool Append(const char* id, int32_t value) {
  int32_t n = InUse();
  if (n >= kInventorySize) return false;  // full: refused, nothing written
  InventoryEntry& e = GameState.inventory[n];
  std::memset(e.id, 0, sizeof e.id);
  std::strncpy(e.id, id, sizeof e.id - 1);
  e.value = value;
  GameState.inventoryCount = n + 1;
  return true;
}

// Steps 2 and 4 of a removal; true when the value came to exactly 0.
bool TakeFrom(int32_t index, int32_t n) {
  // With n = 0 the value is forced to 0, so the entry goes whatever it held. Taking 3 from 3
  // removes the entry and returns true; taking 5 from 3 gives -2, which also removes it but
  // returns false.
  InventoryEntry& e = GameState.inventory[index];
  e.value = n == 0 ? 0 : e.value - n;
  bool usedUp = e.value == 0;
  if (e.value <= 0) {
    int32_t count = InUse();
    // Moves the later entries down one place, keeping their order; for the last entry the length
    // is 0. Indices past the removed one are stale afterwards.
    std::memmove(&GameState.inventory[index], &GameState.inventory[index + 1],
                 sizeof(InventoryEntry) * static_cast<size_t>(count - index - 1));
    count -= 1;
    GameState.inventoryCount = count;
    for (int32_t i = count; i < kInventorySize; ++i) GameState.inventory[i].id[0] = 0;
  }
  return usedUp;
}

// An entry whose id is in no table counts in neither list. With weapon, unknown, armour, weapon,
// the second weapon is index 3 and the first other item index 2.
int32_t FindNth(int32_t n, bool weapons) {
  int32_t count = InUse();
  int32_t seen = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t c = ItemClassOf(GameState.inventory[i].id);
    if (c < 0 || (c == kItemWeapon) != weapons) continue;
    if (++seen == n) return i;
  }
  return -1;
}

}  // namespace

int32_t HasItem(const char* id) { return FindEntry(id) >= 0 ? 1 : 0; }

int32_t CountItem(const char* id) {
  // A weapon's value is its durability, so summing it would not give a number of pieces.
  bool weapon = ItemClassOf(id) == kItemWeapon;
  int32_t n = InUse(), total = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (FieldEquals(GameState.inventory[i].id, id)) total += weapon ? 1 : GameState.inventory[i].value;
  }
  return total;
}

int32_t CountEquipped(const char* id) {
  int32_t total = 0;
  for (int s = 0; s < 4; ++s) {
    const char* member = MapState.partySlots[s];
    // An empty slot has no roster record to look up.
    if (!member[0]) continue;
    const CharacterRecord& r = GameState.records[FindRosterIndex(member)];
    for (int j = 0; j < kEquipSlots; ++j) {
      if (FieldEquals(r.equipment[j], id)) ++total;
    }
  }
  return total;
}

bool AddItem(const char* id, int32_t n) {
  switch (ItemClassOf(id)) {
    case kItemWeapon:
      return Append(id, n);
    case kItemArmour:
      return Append(id, 1);
    case kItemUsable:
    case kItemOther: {
      // Stacking needs no free entry, so it still works when the table is full.
      int32_t i = FindEntry(id);
      if (i < 0) return Append(id, n);
      GameState.inventory[i].value += n;
      return true;
    }
    default:
      return false;
  }
}

bool AddOneItem(const char* id) {
  // The row is needed as well as the class, because the durability of a new weapon comes from its
  // WeaponTable row.
  int32_t itemClass = -1, row = -1;
  if (!FindItemRecord(id, &itemClass, &row)) return false;
  if (itemClass == kItemWeapon) return Append(id, WeaponTable.rows[row].fullDurability);
  return AddItem(id, 1);
}

bool RemoveItem(const char* id, int32_t n) {
  int32_t i = FindEntry(id);
  return i < 0 ? true : TakeFrom(i, n);
}

void RemoveItemAt(int32_t index, int32_t n) {
  if (index >= 0 && index < InUse()) TakeFrom(index, n);
}

int32_t FindNthWeaponEntry(int32_t n) { return FindNth(n, true); }
int32_t FindNthOtherEntry(int32_t n) { return FindNth(n, false); }
