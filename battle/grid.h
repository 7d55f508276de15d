// The battle grid: the piece of field map on screen when the battle began, as 15 x 17 cell words, its ground
// picture, the party's placement, and the grid path search that every move, move range and facing uses.
//
// Cell (x, y) is word y x 15 + x. Cells x 1..13, y 1..15 are the field tiles at screen column x - 1 and row
// y - 1; column 0, column 14 and row 16 are always blocked, and so is screen row 0.
//
// A tile past the map's edge is a blocked cell with tile 0 and no layer words, and the captured ground is black
// there. The path search is the game's greedy best-first one, kept literally: the open list is scanned for its
// first smallest priority and the last entry moved into its place, which decides the path among equal priorities
// (a heap would give other paths, move ranges and enemy moves); tests/battle pins it with drawn grids and exact
// paths. The enemy placement marks of the eight directions are two drawn tables turned in quarter turns about cell
// (7, 8) at compile time. The grid and the loaders read nothing of the field after the set-up, so they run as
// plain calls in the tests and in vykdata battle.
#pragma once
#include <cstdint>

#include "gfx/mapchip.h"

inline constexpr int kGridColumns = 15;
inline constexpr int kGridRows = 17;
inline constexpr int kGridCells = kGridColumns * kGridRows;
inline constexpr int kGroundTiles = 195;  // 13 columns x 15 rows of the field screen

inline constexpr uint16_t kCellMoveRange = 0x0001;
inline constexpr uint16_t kCellEffectArea = 0x0002;
inline constexpr uint16_t kCellTargetRange = 0x0004;
inline constexpr uint16_t kCellMarks = 0x0007;
inline constexpr uint16_t kCellNoWalk = 0x0800;
inline constexpr uint16_t kCellOccupied = 0x4000;
inline constexpr uint16_t kCellBlocked = 0x8000;

inline constexpr uint16_t kMaskUnits = 0xC000;
inline constexpr uint16_t kMaskBlocked = 0x8000;
inline constexpr uint16_t kMaskSpecial = 0xC800;

// The answer of the step counts and facings when there is no path (or no facing).
inline constexpr int32_t kNoPath = 9999;
// Room in the open list (a battle grid never needs more than its 255 cells).
inline constexpr int kOpenListCapacity = 5000;

// The battle ground: its own tile numbers and layer words, the field ground's tile picture otherwise.
extern MapChipSet BattleGround;
// The field's terrain bit that makes a cell no-walk in special battles.
inline constexpr uint8_t kTerrainNoWalk = 0x08;

// The field screen's top-left tile (the field ground's scroll in whole tiles): grid cell (1, 1).
void ScreenTopLeftTile(int32_t* c0, int32_t* r0);
void BuildBattleGrid();
void CaptureBattleGround();
void FreeBattleGrid();
// Draws the ground from BattlePicture (full: 16 rows, else the battle's 12) and puts the field's tile picture
// back; the frame must be locked.
void DrawGroundFromPicture(bool full);

int32_t PlaceParty();
int32_t FormationFits(int32_t ax, int32_t ay);
extern const int32_t FormationOffsetTable[8][5][2];
// The anchors of an approach direction: up to 32 (x, y), ended by an x of 0.
extern const int8_t PartyAnchorTable[8][33][2];

// The path search over the bound grid: BindGridPathSearch remembers the cell words (width and height from the
// battle ground) and allocates the distance map; FreeGridPathSearch drops both.
void BindGridPathSearch();
void FreeGridPathSearch();
// The same over a grid of the caller's (tests and tools; width x height words).
void BindGridPathSearchTo(uint16_t* cells, int32_t width, int32_t height);

int32_t PathReachable(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
// Every step count is at least the cells across plus the cells down between the two ends (or kNoPath): a cell
// farther than `steps` that way is out of reach without a search.
inline bool BeyondSteps(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t steps) {
  const int32_t across = toX > fromX ? toX - fromX : fromX - toX, down = toY > fromY ? toY - fromY : fromY - toY;
  return across + down > steps;
}
int32_t PathStepCountUnits(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
int32_t PathStepCount(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
int32_t PathStepCountSpecial(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
int32_t PathFirstFacingUnits(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
int32_t PathFirstFacing(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
int32_t PathFirstFacingSpecial(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

// The cell word ANDed with the variant's mask; the whole mask outside the grid.
uint16_t CellBlockedForUnits(int32_t x, int32_t y);
uint16_t CellBlocked(int32_t x, int32_t y);
uint16_t CellBlockedSpecial(int32_t x, int32_t y);

void RefreshOccupancy();
void ClearGridMarks();
// The enemy cells (3 front, 4 rear) of each approach direction, cell y x 15 + x.
const uint8_t* EnemyPlacementMap(int32_t direction);
