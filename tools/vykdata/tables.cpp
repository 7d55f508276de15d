// vykdata tables DIR: every row of both master tables, through the game's own readers.
#include <cstdio>
#include <string>

#include "data/master.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

namespace {

// A text field as UTF-8, up to its NUL or its field's end.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return plat::Cp932ToUtf8(FieldText(field));
}
// An id or code field as it stands, up to its NUL or its field's end.
template <size_t N>
std::string Id(const char (&field)[N]) {
  return std::string(FieldText(field));
}

// Armour, usable and other items share ItemRecord and so this listing; what is the word that
// starts each line. The row number printed is the index in that table, so it starts again at 0 for
// each. The strings made by Id and Text live until printf returns, which keeps their c_str()
// pointers valid.
void ListItems(const char* what, const MasterTable<ItemRecord>& t) {
  for (int32_t i = 0; i < t.count; ++i) {
    const ItemRecord& r = t.rows[i];
    // The three attribute pairs are printed even when they are empty, so the brackets keep their
    // number and order on every line.
    std::printf("%s %d %s icon %u price %u attributes [%s %d] [%s %d] [%s %d]%s \"%s\"\n", what, i,
                Id(r.id).c_str(), r.icon, r.price, Id(r.attributes[0]).c_str(), r.amounts[0],
                Id(r.attributes[1]).c_str(), r.amounts[1], Id(r.attributes[2]).c_str(), r.amounts[2],
                r.notForSale ? " not-for-sale" : "", Text(r.name).c_str());
  }
}

}  // namespace

// Reads both master files before printing anything, so a failure in the second gives an error and
// no partial listing. The folder is made current first because the readers get only the constant
// file names.
int VykdataTables(int, char** argv) {
  plat::StartupWith(plat::BackendKind::Headless);
  if (!plat::SetCurrentDirectory(argv[0]))
    return VykdataFail(kToolFailed, std::string("tables: ") + argv[0] + ": not a folder");
  // Starts zeroed and is shared by both readers, which put the reason for a failure in it.
  char why[256] = {};
  if (!ReadItemMaster(kItemMasterFile, why, sizeof why))
    return VykdataFail(kToolFailed, std::string("tables: ") + kItemMasterFile + ": " + why);
  if (!ReadAttackMaster(kAttackMasterFile, why, sizeof why))
    return VykdataFail(kToolFailed, std::string("tables: ") + kAttackMasterFile + ": " + why);
  std::printf("%s: weapons %d armour %d usable %d other %d boxes %d\n", kItemMasterFile, WeaponTable.count,
              ArmourTable.count, UsableTable.count, OtherTable.count, TreasureTable.count);
  // Weapons have their own record type with combat values, so they can't go through ListItems.
  for (int32_t i = 0; i < WeaponTable.count; ++i) {
    const WeaponRecord& w = WeaponTable.rows[i];
    std::printf(
        "weapon %d %s kind %u icon %u price %u durability %d attack %d guard %d/%d hit %d critical %d "
        "elements %d,%d,%d,%d,%d attributes [%s %d] [%s %d] [%s %d]%s \"%s\"\n",
        i, Id(w.id).c_str(), w.kind, w.icon, w.price, w.fullDurability, w.attack, w.guardCut, w.guardAbsorb,
        w.hitBonus, w.critical, w.elements[0], w.elements[1], w.elements[2], w.elements[3], w.elements[4],
        Id(w.attributes[0]).c_str(), w.amounts[0], Id(w.attributes[1]).c_str(), w.amounts[1],
        Id(w.attributes[2]).c_str(), w.amounts[2], w.notForSale ? " not-for-sale" : "", Text(w.name).c_str());
  }
  ListItems("armour", ArmourTable);
  ListItems("usable", UsableTable);
  ListItems("other", OtherTable);
  // A box has no name to convert; its line gives the item by id, with the state and count as
  // stored.
  for (int32_t i = 0; i < TreasureTable.count; ++i) {
    const TreasureRecord& t = TreasureTable.rows[i];
    std::printf("box %d state %u count %d item %s\n", i, t.state, t.count, Id(t.itemId).c_str());
  }
  std::printf("%s: attacks %d magic %d skills %d\n", kAttackMasterFile, AttackTable.count, MagicTable.count,
              SkillTable.count);
  // From here the rows come from the attack file's three tables, each numbered from 0 in table
  // order.
  for (int32_t i = 0; i < AttackTable.count; ++i) {
    const AttackRecord& a = AttackTable.rows[i];
    std::printf(
        "attack %d %s family %u delay %d gauge %d needs STR %d INT %d DEX %d power %d hit %d range %d \"%s\"\n", i,
        Id(a.code).c_str(), a.family, a.recoveryDelay, a.gaugeValue, a.strNeed, a.intNeed, a.dexNeed, a.power,
        a.hitBonus, a.range, Text(a.name).c_str());
  }
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    const MagicRecord& m = MagicTable.rows[i];
    std::printf("magic %d %s school %u INT %d needs [%s] power %d hit %d range %d radius %d MP %d \"%s\"\n", i,
                Id(m.code).c_str(), m.school, m.intNeed, Id(m.requiredEquipment).c_str(), m.power, m.hitPercent,
                m.selectionRange, m.areaRadius, m.mpCost, Text(m.name).c_str());
  }
  // For a skill only the code and name are listed.
  for (int32_t i = 0; i < SkillTable.count; ++i) {
    const SkillRecord& s = SkillTable.rows[i];
    std::printf("skill %d %s \"%s\"\n", i, Id(s.code).c_str(), Text(s.name).c_str());
  }
  // The row references above point into the tables, so they are freed only after the last line is
  // printed.
  FreeMasterTables();
  return 0;
}
