// Tile path search and routes over the field map's terrain.
#pragma once
#include <cstdint>

// The path grid of the map (one word per cell), allocated on map entry (an earlier grid is freed first) and
// freed when the map is left.
void AllocPathGrid(int32_t width, int32_t height, const uint8_t* terrain);
void FreePathGrid();
