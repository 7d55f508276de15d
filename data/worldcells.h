// The world cells and the area labels of the world map: map data kept in one file of our own,
// "Objs\Vykran.Wcl", every byte scrambled (as the master tables are).
//
// Layout (little-endian, after unscrambling): the 4 bytes "WCL1", u16 cell count (760), u16 label count (204),
// then 760 cell rows of 12 bytes (u16 grid position, u16 icon, 3 u16 linked cells, i16 place), then 204 label
// rows of 6 bytes (i16 the cell that must be visited for the label to show or -1, i16 the place name to show
// or -1, i16 grid position), 6 labels for each of the 34 places in place order: 10,352 bytes. Bytes after
// the labels are not read.
//
// A position or icon of 65535 means none; a link of 65535 ends the cell's links. What the reader refuses is
// what would make the world map read outside its tables: a link that names no cell, a place that is no place
// (-1 is none), a label's name that is no place name. Positions are not bounded: the drawing clips them.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr const char* kWorldCellFile = "Objs\\Vykran.Wcl";
inline constexpr char kWorldCellMagic[4] = {'W', 'C', 'L', '1'};
inline constexpr int kWorldCells = 760;
inline constexpr int kWorldPlaces = 34;
inline constexpr int kLabelsPerPlace = 6;
inline constexpr int kWorldAreaLabels = kWorldPlaces * kLabelsPerPlace;  // 204
inline constexpr uint32_t kWorldCellRowSize = 12;
inline constexpr uint32_t kWorldLabelRowSize = 6;
inline constexpr uint32_t kWorldCellFileSize =
    8 + kWorldCells * kWorldCellRowSize + kWorldAreaLabels * kWorldLabelRowSize;
static_assert(kWorldCellFileSize == 10352);

// A world cell: grid position (65535: no such cell), icon (65535: none), up to 3 linked cells (65535 ends),
// the place it belongs to. A cell the table does not hold keeps position 65535.
inline constexpr uint16_t kNoWorldCell = 0xFFFF;
struct WorldCellRow {
  uint16_t position = kNoWorldCell;
  uint16_t icon = kNoWorldCell;
  uint16_t links[3] = {kNoWorldCell, kNoWorldCell, kNoWorldCell};
  int16_t place = -1;
};
static_assert(sizeof(WorldCellRow) == 12);
extern WorldCellRow WorldCellTable[kWorldCells];

// An area label: shown once its cell is visited (-1: always), naming place name `name` (-1: no label) at the
// grid position.
struct WorldAreaLabel {
  int16_t cell = -1;
  int16_t name = -1;
  int16_t position = 0;
};
static_assert(sizeof(WorldAreaLabel) == 6);
extern WorldAreaLabel WorldAreaLabels[kWorldPlaces][kLabelsPerPlace];

// Both tables back to none (every cell 65535, every label -1).
void ClearWorldCells();
// Checks the unscrambled bytes of the file and, when they hold, fills both tables; false with the reason in why
// (the tables left as they were) when they do not.
bool ParseWorldCells(const uint8_t* bytes, size_t size, char* why, size_t whySize);
// Reads the file (a missing file shows the retry screen until it opens or the player gives up); a broken one
// is the fatal error naming it.
void LoadWorldCells();
// The same without the fatal error: false with the reason (for the inspector).
bool ReadWorldCells(const char* path, char* why, size_t whySize);
