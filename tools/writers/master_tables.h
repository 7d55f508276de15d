// The master tables "Objs\Vykran.Itc" (items) and "Objs\Vykran.Atc" (attacks, magic, skills): groups of an
// i32 row count and the rows, every byte scrambled. Rows are written field by field at their offsets; the
// bytes no field names are written as 0 (or as given in `extra`). A text is cut at its field's end, so one
// as long as its field fills it without a NUL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/bytes.h"

namespace writers {

// Bytes placed over a row after its fields (to fill the unnamed bytes, or to break a row on purpose).
struct Patch {
  uint32_t offset = 0;
  std::vector<uint8_t> bytes{};
};

struct WeaponRow {
  std::string id{}, name{};
  uint8_t kind = 0, icon = 0;
  uint32_t price = 0;
  int16_t durability = 0, attack = 0, guardCut = 0, guardAbsorb = 0, hitBonus = 0, guardBonus = 0, critical = 0;
  int16_t shown[3] = {};
  int16_t elements[5] = {};  // fire, ice, thunder, light, dark
  std::string attributes[3] = {};
  int32_t amounts[3] = {};
  uint32_t notForSale = 0;
  std::vector<Patch> extra{};
};

// Armour, usable and other items.
struct ItemRow {
  std::string id{}, name{}, line1{}, line2{};
  uint8_t icon = 0;
  uint32_t price = 0;
  std::string attributes[3] = {};
  int32_t amounts[3] = {};
  uint32_t notForSale = 0;
  std::vector<Patch> extra{};
};

struct TreasureRow {
  uint16_t state = 0;
  int16_t count = 0;
  std::string itemId{};
};

struct AttackRow {
  std::string code{}, name{}, description{};
  uint8_t family = 0;
  int16_t recoveryDelay = 0, gaugeValue = 0, strNeed = 0, intNeed = 0, dexNeed = 0, power = 0, hitBonus = 0,
          range = 0;
  std::vector<Patch> extra{};
};

// `area` is the spell's second text (its area, begun with an "@" for the camp menu): bytes 46 to 93, the
// name's field from its byte 32, so a spell with an area keeps its name within 32 bytes.
struct MagicRow {
  std::string code{}, name{}, description{}, requiredEquipment{}, area{};
  uint8_t school = 0, index = 0;
  int16_t recoveryDelay = 0, intNeed = 0, power = 0, hitPercent = 0, selectionRange = 0, areaRadius = 0,
          mpCost = 0;
  std::vector<Patch> extra{};
};

struct SkillRow {
  std::string code{}, name{};
  std::string lines[4] = {};
  std::vector<Patch> extra{};
};

struct ItemMaster {
  std::vector<WeaponRow> weapons{};
  std::vector<ItemRow> armour{}, usable{}, other{};
  std::vector<TreasureRow> boxes{};
};

struct AttackMaster {
  std::vector<AttackRow> attacks{};
  std::vector<MagicRow> magic{};
  std::vector<SkillRow> skills{};
};

// One row as stored, before scrambling.
Bytes WeaponRowBytes(const WeaponRow& row);
Bytes ItemRowBytes(const ItemRow& row);
Bytes TreasureRowBytes(const TreasureRow& row);
Bytes AttackRowBytes(const AttackRow& row);
Bytes MagicRowBytes(const MagicRow& row);
Bytes SkillRowBytes(const SkillRow& row);

// Whole files before scrambling (the counts are the vectors' sizes).
Bytes ItemMasterPlain(const ItemMaster& table);
Bytes AttackMasterPlain(const AttackMaster& table);
// Whole files as stored: every byte scrambled.
std::vector<uint8_t> ItemMasterFile(const ItemMaster& table);
std::vector<uint8_t> AttackMasterFile(const AttackMaster& table);
// Writes both into a program folder as "Objs/Vykran.Itc" and "Objs/Vykran.Atc"; false when it cannot.
bool WriteMasterTables(const std::string& programFolder, const ItemMaster& items, const AttackMaster& attacks);

}  // namespace writers
