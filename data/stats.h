// Character stats, levels and learning: every record rebuilt from its bases, growth, EXP and equipment.
#pragma once
#include <cstdint>

// The EXP a character of level L needs to reach level L + 1 (index 0 unused).
extern const int32_t ExpTable[100];
// The spells the chaos accessory picks from.
extern const char* const ChaosMagicTable[5];

// All twelve records. Mode 0 lets the chaos accessory grant its random spell; any other mode does not.
void RecomputeCharacter(int32_t mode);
void ApplyEquipmentBonuses(int32_t c);
void GrantEquipmentSchools(int32_t c);
void RebuildTechniques(int32_t c);
void GrantWeaponTechniques(int32_t c);
void GrantSchoolMagic(int32_t c, int32_t mode);
void GrantEquipmentSkills(int32_t c);
