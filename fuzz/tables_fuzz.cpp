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
  // Every text is read as its field holds it; an id or code found again by its own text.
  for (int32_t i = 0; i < WeaponTable.count; ++i) {
    int32_t c, r;
    std::string id(FieldText(WeaponTable.rows[i].id));
    if (!FindItemRecord(id.c_str(), &c, &r) || c != kItemWeapon) std::abort();
    if (GetWeaponName(id.c_str()).size() > sizeof WeaponTable.rows[i].name) std::abort();
  }
  for (int32_t i = 0; i < ArmourTable.count; ++i) {
    std::string id(FieldText(ArmourTable.rows[i].id));
    FindItemRecord(id.c_str(), nullptr, nullptr);
  }
  for (int32_t i = 0; i < AttackTable.count; ++i) {
    std::string code(FieldText(AttackTable.rows[i].code));
    if (FindAttackRecord(code.c_str()) < 0) std::abort();
    if (AttackDescription(AttackTable.rows[i]).size() >
        kAttackDescriptionEnd - offsetof(AttackRecord, description)) {
      std::abort();
    }
  }
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    std::string code(FieldText(MagicTable.rows[i].code));
    if (FindMagicRecord(code.c_str()) < 0) std::abort();
    if (MagicDescription(MagicTable.rows[i]).size() > kMagicDescriptionEnd - offsetof(MagicRecord, description)) {
      std::abort();
    }
  }
  for (int32_t i = 0; i < SkillTable.count; ++i) {
    std::string code(FieldText(SkillTable.rows[i].code));
    if (FindTechniqueName(code.c_str()).data() == nullptr) std::abort();
  }
  FreeMasterTables();
  return 0;
}
