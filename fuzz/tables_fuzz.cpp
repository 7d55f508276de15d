// The master-table parsers on any bytes: the first byte picks the item or the attack file, the rest is the
// file as unscrambled. Whatever is accepted is then looked up row by row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/master.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  char why[256];
  bool items = data[0] & 1;
  bool ok = items ? ParseItemMaster(data + 1, size - 1, why, sizeof why)
                  : ParseAttackMaster(data + 1, size - 1, why, sizeof why);
  if (!ok) {
    if (!std::memchr(why, 0, sizeof why)) std::abort();
    return 0;
  }
  for (int32_t i = 0; i < WeaponTable.count; ++i) {
    int32_t c, r;
    if (!FindItemRecord(WeaponTable.rows[i].id, &c, &r) || c != kItemWeapon) std::abort();
    std::string name = WeaponTable.rows[i].name;
  }
  for (int32_t i = 0; i < ArmourTable.count; ++i) FindItemRecord(ArmourTable.rows[i].id, nullptr, nullptr);
  for (int32_t i = 0; i < AttackTable.count; ++i) {
    if (FindAttackRecord(AttackTable.rows[i].code) < 0) std::abort();
    std::string d = AttackTable.rows[i].description;
  }
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    if (FindMagicRecord(MagicTable.rows[i].code) < 0) std::abort();
    std::string d = MagicTable.rows[i].description;
  }
  for (int32_t i = 0; i < SkillTable.count; ++i) FindTechniqueName(SkillTable.rows[i].code);
  FreeMasterTables();
  return 0;
}
