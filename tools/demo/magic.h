// The demo's spells: the magic table (one row for each magic index, as the battle finds a spell's script by its
// row), and the effects of the spells the leader knows, one of each school.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/master_tables.h"

// The leader's spells in school order: fire, ice, thunder, assist, light, dark.
inline constexpr const char* kDemoLeaderSpells[] = {"EFIRE1", "EICE1", "ETHUN1", "EASSIST5", "ELIGHT1", "EDARK4"};

// The 49 rows, each coded by its effect name ("EFIRE1" .. "EDARK7").
std::vector<writers::MagicRow> DemoMagicRows();
// The effect definitions and object sprites of data archive 5 that the leader's spells show (the light's
// "ELIGHT1" is the field's light, already in the archive).
std::vector<writers::ArchiveItem> DemoMagicEffects();
