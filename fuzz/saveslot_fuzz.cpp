// The saved game's check and restore on any slot file. The bytes become slot 1's file, its trailer (the last
// byte) written anew as the sum of the others, so that the fuzzer spends its time inside the blocks rather than
// on the sum. A slot the check passes is restored as the camp menu's load does it (both halves, around where
// the field loads its map); a restore that breaks must go back to the title without leaving the slot armed, one
// that ends in order must leave names that are names. The slot's row on the load screen is read last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/names.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "field/loop.h"
#include "fuzz/support.h"
#include "menu/savegame.h"
#include "platform/headless/control.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::UseProgramFolder();
    FreeMasterTables();  // no treasure boxes: the game state block has its fixed size
    return true;
  }();
  (void)once;
  if (size < 1 || size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < size; ++i) sum = static_cast<uint8_t>(sum + file[i]);
  file.back() = sum;
  fuzz::PutFile("save/Vykran01.sav", file.data(), file.size());

  SaveHeader header{};
  if (VerifySaveSlot(1, &header) != SlotCheck::kPassed) return 0;
  if (strnlen(header.zone, sizeof header.zone) == sizeof header.zone) Finding("a zone name without its end");
  std::memset(&GameState, 0, sizeof GameState);
  MapState = MapStateRecord{};
  NextJob = kJobNone;
  FieldScene.restoreSlot = 1;
  const int32_t handle = OpenSlotRestore();
  const bool restored = FinishSlotRestore(handle);
  if (!restored) {
    if (FieldScene.restoreSlot != 0 || NextJob != kJobTitle) Finding("a broken restore left the slot armed");
  } else {
    if (!IsZoneName(MapState.zone, sizeof MapState.zone) ||
        !IsPlainNameField(MapState.fieldMap, sizeof MapState.fieldMap))
      Finding("a restore ended in order with names that are no names");
    if (NextJob != kJobNone) Finding("a restore ended in order but left for the title");
  }
  SaveSlotRow row;
  ReadSlotRow(1, &row);
  if (!row.present || std::memchr(row.name, 0, sizeof row.name) == nullptr) Finding("the slot's row");
  FieldScene.restoreSlot = 0;
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
