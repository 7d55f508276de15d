// The world-cell reader on any bytes (the file as unscrambled). Whatever is accepted is then walked as the
// world map walks it: every cell's links and its route lines into a back buffer, every label's name, and the
// map completion over it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/worldcells.h"
#include "gfx/display.h"
#include "menu/worldmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint16_t buffer[kBackBufferWidth * kBackBufferHeight];
  char why[160];
  ClearWorldCells();
  if (!ParseWorldCells(data, size, why, sizeof why)) {
    if (!std::memchr(why, 0, sizeof why)) std::abort();
    return 0;
  }
  BackBufferPixels = buffer;
  const auto x = [](uint16_t p) { return p % 44 * 12 + 69; };
  const auto y = [](uint16_t p) { return p / 44 * 8 + 51; };
  for (const WorldCellRow& cell : WorldCellTable) {
    if (cell.place < -1 || cell.place >= kWorldPlaces) std::abort();
    for (uint16_t link : cell.links) {
      if (link == kNoWorldCell) break;
      if (link >= kWorldCells) std::abort();
      DrawRouteLine(x(cell.position), y(cell.position), x(WorldCellTable[link].position),
                    y(WorldCellTable[link].position));
    }
  }
  for (int p = 0; p < kWorldPlaces; ++p) {
    for (const WorldAreaLabel& label : WorldAreaLabels[p]) {
      if (label.name != -1 && WorldPlaceName(label.name)[0] == 0) std::abort();
    }
  }
  ResetPlaceSets();
  const int32_t completion = MapCompletion();
  if (completion < 0 || completion > 10000) std::abort();
  BackBufferPixels = nullptr;
  return 0;
}
