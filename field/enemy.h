// Roaming field enemies: invisible walkers that wander their area's rectangle like people (30-step routes,
// going around the characters), mark their cell with terrain bit 6 and carry the enemy group a contact with the
// player fights. They block nobody (bit 6 is no obstacle, to each other neither). A beaten walker leaves the
// field and, when its area respawns, comes back on its cell after 2,000 frames of field play. On a map with a
// treasure box walkers never move (they still plan and take a route step every frame).
//
// Each EnemyArea of the map places its number of walkers, one after the other in the map's walker table.
//
// A walker's random start cell is drawn at most 1,000 times (neither bit 0 nor bit 7, inside the map); none free,
// or a start cell outside the map, leaves it unplaced. A walker without a rectangle takes no steps, so it never
// comes back. The saved block (320 bytes) is refused whole unless every word is in its range, the respawn count
// 0..2,000 included.
#pragma once
#include <cstdint>

#include "field/map.h"
#include "field/roam.h"
#include "field/route.h"

inline constexpr int32_t kWalkerIdle = 0, kWalkerWalking = 1, kWalkerWaiting = 2, kWalkerDefeated = 3;
// Frames of field play after which a beaten walker of a respawning area is back.
inline constexpr int32_t kWalkerRespawnFrames = 2000;
// Random cells drawn for a walker's start before it is left unplaced (no free cell in its rectangle).
inline constexpr int32_t kWalkerStartTries = 1000;

struct FieldEnemy {
  char group[kMapRecordNameSize];  // the area's enemy group: the encounter name (NUL-padded, maybe without a NUL)
  int32_t tileX, tileY;            // x 9999: not placed
  int32_t state;                   // 0 idle, 1 walking, 2 waiting, 3 defeated
  uint16_t unused10;               // the area's, kept and not used
  WanderRect rect;                 // x1 9999: none (the walker never moves)
  int32_t respawn;                 // not 0: a beaten walker comes back
  int32_t unused44;                // the area's, kept and not used
  int32_t pixelX, pixelY;
  PersonRoute route;
  int32_t facing;  // 0 to 3 standing, 4 up, 5 right, 6 down, 7 left walking
  int32_t countdown;
  int32_t retries;
  int32_t respawnCountdown;
  TerrainGrid grid;
};

// The walkers of the current map.
struct FieldEnemyTable {
  FieldEnemy* walkers;
  int32_t count;
};
extern FieldEnemyTable FieldEnemies;

// The map's table of count walkers (LoadMap, before the areas build them), and its release with the map.
void AllocFieldEnemies(int32_t count);
void FreeFieldEnemies();

// BuildAreaWalkers (field/placed.h) fills walkers first .. first + the area's count - 1: the rectangle
// normalised, the start cell a random free cell of the rectangle (neither bit 0 nor bit 7; inside the map), or
// the area's start cell when it has no rectangle; start x 9999, or no free cell within 1,000 draws, leaves the
// walker unplaced. Standing on the cell's centre, facing down, idle for 1 frame.

// The walker's decision step and movement step; the field loop runs every walker's step, then every walker's
// move, each frame while the field is not paused.
void WalkerStep(int32_t walker);
void WalkerMove(int32_t walker);
void WalkerWander(FieldEnemy* walker);
void WalkerNextStep(FieldEnemy* walker);
void WalkerRetry(FieldEnemy* walker);
void StopWalker(FieldEnemy* walker);
void WalkerWait(FieldEnemy* walker);

// After a won battle: the walker leaves the field (and comes back later when its area says so).
void DefeatFieldEnemy(FieldEnemy* walker);

// The walker's block of the field part of a saved game (320 bytes): tile x, y, the rectangle, pixel x, y, the
// route, facing, state, countdown, retries, respawn countdown; through the scrambling writer and reader, false
// unless every byte was transferred. A loaded block is taken only whole and in range (the tile on the map or
// not placed, the pixel on the tile, an ordered rectangle, facing 0..7, state 0..3, retries 0..3, the respawn
// countdown 0..2,000); otherwise false and the walker stays as it was. A walker outside the table: false.
bool SaveWalker(int32_t walker, int32_t file);
bool LoadWalker(int32_t walker, int32_t file);
