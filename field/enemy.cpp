/*
 * Runs the roaming enemies as a small state machine over one shared table. The table is allocated
 * first, then filled area by area, and only then can walkers step, move, be saved or be loaded.
 * The step function decides (state, facing, route) and the move function alone changes the pixel
 * position and the terrain mark. Idle, waiting and route results all pass through the same few
 * transition functions, which can call each other within one frame. Indexes are checked on entry,
 * so a walker outside the table is ignored.
 */
#include "field/enemy.h"

#include <cstring>
#include <new>

#include "base/files.h"
#include "base/memory.h"
#include "base/rand.h"
#include "field/fieldsave.h"
#include "field/placed.h"
#include "gfx/mapchip.h"

FieldEnemyTable FieldEnemies{nullptr, 0};

namespace {

// The table LoadMap allocated.
FieldEnemy* OwnedWalkers = nullptr;
// Kept apart from FieldEnemies.count because the release needs the allocated size even after
// another table was put in FieldEnemies.
int32_t OwnedCount = 0;

// Per move, by walking facing (up, right, down, left).
constexpr int32_t kMoveX[4] = {0, 3, 0, -3};
// With tiles of 48 by 32 pixels, a step takes 16 moves either way (16 * 3 = 48, 16 * 2 = 32). A
// walker that starts on a centre therefore lands exactly on the next one, where WalkerStep lets it
// decide again.
constexpr int32_t kMoveY[4] = {-2, 0, 2, 0};
// Added to a standing facing to make it walking: 1 is right standing, 5 right walking. Subtracting
// it also gives the index into the move tables.
constexpr int32_t kFacingWalk = 4;
constexpr int32_t kIdleFrames = 30;
constexpr int32_t kRetries = 3;

FieldEnemy* Walker(int32_t i) { return i >= 0 && i < FieldEnemies.count ? &FieldEnemies.walkers[i] : nullptr; }

void Centre(FieldEnemy& w) {
  w.pixelX = TileCentreX(w.tileX);
  w.pixelY = TileCentreY(w.tileY);
}

// The pause varies from 1 to 30 frames, so walkers do not all set off together. A walking facing
// becomes the standing one of the same direction, 6 to 2.
void Halt(FieldEnemy& w, int32_t state) {
  w.state = state;
  w.countdown = GameRand() % kIdleFrames + 1;
  if (w.facing >= kFacingWalk) w.facing -= kFacingWalk;
}

// A random cell of the rectangle that is inside the map and has neither bit 0 nor bit 7; false when none came
// up in kWalkerStartTries draws.
bool RandomFreeCell(const FieldEnemy& w, int32_t* x, int32_t* y) {
  for (int32_t i = 0; i < kWalkerStartTries; ++i) {
    RandomCellIn(w.rect, x, y);
    const uint8_t* c = w.grid.Cell(*x, *y);
    if (c && !(*c & (kTerrainBlocked | kTerrainCharacter))) return true;
  }
  // x and y still hold the last rejected cell, so the caller takes them only on true.
  return false;
}

}  // namespace

void AllocFieldEnemies(int32_t count) {
  FreeFieldEnemies();
  if (count <= 0) return;
  OwnedWalkers = static_cast<FieldEnemy*>(MemAlloc(static_cast<uint32_t>(count) * sizeof(FieldEnemy)));
  OwnedCount = count;
  // MemAlloc's bytes hold no constructed objects yet, so each walker is constructed in place
  // before the table is published.
  for (int32_t i = 0; i < count; ++i) new (&OwnedWalkers[i]) FieldEnemy{};
  FieldEnemies = {OwnedWalkers, count};
}

// The comparison must come before OwnedWalkers is set to null, or the map's own table would stay
// published after its release.
void FreeFieldEnemies() {
  // Only the map's own table goes; a table someone else put in its place (a test's) is theirs.
  if (FieldEnemies.walkers == OwnedWalkers) FieldEnemies = {nullptr, 0};
  if (OwnedWalkers) MemFree(OwnedWalkers, static_cast<uint32_t>(OwnedCount) * sizeof(FieldEnemy));
  OwnedWalkers = nullptr;
  OwnedCount = 0;
}

int32_t BuildAreaWalkers(const EnemyArea& area, uint8_t* terrain, int32_t width, int32_t height, int32_t first) {
  const WanderRect rect = NormalisedRect(area.x1, area.y1, area.x2, area.y2);
  const int32_t count = static_cast<int32_t>(area.walkers);
  for (int32_t i = 0; i < count; ++i) {
    FieldEnemy* w = Walker(first + i);
    if (!w) break;
    *w = FieldEnemy{};
    std::memcpy(w->group, area.group, sizeof w->group);
    w->unused10 = area.unused10;
    w->rect = rect;
    w->respawn = area.respawn;
    w->unused44 = area.unused44;
    w->grid = {terrain, width, height};
    w->tileX = kNotPlaced;
    w->tileY = 0;
    int32_t x = kNotPlaced, y = 0;
    // A start x of 9999 leaves the walker unplaced even when the area has a rectangle.
    if (area.startX != kNotPlaced && rect.x1 != kNotPlaced) {
      if (RandomFreeCell(*w, &x, &y)) {
        w->tileX = x;
        w->tileY = y;
      }
    } else if (area.startX != kNotPlaced && w->grid.Inside(area.startX, area.startY)) {
      w->tileX = area.startX;
      w->tileY = area.startY;
    }
    Centre(*w);
    InitRoute(&w->route, w->tileX, w->tileY);
    w->facing = 2;
    w->state = kWalkerIdle;
    // A countdown of 1 runs out in the first WalkerStep.
    w->countdown = 1;
    w->retries = 0;
  }
  // The area's whole count is returned even when the table ended earlier.
  return count;
}

void WalkerStep(int32_t i) {
  FieldEnemy* w = Walker(i);
  if (!w || w->tileX == kNotPlaced || w->rect.x1 == kNotPlaced) return;
  switch (w->state) {
    case kWalkerIdle:
      // The old value is tested, so a countdown of 30 acts on the 30th step.
      if (w->countdown-- <= 1) {
        if (GameRand() % 3 != 0) {
          WalkerWander(w);
        } else {
          StopWalker(w);
        }
      }
      break;
    case kWalkerWalking:
      if (IsTileCentre(w->pixelX, w->pixelY)) WalkerNextStep(w);
      break;
    case kWalkerWaiting:
      if (w->countdown-- <= 1) WalkerRetry(w);
      break;
    case kWalkerDefeated:
      // Without respawn the countdown is not touched. Otherwise it runs from 2,000 to 0, and the
      // walker returns to the centre of the tile it was beaten on, even if it was between two
      // centres.
      if (w->respawn != 0 && --w->respawnCountdown <= 0) {
        w->respawnCountdown = 0;
        Centre(*w);
        StopWalker(w);
      }
      break;
    default:
      break;
  }
}

void WalkerMove(int32_t i) {
  FieldEnemy* w = Walker(i);
  if (!w || w->tileX == kNotPlaced || w->state == kWalkerDefeated) return;
  if (MapContents.treasureBoxCount == 0) {
    if (w->state == kWalkerWalking && w->facing >= kFacingWalk && w->facing < 8) {
      w->pixelX += kMoveX[w->facing - kFacingWalk];
      w->pixelY += kMoveY[w->facing - kFacingWalk];
    }
    // The mark must leave the old cell before the tile is recomputed from the pixel below.
    w->grid.Clear(w->tileX, w->tileY, kTerrainEnemy);
  }
  w->tileX = TileOfX(w->pixelX);
  w->tileY = TileOfY(w->pixelY);
  w->grid.Set(w->tileX, w->tileY, kTerrainEnemy);
}

void WalkerWander(FieldEnemy* w) {
  if (PlanWander(&w->route, w->grid, w->rect, w->tileX, w->tileY)) {
    WalkerNextStep(w);
  } else {
    StopWalker(w);
  }
}

void WalkerNextStep(FieldEnemy* w) {
  int32_t nextX = w->tileX, nextY = w->tileY;
  switch (NextRouteStep(&w->route, w->tileX, w->tileY, &nextX, &nextY)) {
    case kRouteArrived:
      StopWalker(w);
      return;
    case kRouteTaken:
      WalkerWait(w);
      return;
    case kRouteUsedUp:
      WalkerRetry(w);
      return;
    default:
      break;
  }
  // If the next cell is the current one, the facing stays; a standing facing then keeps WalkerMove
  // from shifting the walker, although its state is walking.
  int32_t facing = w->facing;
  if (nextX > w->tileX) facing = 5;
  if (nextX < w->tileX) facing = 7;
  if (nextY > w->tileY) facing = 6;
  if (nextY < w->tileY) facing = 4;
  if (facing != w->facing) {
    w->facing = facing;
    w->countdown = 0;
  }
  w->state = kWalkerWalking;
}

// Three failed plans each lead to a wait (retries 1, 2, 3); the fourth resets the count and picks
// a new destination. A successful plan leaves the count as it is.
void WalkerRetry(FieldEnemy* w) {
  if (PlanAroundCharacters(&w->route, w->grid, w->tileX, w->tileY, w->route.destinationX, w->route.destinationY)) {
    WalkerNextStep(w);
  } else if (w->retries < kRetries) {
    ++w->retries;
    WalkerWait(w);
  } else {
    w->retries = 0;
    WalkerWander(w);
  }
}

void StopWalker(FieldEnemy* w) { Halt(*w, kWalkerIdle); }
void WalkerWait(FieldEnemy* w) { Halt(*w, kWalkerWaiting); }

void DefeatFieldEnemy(FieldEnemy* w) {
  if (!w || w->tileX == kNotPlaced) return;
  w->state = kWalkerDefeated;
  w->respawnCountdown = kWalkerRespawnFrames;
  // WalkerMove skips defeated walkers, so the mark stays off until the walker is back. The tile is
  // kept for that return.
  w->grid.Clear(w->tileX, w->tileY, kTerrainEnemy);
}

// ---- the saved game ----

namespace {

// Before the route: tile x, y, the rectangle, pixel x, y; after it: facing, state, countdown, retries and the
// respawn countdown.
struct WalkerHead {
  int32_t tileX, tileY;
  WanderRect rect;
  int32_t pixelX, pixelY;
};
struct WalkerTail {
  int32_t facing, state, countdown, retries, respawnCountdown;
};
// Both structs go to the file as raw memory, so changing a member's order or size changes the save
// format.
static_assert(sizeof(WalkerHead) + sizeof(PersonRoute) + sizeof(WalkerTail) == kWalkerSaveBytes);

// The walker is needed for its grid, so it must have been built from its area before loading. An
// unplaced tile skips the pixel checks.
bool Valid(const FieldEnemy& w, const WalkerHead& h, const WalkerTail& t) {
  const bool placed =
      h.tileX == kNotPlaced || (w.grid.Inside(h.tileX, h.tileY) && h.pixelX >= 0 && h.pixelY >= 0 &&
                                TileOfX(h.pixelX) == h.tileX && TileOfY(h.pixelY) == h.tileY);
  return placed && h.rect.x1 <= h.rect.x2 && h.rect.y1 <= h.rect.y2 && t.facing >= 0 && t.facing < 8 &&
         t.state >= kWalkerIdle && t.state <= kWalkerDefeated && t.retries >= 0 && t.retries <= kRetries &&
         t.respawnCountdown >= 0 && t.respawnCountdown <= kWalkerRespawnFrames;
}

}  // namespace

bool SaveWalker(int32_t i, int32_t file) {
  const FieldEnemy* w = Walker(i);
  if (!w) return false;
  const WalkerHead h{w->tileX, w->tileY, w->rect, w->pixelX, w->pixelY};
  const WalkerTail t{w->facing, w->state, w->countdown, w->retries, w->respawnCountdown};
  // The first failed write ends the block, leaving it partly written. The group, respawn flag and
  // grid are not stored; they come from the map's area.
  return WriteScrambled(&h, sizeof h, 1, file) && SaveRoute(&w->route, file) &&
         WriteScrambled(&t, sizeof t, 1, file);
}

bool LoadWalker(int32_t i, int32_t file) {
  FieldEnemy* w = Walker(i);
  if (!w) return false;
  WalkerHead h;
  // Everything is read into locals in the order SaveWalker wrote it, so a short or refused block
  // leaves the walker unchanged.
  PersonRoute route = w->route;
  WalkerTail t;
  if (!ReadScrambled(&h, sizeof h, 1, file) || !LoadRoute(&route, file) || !ReadScrambled(&t, sizeof t, 1, file) ||
      !Valid(*w, h, t)) {
    return false;
  }
  w->tileX = h.tileX;
  w->tileY = h.tileY;
  w->rect = h.rect;
  w->pixelX = h.pixelX;
  w->pixelY = h.pixelY;
  w->route = route;
  w->facing = t.facing;
  w->state = t.state;
  w->countdown = t.countdown;
  w->retries = t.retries;
  w->respawnCountdown = t.respawnCountdown;
  return true;
}
