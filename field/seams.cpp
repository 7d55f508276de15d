// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/program.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field): no field yet; back to the title.
void FieldJob() {
  plat::Trace("seam FieldJob");
  SetNextJob(kJobTitle);
}

// SEAM(field loop): storage of the field loop's switches; nothing in the field reads them until the loop exists.
#include "field/loop.h"
int32_t FieldPaused = 0;
int32_t MapDrawMode = 0;
int32_t RestoreSlot = 0;

// SEAM(field loop, field player, map state): with no field map yet there are no people, walkers, objects or
// terrain, so the field part is only its scene words (22 words and the 10-byte ambient name, all 0 here); the
// player's part and the map state are written as fixed blocks and read back whole.
#include <cstring>

#include "base/files.h"
#include "data/roster.h"
#include "field/player.h"
namespace {
constexpr uint32_t kSeamFieldBytes = 22 * 4 + 10;
constexpr uint32_t kSeamPlayerBytes = 1696;
bool WriteZeros(uint32_t n, int32_t file) {
  uint8_t zeros[kSeamPlayerBytes] = {};
  return WriteScrambled(zeros, n, 1, file);
}
bool SkipBytes(uint32_t n, int32_t file) {
  uint8_t bytes[kSeamPlayerBytes];
  return ReadScrambled(bytes, n, 1, file);
}
}  // namespace
bool SaveFieldState(int32_t file) {
  plat::Trace("seam SaveFieldState");
  return WriteZeros(kSeamFieldBytes, file);
}
bool LoadFieldState(int32_t file) {
  plat::Trace("seam LoadFieldState");
  return SkipBytes(kSeamFieldBytes, file);
}
bool SavePlayerState(int32_t file) {
  plat::Trace("seam SavePlayerState");
  return WriteZeros(kSeamPlayerBytes, file);
}
bool LoadPlayerState(int32_t file) {
  plat::Trace("seam LoadPlayerState");
  return SkipBytes(kSeamPlayerBytes, file);
}
// The stand-in takes the name from the leader's roster record (the same sheet bytes a new game read).
void LeaderDisplayName(char (&name)[32]) {
  plat::Trace("seam LeaderDisplayName");
  std::memcpy(name, GameState.records[FindRosterIndex(MapState.partySlots[0])].shortName, sizeof name);
}
bool SaveMapState(int32_t file) {
  plat::Trace("seam SaveMapState");
  return WriteScrambled(&MapState, sizeof MapState, 1, file);
}
bool LoadMapState(int32_t file) {
  plat::Trace("seam LoadMapState");
  MapStateRecord staged;
  if (!ReadScrambled(&staged, sizeof staged, 1, file)) return false;
  MapState = staged;
  return true;
}
