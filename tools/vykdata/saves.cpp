// vykdata save DIR N: the check a saved game must pass before it is loaded, and its header, through the game's
// own slot reader (the treasure boxes of DIR's item table, when it has one, size the fixed part).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/master.h"
#include "data/saveslot.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

int VykdataSave(int, char** argv) {
  char* end = nullptr;
  long slot = std::strtol(argv[1], &end, 10);
  if (!*argv[1] || *end || slot < 1 || slot > kSaveSlotCount) {
    return VykdataFail(kToolUsageError, "save: the slot is a number from 1 to 11");
  }
  plat::StartupWith(plat::BackendKind::Headless);
  if (!plat::SetCurrentDirectory(argv[0]))
    return VykdataFail(kToolFailed, std::string("save: ") + argv[0] + ": not a folder");
  char why[256] = {};
  if (!ReadItemMaster(kItemMasterFile, why, sizeof why)) TreasureTable.count = 0;
  char path[kSaveSlotPathSize];
  SaveSlotPath(path, sizeof path, static_cast<int>(slot));
  SaveHeader header{};
  SlotCheck result = VerifySaveSlot(static_cast<int>(slot), &header);
  if (result != SlotCheck::kPassed) {
    return VykdataFail(kToolFailed, std::string("save: ") + path + ": refused (" + SlotCheckName(result) + ")");
  }
  SaveSlotRow row;
  ReadSlotRow(static_cast<int>(slot), &row);
  std::printf("%s: passed, zone %s, leader \"%s\", level %u, play time %u:%02u, saved %s %s %s\n", path,
              header.zone, plat::Cp932ToUtf8(row.name).c_str(), header.level, header.hours, header.minutes,
              row.date, row.clock, row.halfDay);
  return 0;
}
