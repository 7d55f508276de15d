// Item names for the battle's lists and rewards; the chosen attack, spell, item and skill; the units on a cell.
#include "battle/commands.h"

#include "battle/battle.h"
#include "data/master.h"

namespace {
template <class Row>
std::string_view NameIn(const MasterTable<Row>& table, const char* id) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (FieldEquals(table.rows[i].id, id)) return FieldText(table.rows[i].name);
  }
  return {};
}
}  // namespace

std::string_view FindItemName(const char* id) {
  if (!id) return {};
  const char c = id[0];
  if (c >= '0' && c <= '4') return NameIn(WeaponTable, id);
  if (c == 'A') return NameIn(ArmourTable, id);
  if (c == 'E') return NameIn(OtherTable, id);
  if (c == 'U') return NameIn(UsableTable, id);
  return {};
}

LoadedAttackSet LoadedAttacks;
int32_t AttackSlot = 0;
MagicRecord CurrentMagic;
int32_t CurrentItem = 0;
int32_t CurrentSkill = 0;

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
    if (!UnitInUse(u) || u.UnitState != kUnitActive || u.Sheet.hp <= 0) continue;
    if (u.CellX == x && u.CellY == y) return i;
  }
  return -1;
}
