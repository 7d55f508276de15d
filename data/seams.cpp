// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstdio>

#include "data/saveslot.h"
#include "platform/system.h"

// SEAM(save slots): the path rule, and no slot passes until the slot code is built.
int32_t RestoreSlot = 0;
void SaveSlotPath(char* out, size_t size, int slot) { std::snprintf(out, size, "save\\Vykran%02d.sav", slot); }
bool VerifySaveSlot(int) {
  plat::Trace("seam VerifySaveSlot");
  return false;
}
bool ReadSaveZone(int, char* zone, size_t size) {
  plat::Trace("seam ReadSaveZone");
  if (size) zone[0] = 0;
  return false;
}
void BuildSlotRow(Window*, int slot, int, bool) { plat::Trace("seam BuildSlotRow %d", slot); }
