// The demo's battle data: the enemy group of the first field map's enemy area, its enemies' character files, and
// the two battle window libraries.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/master_tables.h"

// The group "E0001" goes into the enemy pack "objs\Enemy.Enc" of the program folder, its enemies' character
// files to the items of data archive 1, the window libraries to those of archive 0; false when it cannot write.
bool WriteDemoBattle(const std::string& programFolder, std::vector<writers::ArchiveItem>* archive0,
                     std::vector<writers::ArchiveItem>* characters);
// The battle rows of the master tables: the enemies' plain attack "ATT_MN01" (range 1).
writers::AttackMaster DemoBattleAttacks();
