// Item names for the battle's lists and rewards; the chosen attack, spell, item and skill; the units on a cell.
#include "battle/commands.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "battle/items.h"
#include "battle/scripts/targets.h"
#include "battle/skills.h"
#include "battle/state.h"
#include "battle/targets.h"
#include "data/master.h"
#include "data/roster.h"

namespace {
// Finds rows of the master tables by code or id and fills the battle's shared records from them:
// the loaded attacks, the current spell and the one open list. Each list builder empties the list,
// walks a character's fields or the inventory, skips what has no row and appends the rest. The
// usability checks are given only the unit's slot, so the attack, spell, item or skill in question
// is put into its shared place before the check is called. The equipment list has fixed rows
// instead, which EquipmentGate then opens or closes. The last two functions search the units by
// cell in slot order.
template <class Row>
std::string_view NameIn(const MasterTable<Row>& table, const char* id) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (FieldEquals(table.rows[i].id, id)) return FieldText(table.rows[i].name);
  }
  return {};
}

// False for null, which is the only null check FindWeaponRow has.
bool IsWeaponId(const char* id) { return id && id[0] >= '0' && id[0] <= '5'; }

// The key field comes as a member pointer, so one scan serves tables keyed by code and tables
// keyed by id. With duplicate keys the first row wins.
template <class Row, size_t N>
int32_t RowIn(const MasterTable<Row>& table, char (Row::*field)[N], const char* id) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (FieldEquals(table.rows[i].*field, id)) return i;
  }
  return -1;
}

// A fixed id or code field as a NUL-terminated text.
template <size_t N>
struct Text {
  // One byte longer than the field, since a 10-byte id may fill its field and leave no room for a
  // terminator.
  char s[N + 1];
  explicit Text(const char (&field)[N]) {
    std::memcpy(s, field, N);
    s[N] = 0;
  }
};

// Null for a slot outside 0 to UnitCount - 1 or while no units exist. A non-null result may still
// be a free slot, because the id is not looked at.
BattleUnit* UnitAt(int32_t slot) {
  if (!BattleParams.Units || slot < 0 || slot >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[slot];
}

// The old rows stay in memory and only count makes them invalid. currentItem and currentSkill are
// kept.
void EmptyList() {
  OpenList.count = 0;
  OpenList.selected = -1;
  OpenList.top = 0;
}

// Null once all 384 rows are taken, which the builders treat as the end of their work. A new row
// starts as usable with a count of 0; the builders then set usable themselves.
ListRow* AddRow(uint16_t kind, int32_t tableRow, std::string_view name, const void* record) {
  if (OpenList.count >= kListRows) return nullptr;
  ListRow& r = OpenList.rows[OpenList.count++];
  r = ListRow{kind, static_cast<uint16_t>(tableRow), 1, 0, name, record};
  return &r;
}
}  // namespace

std::string_view FindItemName(const char* id) {
  if (!id) return {};
  const char c = id[0];
  if (IsWeaponId(id)) return NameIn(WeaponTable, id);
  if (c == 'A') return NameIn(ArmourTable, id);
  if (c == 'E') return NameIn(OtherTable, id);
  if (c == 'U') return NameIn(UsableTable, id);
  return {};
}

int32_t FindAttackRow(const char* code) { return code ? RowIn(AttackTable, &AttackRecord::code, code) : -1; }
int32_t FindMagicRow(const char* code) { return code ? RowIn(MagicTable, &MagicRecord::code, code) : -1; }
int32_t FindSkillRow(const char* code) {
  return code && code[0] == 'K' ? RowIn(SkillTable, &SkillRecord::code, code) : -1;
}
int32_t FindUsableItemRow(const char* id) {
  return id && id[0] == 'U' ? RowIn(UsableTable, &ItemRecord::id, id) : -1;
}
int32_t FindArmourRow(const char* id) { return id && id[0] == 'A' ? RowIn(ArmourTable, &ItemRecord::id, id) : -1; }
int32_t FindOtherItemRow(const char* id) {
  return id && id[0] == 'E' ? RowIn(OtherTable, &ItemRecord::id, id) : -1;
}
int32_t FindWeaponRow(const char* id) { return IsWeaponId(id) ? RowIn(WeaponTable, &WeaponRecord::id, id) : -1; }

namespace {
// The code is looked up before the slot is checked, so an unknown code shows the error box even
// for a bad slot, while a known code with a bad slot changes nothing.
void LoadAttackAs(int32_t slot, const char* code, int32_t rowBias) {
  const int32_t row = FindAttackRow(code);
  if (row < 0) {
    ShowErrorBox("Invalid Attack ID");
    return;
  }
  if (slot < 0 || slot >= kAttackSlots) return;
  LoadedAttacks.records[slot] = AttackTable.rows[row];
  // Written to the copy only, so the master table keeps its own byte. Row 70 gives 70 for an
  // attack and 70 - 65 = 5 for a technique.
  LoadedAttacks.records[slot].family = static_cast<uint8_t>(row - rowBias);
}
}  // namespace

void LoadAttackRecord(int32_t slot, const char* code) { LoadAttackAs(slot, code, 0); }
void LoadTechniqueRecord(int32_t slot, const char* code) { LoadAttackAs(slot, code, 65); }

void LoadMagicRecord(const char* code) {
  const int32_t row = FindMagicRow(code);
  if (row < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid Magic ID[%s]", code ? code : "");
    ShowErrorBox(text);
    return;
  }
  CurrentMagic = MagicTable.rows[row];
  CurrentMagic.index = static_cast<uint8_t>(row);
}

// selected starts at -1 because 0 would mean that the first row is chosen.
OpenListRecord OpenList = {{}, 0, -1, 0, 0, 0};

// The record says which techniques are known, the unit in the slot whether it can pay for them.
// Empty fields and unknown codes are passed over, so gaps between the techniques do no harm.
void BuildTechniqueList(int32_t slot, const CharacterRecord* record) {
  EmptyList();
  const BattleUnit* u = UnitAt(slot);
  if (!record || !u) return;
  for (const auto& field : record->techniques) {
    const Text code(field);
    const int32_t row = code.s[0] ? FindAttackRow(code.s) : -1;
    if (row < 0) continue;
    const AttackRecord& a = AttackTable.rows[row];
    ListRow* r = AddRow(kRowEntry, row, FieldText(a.name), &a);
    if (!r) return;
    // A gauge exactly equal to the cost is enough. A technique that costs too much is listed as
    // unusable without being loaded or tested further.
    bool usable = a.gaugeValue <= u->Sheet.gauge;
    if (usable) {
      LoadTechniqueRecord(0, code.s);
      usable = IsTechniqueUsable(slot) == 1;
    }
    r->usable = usable ? 1 : 0;
  }
}

void BuildMagicList(int32_t slot, const CharacterRecord* record) {
  EmptyList();
  const BattleUnit* u = UnitAt(slot);
  if (!record || !u) return;
  for (const auto& field : record->magic) {
    const Text code(field);
    const int32_t row = code.s[0] ? FindMagicRow(code.s) : -1;
    if (row < 0) continue;
    const MagicRecord& m = MagicTable.rows[row];
    ListRow* r = AddRow(kRowEntry, row, FieldText(m.name), &m);
    if (!r) return;
    // Silence closes every spell whatever its cost; without it, MP equal to the cost is enough.
    bool usable = u->SilenceTimer <= 0 && m.mpCost <= u->Sheet.mp;
    if (usable) {
      LoadMagicRecord(code.s);
      usable = CanTargetMagic(slot);
    }
    r->usable = usable ? 1 : 0;
  }
}

void BuildSkillList(int32_t slot, const CharacterRecord* record) {
  EmptyList();
  if (!record || !UnitAt(slot)) return;
  for (const auto& field : record->skills) {
    char code[kSkillFlagByte + 1] = {};
    // Only the bytes before the flag byte belong to the code. The zeroed extra byte of the buffer
    // ends the text.
    std::memcpy(code, field, kSkillFlagByte);
    const int32_t row = FindSkillRow(code);
    if (row < 0) continue;
    const SkillRecord& k = SkillTable.rows[row];
    ListRow* r = AddRow(kRowEntry, row, FieldText(k.name), &k);
    if (!r) return;
    // Set for CanUseSkill, which gets only the slot. After the build it holds the last skill
    // tested, so a real choice has to set it again.
    OpenList.currentSkill = row;
    r->usable = CanUseSkill(slot) ? 1 : 0;
  }
}

void BuildItemList(int32_t slot) {
  EmptyList();
  if (!UnitAt(slot)) return;
  for (const InventoryEntry& e : GameState.inventory) {
    const Text id(e.id);
    const int32_t row = FindUsableItemRow(id.s);
    // An entry with a count of 0 is left out, so a used-up item doesn't show.
    if (row < 0 || e.value == 0) continue;
    const ItemRecord& item = UsableTable.rows[row];
    ListRow* r = AddRow(kRowEntry, row, FieldText(item.name), &item);
    if (!r) return;
    r->count = static_cast<uint16_t>(e.value);
    OpenList.currentItem = row;
    r->usable = CanUseItem(slot) ? 1 : 0;
  }
  // Shown only: what the inventory holds besides.
  for (uint16_t kind : {kRowWeapon, kRowArmour, kRowOther}) {
    for (const InventoryEntry& e : GameState.inventory) {
      const Text id(e.id);
      int32_t row = -1;
      std::string_view name;
      const void* record = nullptr;
      // The kind is tested first, so a lookup runs only in its own pass and row stays -1 for the
      // entries of other kinds.
      if (kind == kRowWeapon && (row = FindWeaponRow(id.s)) >= 0) {
        name = FieldText(WeaponTable.rows[row].name);
        record = &WeaponTable.rows[row];
      } else if (kind == kRowArmour && (row = FindArmourRow(id.s)) >= 0) {
        name = FieldText(ArmourTable.rows[row].name);
        record = &ArmourTable.rows[row];
      } else if (kind == kRowOther && (row = FindOtherItemRow(id.s)) >= 0) {
        name = FieldText(OtherTable.rows[row].name);
        record = &OtherTable.rows[row];
      }
      if (row < 0) continue;
      ListRow* r = AddRow(kind, row, name, record);
      if (!r) return;
      r->usable = 0;
    }
  }
}

void BuildEquipmentRows(int32_t slot) {
  EmptyList();
  const BattleUnit* u = UnitAt(slot);
  if (!u) return;
  // Rows are written by index, not appended: row k is equipment entry k, and EquipmentGate depends
  // on that.
  OpenList.count = kEquipSlots;
  for (int k = 0; k < kEquipSlots; ++k) {
    ListRow& r = OpenList.rows[k];
    r = ListRow{kRowEntry, kNoTableRow, 0, 0, std::string_view(""), nullptr};
    const Text id(u->Sheet.equipment[k]);
    const int32_t weapon = FindWeaponRow(id.s);
    if (weapon >= 0) {
      r.tableRow = static_cast<uint16_t>(weapon);
      r.count = static_cast<uint16_t>(u->Sheet.durability[k]);
      r.name = FieldText(WeaponTable.rows[weapon].name);
      r.record = &WeaponTable.rows[weapon];
    } else if (k >= 2) {
      const int32_t armour = FindArmourRow(id.s);
      if (armour >= 0) r.name = FieldText(ArmourTable.rows[armour].name);
    }
  }
  OpenList.rows[0].usable = 1;
  OpenList.rows[1].usable = u->Sheet.weaponKind == 2 ? 1 : 0;
}

void EquipmentGate(int32_t slot) {
  const BattleUnit* u = UnitAt(slot);
  // Everything is closed first, including rows 0 and 1, so the row being exchanged can't be picked
  // as its own partner.
  for (int k = 0; k < kEquipSlots; ++k) OpenList.rows[k].usable = 0;
  if (!u || OpenList.count < kEquipSlots) return;
  const int32_t s = OpenList.selected;
  int32_t wanted = -1;
  if (s == 0) {
    // Maps the character's weapon kind to the weapon kind the first place takes. With kind 3 the
    // result is 4, so a kind 4 weapon in the third entry opens and a kind 0 weapon stays closed.
    static constexpr int32_t kAllowed[5] = {0, 1, 2, 4, 0};
    const int32_t k = u->Sheet.weaponKind;
    wanted = k >= 0 && k <= 4 ? kAllowed[k] : -1;
  } else if (s == 1) {
    wanted = 3;
  }
  for (int k = 2; k < kEquipSlots; ++k) {
    const Text id(u->Sheet.equipment[k]);
    const int32_t weapon = FindWeaponRow(id.s);
    const bool empty = id.s[0] == 0;
    // An empty entry opens whatever is wanted. With wanted at -1, no weapon matches and only empty
    // entries are left.
    if (empty || (weapon >= 0 && wanted >= 0 && WeaponTable.rows[weapon].kind == wanted)) {
      OpenList.rows[k].usable = 1;
    }
  }
}

LoadedAttackSet LoadedAttacks;
int32_t AttackSlot = 0;
MagicRecord CurrentMagic;

// Knocked-out units count too. The party has the lowest slots, so a member is found before an
// enemy on the same cell.
int32_t FindUnitAt(int32_t x, int32_t y) {
  for (int32_t i = 0; BattleParams.Units && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u) || (u.UnitState != kUnitActive && u.UnitState != kUnitKnockedOut)) continue;
    if (u.CellX == x && u.CellY == y) return i;
  }
  return -1;
}

int32_t FindLivingUnitAt(int32_t x, int32_t y) {
  for (int32_t i = 0; BattleParams.Units && i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    // HP is tested besides the state, since the knock-out functions in battle/damage.cpp set HP to
    // 0 without changing UnitState.
    if (!UnitInUse(u) || u.UnitState != kUnitActive || u.Sheet.hp <= 0) continue;
    if (u.CellX == x && u.CellY == y) return i;
  }
  return -1;
}
