// The demo's battle data: the enemy group of the first field map's enemy area, its enemies' character files, and
// the two battle window libraries.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/master_tables.h"

// The group "E0001" goes into the enemy pack "objs\Enemy.Enc" of the program folder, its enemies' character
// files to the items of data archive 1, the window libraries to those of archive 0; false when it cannot write.
bool WriteDemoBattle(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     std::vector<writers::ArchiveItem>* characters);

// The leader's sheet for a new game: enough HP, move points and speed to act first in the demo battle.
writers::CharacterSheet DemoLeaderSheet();
// The battle rows of the master tables: the enemies' plain attack "ATT_MN01" (row 0) and the leader's
// "ATT_NM01" (its Kind's menu), both reaching the next cell.
writers::AttackMaster DemoBattleAttacks();
