/*
 * Turns a roster record's stored bases, growth, EXP and equipment ids into current stats,
 * techniques, magic and skills, writing the results back into GameState.records.
 * RecomputeCharacter drives the work in a fixed order: levels, plain stats, equipment bonuses,
 * then what the record knows, because the learning steps compare their requirements with the
 * finished stats. Equipment is read through AttributesOf, whose ids may change a stat, open a
 * school, or name a technique or skill. The stats are assigned afresh before bonuses are added, so
 * repeated runs do not stack equipment, while calling ApplyEquipmentBonuses twice by itself would.
 */
#include "data/stats.h"

#include <cstring>
#include <initializer_list>

#include "base/rand.h"
#include "data/master.h"
#include "data/roster.h"

// These are running totals, not steps: LevelUp compares the whole EXP with the entry at the
// current level and subtracts nothing.
const int32_t ExpTable[100] = {
    22,      36,      50,      66,      82,       100,      120,      145,      175,      210,
    250,     300,     355,     415,     480,      550,      630,      700,      790,      890,
    1000,    1150,    1320,    1500,    1700,     1950,     2250,     2600,     3000,     3450,
    4000,    4600,    5250,    6000,    6800,     7700,     8800,     10000,    11400,    12900,
    14500,   16200,   18000,   20000,   22200,    24600,    27000,    30000,    34000,    39000,
    45000,   52000,   60000,   68000,   78000,    89000,    100000,   112000,   125000,   140000,
    158000,  178000,  200000,  225000,  255000,   290000,   320000,   360000,   410000,   470000,
    560000,  630000,  710000,  800000,  890000,   1000000,  1120000,  1250000,  1400000,  1580000,
    1780000, 2000000, 2250000, 2550000, 2900000,  3200000,  3600000,  4100000,  4700000,  5600000,
    6300000, 7100000, 8000000, 8900000, 10000000, 11200000, 12500000, 14000000, 16000000, 99999999,
};

const char* const ChaosMagicTable[5] = {"MF_DRAG", "MI_UNI", "MT_MARE", "ML_ABID", "MD_ARMA"};

namespace {

constexpr int32_t kMaxShown = 9999;

enum Stat { kMaxMpStat, kMaxHpStat, kMrStat, kSpStat, kAcStat, kIntStat, kStrStat, kDexStat, kElement };

// The equipment attribute ids in the order they are tested; a matching id applies its row.
struct AttributeRow {
  const char* id;
  Stat stat;
  int32_t sign;     // +1 / -1 for the stat rows
  int32_t element;  // the element factor's index for the element rows
};
constexpr AttributeRow kAttributes[] = {
    {"MMP+", kMaxMpStat, 1, 0},  {"MMP-", kMaxMpStat, -1, 0}, {"MHP+", kMaxHpStat, 1, 0},
    {"MHP-", kMaxHpStat, -1, 0}, {"MR+", kMrStat, 1, 0},      {"MR-", kMrStat, -1, 0},
    {"SP+", kSpStat, 1, 0},      {"SP-", kSpStat, -1, 0},     {"AC+", kAcStat, 1, 0},
    {"AC-", kAcStat, -1, 0},     {"INT+", kIntStat, 1, 0},    {"INT-", kIntStat, -1, 0},
    {"STR+", kStrStat, 1, 0},    {"STR-", kStrStat, -1, 0},   {"DEX+", kDexStat, 1, 0},
    {"DEX-", kDexStat, -1, 0},   {"FIRE+", kElement, 1, 0},   {"FIRE-", kElement, -1, 0},
    {"ICE+", kElement, 1, 1},    {"ICE-", kElement, -1, 1},   {"THUN+", kElement, 1, 2},
    {"THUN-", kElement, -1, 2},  {"LIGHT+", kElement, 1, 3},  {"LIGHT-", kElement, -1, 3},
    {"DARK+", kElement, 1, 4},   {"DARK-", kElement, -1, 4},
};

// The school prefixes of attribute ids, schools 0 to 5.
constexpr const char* kSchoolPrefixes[kSchools] = {"MF", "MI", "MT", "MA", "ML", "MD"};

// The technique family each record learns from; 0 for records that learn none this way.
constexpr int32_t kFamilies[kRosterSize] = {1, 7, 4, 0, 3, 7, 5, 6, 2, 0, 0, 0};

// The three attributes of an equipment piece with their amounts, by the layout of the table the piece is
// found in (weapons and armour; usable and other items have none). The ids are copied out of their fields
// with a NUL after them (an id may fill its 16 bytes).
constexpr size_t kAttributeIdSize = sizeof WeaponRecord::attributes[0];
static_assert(sizeof ItemRecord::attributes[0] == kAttributeIdSize);
// An itemClass of -1 means there is nothing to apply, and callers test it before using the ids.
struct Attributes {
  int32_t itemClass = -1;
  char ids[3][kAttributeIdSize + 1] = {};
  int32_t amounts[3] = {};
};

void CopyAttributes(Attributes& a, const char (&ids)[3][kAttributeIdSize], const int32_t (&amounts)[3]) {
  for (int i = 0; i < 3; ++i) {
    // Only the used part of the field is copied. The rest of the zero-initialised buffer, one byte
    // longer than the field, supplies the NUL that strcmp and Prefix depend on.
    std::memcpy(a.ids[i], ids[i], FieldLength(ids[i], kAttributeIdSize));
    a.amounts[i] = amounts[i];
  }
}

Attributes AttributesOf(const char* id) {
  Attributes a;
  int32_t row = -1;
  if (!id[0] || !FindItemRecord(id, &a.itemClass, &row)) return a;
  if (a.itemClass == kItemWeapon) {
    CopyAttributes(a, WeaponTable.rows[row].attributes, WeaponTable.rows[row].amounts);
  } else if (a.itemClass == kItemArmour) {
    CopyAttributes(a, ArmourTable.rows[row].attributes, ArmourTable.rows[row].amounts);
  } else {
    // The lookup has already stored the class of an item without attributes, so it is set back to
    // -1 to make callers skip the piece.
    a.itemClass = -1;
  }
  return a;
}

bool Prefix(const char* id, const char* prefix) { return std::strncmp(id, prefix, std::strlen(prefix)) == 0; }

// Stats are held in tenths of the unit the requirements use, and the division drops the remainder:
// a str of 239 counts as 23 and fails a need of 24.
bool NeedsMet(const CharacterRecord& r, const AttackRecord& a) {
  return r.str / 10 >= a.strNeed && r.dex / 10 >= a.dexNeed && r.intel / 10 >= a.intNeed;
}

void ApplyAttribute(CharacterRecord& r, const char* id, int32_t amount) {
  for (const AttributeRow& row : kAttributes) {
    // The whole id must match, sign included. Ids found in no row, such as school or skill ids,
    // fall through the loop and change nothing here.
    if (std::strcmp(row.id, id) != 0) continue;
    int32_t delta = row.sign * amount;
    switch (row.stat) {
      case kMaxMpStat:
        r.maxMp += delta;
        break;
      case kMaxHpStat:
        r.maxHp += delta;
        break;
      case kMrStat:
        r.mr += delta;
        break;
      case kSpStat:
        r.sp += delta;
        break;
      case kAcStat:
        r.ac += delta;
        break;
      case kIntStat:
        // The amount is in requirement units, so it is scaled to the stored tenths: INT+ with
        // amount 3 adds 30 to intel, which raises intel / 10 by 3.
        r.intel += delta * 10;
        break;
      case kStrStat:
        r.str += delta * 10;
        break;
      case kDexStat:
        r.dex += delta * 10;
        break;
      case kElement:
        // Element factors are set, not summed, and the amount is ignored. When two pieces name the
        // same element, the one applied later decides.
        r.elements[row.element] = row.sign > 0 ? 2 : -1;
        break;
    }
    return;
  }
}

// The attributes that open schools and grant skills: the weapon's, and those of armour in slots 2 and 3.
template <class F>
void ForLearningAttributes(const CharacterRecord& r, F f) {
  const int slots[3] = {0, 2, 3};
  for (int s : slots) {
    Attributes a = AttributesOf(r.equipment[s]);
    // Slot 0 may hold either class that has attributes, but slots 2 and 3 count only when they
    // hold armour. Unused ids reach f as empty strings, which match none of the prefixes tested.
    if (a.itemClass < 0 || (s != 0 && a.itemClass != kItemArmour)) continue;
    for (int i = 0; i < 3; ++i) f(a.ids[i]);
  }
}

void LevelUp(CharacterRecord& r, bool* leveled) {
  // A level that an event or a save left out of range is taken at its nearest limit; level 99 is the last.
  if (r.level < 1) r.level = 1;
  if (r.level > kMaxLevel) r.level = kMaxLevel;
  // One call can climb several levels. At level 1 with 60 EXP, 60 >= 36 gives level 2 and 60 >= 50
  // gives level 3, then 60 < 66 stops the loop.
  while (r.level < kMaxLevel && r.exp >= ExpTable[r.level]) {
    *leveled = true;
    r.level += 1;
    // Reaching level 8, 17, 26 and so on raises growth by a tenth, rounded down, so a growth of 25
    // becomes 27. The new growth stays in the record and is later multiplied by all levels gained,
    // not just the coming ones. Since the raised level is stored too, the next run does not repeat
    // the increase.
    if (r.level % 9 == 8) {
      r.hpGrowth += r.hpGrowth / 10;
      r.mpGrowth += r.mpGrowth / 10;
    }
  }
}

}  // namespace

void ApplyEquipmentBonuses(int32_t c) {
  CharacterRecord& r = GameState.records[c];
  for (int s = 0; s < kEquipSlots; ++s) {
    Attributes a = AttributesOf(r.equipment[s]);
    if (a.itemClass < 0) continue;
    for (int i = 0; i < 3; ++i) ApplyAttribute(r, a.ids[i], a.amounts[i]);
  }
}

void GrantEquipmentSchools(int32_t c) {
  CharacterRecord& r = GameState.records[c];
  // Bit 2 marks a school opened by equipment. It is dropped first so that removed equipment closes
  // its school again, while the other bits are kept.
  for (uint32_t& flag : r.schools) flag &= ~2u;
  ForLearningAttributes(r, [&](const char* id) {
    for (int k = 0; k < kSchools; ++k) {
      if (Prefix(id, kSchoolPrefixes[k])) r.schools[k] |= 2u;
    }
  });
}

void RebuildTechniques(int32_t c) {
  int32_t family = kFamilies[c];
  // Records without a family leave before the clearing step, so their technique list is not
  // touched here.
  if (family == 0) return;
  CharacterRecord& r = GameState.records[c];
  for (char(&code)[kCodeSize] : r.techniques) {
    // Codes starting with S are rebuilt from the table, which drops those whose requirements no
    // longer hold. Weapon techniques begin with S as well, so GrantWeaponTechniques has to run
    // after this.
    if (code[0] == 'S') std::memset(code, 0, sizeof code);
  }
  for (int32_t i = 0; i < AttackTable.count; ++i) {
    const AttackRecord& a = AttackTable.rows[i];
    if (a.code[0] == 'S' && a.family == family && NeedsMet(r, a)) GrantTechnique(c, a.code);
  }
}

void GrantWeaponTechniques(int32_t c) {
  CharacterRecord& r = GameState.records[c];
  // This weapon grants two fixed techniques, each with its own requirement check, and its
  // attribute ids are not searched for others.
  if (FieldEquals(r.equipment[0], "0ASURA")) {
    for (const char* code : {"SPC33", "SPC34"}) {
      int32_t row = FindAttackRecord(code);
      if (row >= 0 && NeedsMet(r, AttackTable.rows[row])) GrantTechnique(c, code);
    }
    return;
  }
  Attributes a = AttributesOf(r.equipment[0]);
  if (a.itemClass != kItemWeapon) return;
  for (const char* id : a.ids) {
    if (!Prefix(id, "SPC")) continue;
    int32_t row = FindAttackRecord(id);
    if (row >= 0 && NeedsMet(r, AttackTable.rows[row])) GrantTechnique(c, id);
  }
}

void GrantSchoolMagic(int32_t c, int32_t mode) {
  CharacterRecord& r = GameState.records[c];
  // The list is rebuilt from nothing, so a spell lasts only while its school, intelligence and
  // equipment conditions hold.
  std::memset(r.magic, 0, sizeof r.magic);
  for (int32_t i = 0; i < MagicTable.count; ++i) {
    const MagicRecord& m = MagicTable.rows[i];
    // The range test comes first because school indexes the schools array. Any bit set opens the
    // school, whether or not it came from equipment.
    if (m.school > 5 || r.schools[m.school] == 0 || r.intel / 10 < m.intNeed) continue;
    const char* need = m.requiredEquipment;
    if (need[0] == 0 || FieldEquals(m.requiredEquipment, r.equipment[0]) ||
        FieldEquals(m.requiredEquipment, r.equipment[2]) || FieldEquals(m.requiredEquipment, r.equipment[3])) {
      GrantMagic(c, m.code);
    }
  }
  if (mode == 0 && (FieldEquals(r.equipment[2], "ACHAOS") || FieldEquals(r.equipment[3], "ACHAOS"))) {
    // A refused pick draws again. The limit of 32 ends the search when none of the five spells can
    // be granted.
    for (int tries = 0; tries < 32; ++tries) {
      if (GrantMagic(c, ChaosMagicTable[GameRand() % 5])) break;
    }
  }
}

void GrantEquipmentSkills(int32_t c) {
  CharacterRecord& r = GameState.records[c];
  for (char(&code)[kCodeSize] : r.skills) {
    // Entries with a zero flag byte are cleared and granted again from what is worn now; those
    // with a nonzero flag survive equipment changes.
    if (code[kSkillFlagByte] == 0) std::memset(code, 0, sizeof code);
  }
  ForLearningAttributes(r, [&](const char* id) {
    if (Prefix(id, "A_") || Prefix(id, "K_")) GrantSkill(c, id, 0);
  });
}

void RecomputeCharacter(int32_t mode) {
  for (int32_t c = 0; c < kRosterSize; ++c) {
    CharacterRecord& r = GameState.records[c];
    bool leveled = false;
    LevelUp(r, &leveled);
    // Growth counts from level 1, where the bases apply unchanged. At level 5 with hpGrowth 20 and
    // baseMaxHp 100, maxHp is 4 * 20 + 100 = 180.
    int32_t l1 = r.level - 1;
    r.maxHp = l1 * r.hpGrowth + r.baseMaxHp;
    if (r.maxHp > kMaxShown) r.maxHp = kMaxShown;
    r.maxMp = l1 * r.mpGrowth + r.baseMaxMp;
    if (r.maxMp > kMaxShown) r.maxMp = kMaxShown;
    r.str = r.baseStr + l1 * r.strGrowth * 2;
    // The product is formed before halving, so only the final result is rounded: 3 levels at
    // growth 3 give 27 / 2 = 13.
    r.dex = r.baseDex + l1 * r.dexGrowth * 3 / 2;  // trunc(x * 1.5), toward zero
    r.intel = r.baseInt + l1 * r.intGrowth * 2;
    r.sp = r.baseSp;
    r.ac = r.baseAc;
    r.mr = r.baseMr;
    // A factor of 1 is the neutral value, restored here so that removed equipment leaves no trace.
    for (int32_t& e : r.elements) e = 1;
    ApplyEquipmentBonuses(c);
    GrantEquipmentSchools(c);
    RebuildTechniques(c);
    GrantWeaponTechniques(c);
    GrantSchoolMagic(c, mode);
    GrantEquipmentSkills(c);
    // The refill waits until equipment has been applied, so a level gained fills hp and mp to the
    // maxima including bonuses. Without a new level they are only cut down when a maximum has
    // fallen.
    if (leveled) {
      r.hp = r.maxHp;
      r.mp = r.maxMp;
    }
    if (r.hp > r.maxHp) r.hp = r.maxHp;
    if (r.mp > r.maxMp) r.mp = r.maxMp;
  }
}
