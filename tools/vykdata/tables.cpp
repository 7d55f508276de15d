// vykdata tables DIR: every row of both master tables, through the game's own readers.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/master.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

namespace {

std::string Text(const char* cp932) { return plat::Cp932ToUtf8(cp932); }

void ListItems(const char* what, const MasterTable<ItemRecord>& t) {
  for (int32_t i = 0; i < t.count; ++i) {
    const ItemRecord& r = t.rows[i];
    std::printf("%s %d %s icon %u price %u attributes [%s %d] [%s %d] [%s %d]%s \"%s\"\n", what, i, r.id, r.icon,
                r.price, r.attributes[0], r.amounts[0], r.attributes[1], r.amounts[1], r.attributes[2],
                r.amounts[2], r.notForSale ? " not-for-sale" : "", Text(r.name).c_str());
  }
}

}  // namespace

int VykdataTables(int, char** argv) {
  plat::StartupWith(plat::BackendKind::Headless);
  if (!plat::SetCurrentDirectory(argv[0]))
    return VykdataFail(kToolFailed, std::string("tables: ") + argv[0] + ": not a folder");
  char why[256] = {};
  if (!ReadItemMaster(kItemMasterFile, why, sizeof why))
    return VykdataFail(kToolFailed, std::string("tables: ") + kItemMasterFile + ": " + why);
  if (!ReadAttackMaster(kAttackMasterFile, why, sizeof why))
    return VykdataFail(kToolFailed, std::string("tables: ") + kAttackMasterFile + ": " + why);
  std::printf("%s: weapons %d armour %d usable %d other %d boxes %d\n", kItemMasterFile, WeaponTable.count,
              ArmourTable.count, UsableTable.count, OtherTable.count, TreasureTable.count);
  for (int32_t i = 0; i < WeaponTable.count; ++i) {
    const WeaponRecord& w = WeaponTable.rows[i];
    std::printf(
        "weapon %d %s kind %u icon %u price %u durability %d attack %d guard %d/%d hit %d critical %d "
        "elements %d,%d,%d,%d,%d attributes [%s %d] [%s %d] [%s %d]%s \"%s\"\n",
        i, w.id, w.kind, w.icon, w.price, w.fullDurability, w.attack, w.guardCut, w.guardAbsorb, w.hitBonus,
        w.critical, w.elements[0], w.elements[1], w.elements[2], w.elements[3], w.elements[4], w.attributes[0],
        w.amounts[0], w.attributes[1], w.amounts[1], w.attributes[2], w.amounts[2],
        w.notForSale ? " not-for-sale" : "", Text(w.name).c_str());
  }
  ListItems("armour", ArmourTable);
  ListItems("usable", UsableTable);
  ListItems("other", OtherTable);
  for (int32_t i = 0; i < TreasureTable.count; ++i) {
    const TreasureRecord& t = TreasureTable.rows[i];
    std::printf("box %d state %u count %d item %s\n", i, t.state, t.count, t.itemId);
  }
  std::printf("%s: attacks %d magic %d skills %d\n", kAttackMasterFile, AttackTable.count, MagicTable.count,
              SkillTable.count);
  for (int32_t i = 0; i < AttackTable.count; ++i) {
    const AttackRecord& a = AttackTable.rows[i];
    std::printf(
        "attack %d %s family %u delay %d gauge %d needs STR %d INT %d DEX %d power %d hit %d range %d \"%s\"\n", i,
        a.code, a.family, a.recoveryDelay, a.gaugeValue, a.strNeed, a.intNeed, a.dexNeed, a.power, a.hitBonus,
        a.range, Text(a.name).c_str());
  }
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    const MagicRecord& m = MagicTable.rows[i];
    std::string need(m.requiredEquipment, strnlen(m.requiredEquipment, sizeof m.requiredEquipment));
    std::printf("magic %d %s school %u INT %d needs [%s] power %d hit %d range %d radius %d MP %d \"%s\"\n", i,
                m.code, m.school, m.intNeed, need.c_str(), m.power, m.hitPercent, m.selectionRange, m.areaRadius,
                m.mpCost, Text(m.name).c_str());
  }
  for (int32_t i = 0; i < SkillTable.count; ++i) {
    const SkillRecord& s = SkillTable.rows[i];
    std::printf("skill %d %s \"%s\"\n", i, s.code, Text(s.name).c_str());
  }
  FreeMasterTables();
  return 0;
}
