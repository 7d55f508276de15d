#include "tools/demo/saves.h"

#include "tools/writers/save_slot.h"

bool WriteDemoSaves(const std::string& programFolder, uint32_t boxes) {
  // One saved game in slot 1, in zone "01", with a fixed modification time (1 December 2026, 10:30 UTC).
  writers::SaveSlotContent slot = writers::MinimalSaveSlot("01", boxes);
  slot.leaderName = "Vykran";
  slot.level = 12;
  slot.hours = 3;
  slot.minutes = 25;
  slot.modified = 1796121000;
  return writers::WriteSaveSlotFile(programFolder, 1, slot);
}
