// The current field map's record: the header as the map file stores it and the run-time fields that the
// drawing, the camera and the map objects share. The map loader fills it; this module holds the data only.
//
// The terrain grid is the map's own (FieldMap), indexed with the map's width; cells outside the map have no bits,
// which also covers the backdrop's right and lower neighbours at the last column and row.
#pragma once
#include <cstdint>

// The 128-byte header of a map file, as read.
struct FieldMapHeader {
  char groundTileSet[16];  // NUL-terminated
  int32_t backdropFlag;    // 0: no backdrop
  char backdropTileSet[16];
  int32_t width;  // in tiles
  int32_t height;
  int32_t backdropWidth;  // of the backdrop grid
  int32_t backdropHeight;
  uint8_t unread52[20];
  int32_t weather;  // 0 none, 1 rain, 2 snow
  uint8_t unread76[12];
  int32_t shadowStyle;   // 0 no shadows; 1..6
  int32_t shadowLength;  // tenths of a sprite's height
  int32_t worldCell;
  uint8_t unread100[28];
};
static_assert(sizeof(FieldMapHeader) == 128);

// Each grid is one 25,600-byte block: width x height must not exceed it.
inline constexpr uint32_t kMapGridCells = 25600;

struct FieldMapRecord {
  FieldMapHeader header;
  // The terrain grid: one byte per cell, row by row with the map's width (cell (x, y) at y * width + x). Bit 0
  // blocked, bits 1 and 2 steer the ground over the backdrop, bit 6 a roaming enemy's cell, bit 7 a
  // character's cell. Points into the first map grid block while a map is loaded, else null.
  uint8_t* terrain;
  uint8_t* backdropGrid;  // the second block; not read by the field
  // Camera bounds in map pixels: left 48, top 32, right (width - 1) * 48, bottom (height - 1) * 32.
  int32_t cameraLeft, cameraTop, cameraRight, cameraBottom;
  uint8_t mapLoaded;
};
extern FieldMapRecord FieldMap;
