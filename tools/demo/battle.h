// The demo's battle data: the enemy group of the first field map's enemy area, its enemies' character files, and
// the two battle window libraries.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"

// The group "E0001" goes into the enemy pack "objs\Enemy.Enc" of the program folder, its enemies' character
// files to the items of data archive 1, the window libraries to those of archive 0; false when it cannot write.
// The large slime's drop, a usable item of the demo's item table.
inline constexpr const char* kDemoDrop = "UJELLY";

bool WriteDemoBattle(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     std::vector<writers::ArchiveItem>* characters);

// The leader's sheet for a new game: a short name, and enough HP, move points and speed to act first in the demo
// battle.
writers::CharacterSheet DemoLeaderSheet();
// The second member's sheet: a short name, a little less HP and speed than the leader, more INT and MP.
writers::CharacterSheet DemoMemberSheet();
// The sheet of the roster's record k in the demo's character files: the leader's, the second member's (record
// 3), and an empty sheet for every other.
writers::CharacterSheet DemoRosterSheet(size_t record);
// The battle rows of the master tables: the enemies' plain attack "ATT_MN01" (row 0) and the leader's
// "ATT_NM01" (its Kind's menu), both reaching the next cell; the leader's strikes a slime down at one blow.
writers::AttackMaster DemoBattleAttacks();
