// vykdata worldcells DIR: the held world cells and the used area labels of the program folder DIR, through the
// game's own reader, with the place each belongs to.
#include "data/worldcells.h"

#include <cstdio>
#include <string>

#include "menu/worldmap.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

int VykdataWorldCells(int, char** argv) {
  plat::StartupWith(plat::BackendKind::Headless);
  // The reader below gets kWorldCellFile without the folder, so the change of directory has to
  // come first.
  if (!plat::SetCurrentDirectory(argv[0]))
    return VykdataFail(kToolFailed, std::string("worldcells: ") + argv[0] + ": not a folder");
  // Zeroed so that the failure message still ends properly if the reader puts no reason in it.
  char why[160] = {};
  if (!ReadWorldCells(kWorldCellFile, why, sizeof why))
    return VykdataFail(kToolFailed, std::string("worldcells: ") + kWorldCellFile + ": " + why);
  int held = 0, labels = 0;
  for (const WorldCellRow& row : WorldCellTable) held += row.position != kNoWorldCell;
  for (const auto& place : WorldAreaLabels)
    for (const WorldAreaLabel& label : place) labels += label.name != -1;
  std::printf("%s: cells %d labels %d\n", kWorldCellFile, held, labels);
  // Names are held in code page 932 and become UTF-8 for printing. A negative index gives "-" and
  // so does not reach the table.
  const auto place = [](int p) { return p < 0 ? std::string("-") : plat::Cp932ToUtf8(WorldPlaceTable[p].name); };
  for (int c = 0; c < kWorldCells; ++c) {
    const WorldCellRow& row = WorldCellTable[c];
    if (row.position == kNoWorldCell) continue;
    // The position counts along rows of 44 cells: position 95 is column 7, row 2, both counted
    // from 0.
    std::printf("cell %d position %u (column %u row %u) icon %d links", c, row.position, row.position % 44u,
                row.position / 44u, row.icon == kNoWorldCell ? -1 : row.icon);
    // The first empty link ends the list; links after it are not printed.
    for (uint16_t link : row.links) {
      if (link == kNoWorldCell) break;
      std::printf(" %u", link);
    }
    std::printf(" place %d \"%s\"\n", row.place, place(row.place).c_str());
  }
  for (int p = 0; p < kWorldPlaces; ++p) {
    for (int l = 0; l < kLabelsPerPlace; ++l) {
      const WorldAreaLabel& label = WorldAreaLabels[p][l];
      if (label.name == -1) continue;
      // label.name is an index into WorldPlaceTable, as row.place is above.
      std::printf("label %d.%d cell %d name %d \"%s\" position %d\n", p, l, label.cell, label.name,
                  place(label.name).c_str(), label.position);
    }
  }
  return 0;
}
