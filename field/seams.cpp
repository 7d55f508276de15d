// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include <cstring>

#include "base/program.h"
#include "field/loop.h"
#include "field/npc.h"
#include "field/placed.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field people, walkers): the kinds are not built yet; a person stands in as a bare FieldNpc at the
// record's place, never walking or talking by itself, and walkers are counted only.
FieldObject* NewFieldNpc(const NpcRecord& r, uint8_t*, int32_t, int32_t, Window* parent) {
  plat::Trace("seam NewFieldNpc");
  FieldNpc* o = new FieldNpc(parent);
  o->tileX = r.tileX;
  o->tileY = r.tileY;
  o->pixelX = r.tileX * 48 + 24;
  o->pixelY = r.tileY * 32 + 16;
  o->recordNumber = r.recordNumber;
  return o;
}
int32_t BuildAreaWalkers(const EnemyArea& area, uint8_t*, int32_t, int32_t, int32_t) {
  plat::Trace("seam BuildAreaWalkers");
  return static_cast<int32_t>(area.walkers);
}

// SEAM(walkers): no walker is built yet, so the table stays empty and a defeat changes nothing.
#include "field/enemy.h"
FieldEnemyTable FieldEnemies{nullptr, 0};
void DefeatFieldEnemy(FieldEnemy* walker) { plat::Trace("seam DefeatFieldEnemy %.10s", walker->group); }

// SEAM(field people, walkers): the stand-ins neither decide nor move; their saved blocks are written as zeros
// of the blocks' sizes and read back whole.
#include "base/files.h"
namespace {
bool WriteZeros(uint32_t n, int32_t file) {
  uint8_t zeros[kPersonSaveBytes] = {};
  return n <= sizeof zeros && WriteScrambled(zeros, n, 1, file);
}
bool SkipBytes(uint32_t n, int32_t file) {
  uint8_t bytes[kPersonSaveBytes];
  return n <= sizeof bytes && ReadScrambled(bytes, n, 1, file);
}
}  // namespace
void NpcStep(FieldObject*) {
  static bool traced = (plat::Trace("seam NpcStep"), true);
  (void)traced;
}
void WalkerStep(int32_t) {
  static bool traced = (plat::Trace("seam WalkerStep"), true);
  (void)traced;
}
void WalkerMove(int32_t) {
  static bool traced = (plat::Trace("seam WalkerMove"), true);
  (void)traced;
}
bool SaveNpc(const FieldObject*, int32_t file) { return WriteZeros(kPersonSaveBytes, file); }
bool LoadNpc(FieldObject*, int32_t file) { return SkipBytes(kPersonSaveBytes, file); }
bool SaveWalker(int32_t, int32_t file) { return WriteZeros(kWalkerSaveBytes, file); }
bool LoadWalker(int32_t, int32_t file) { return SkipBytes(kWalkerSaveBytes, file); }
