/*
 * Expands a sparse list of cells and labels into two full tables, writes them behind a short
 * header and scrambles the result. Rows that are not given keep their default values. The length
 * is changed before scrambling, so added zero bytes are scrambled too.
 */
#include "tools/writers/world_cells.h"

#include "data/worldcells.h"
#include "tools/writers/bytes.h"
#include "tools/writers/scrambled.h"

namespace writers {

std::vector<uint8_t> WorldCellBytes(const WorldCellContent& content) {
  std::vector<WorldCellRow> cells(kWorldCells);
  std::vector<WorldAreaLabel> labels(kWorldAreaLabels);
  for (const WorldCell& c : content.cells) {
    // at throws for an index outside the table. When two cells name the same index, the later one
    // wins.
    WorldCellRow& row = cells.at(static_cast<size_t>(c.index));
    row.position = c.position;
    row.icon = c.icon;
    for (int i = 0; i < 3; ++i) row.links[i] = c.links[i];
    row.place = c.place;
  }
  for (const WorldLabel& l : content.labels) {
    // Labels lie place by place, so a slot beyond its place's share would land in the next place.
    WorldAreaLabel& label = labels.at(static_cast<size_t>(l.place * kLabelsPerPlace + l.slot));
    label = {l.cell, l.name, l.position};
  }
  Bytes b;
  b.Fixed(content.magic, 4);
  // The counts come from the content, not from the tables, whose sizes stay fixed.
  b.U16(content.cellCount);
  b.U16(content.labelCount);
  for (const WorldCellRow& row : cells) {
    b.U16(row.position);
    b.U16(row.icon);
    for (uint16_t link : row.links) b.U16(link);
    b.U16(static_cast<uint16_t>(row.place));
  }
  for (const WorldAreaLabel& label : labels) {
    b.U16(static_cast<uint16_t>(label.cell));
    b.U16(static_cast<uint16_t>(label.name));
    b.U16(static_cast<uint16_t>(label.position));
  }
  std::vector<uint8_t> out = b.data();
  if (content.cut > 0) {
    // A cut longer than the file leaves it empty.
    out.resize(out.size() > static_cast<size_t>(content.cut) ? out.size() - content.cut : 0);
  } else if (content.cut < 0) {
    out.resize(out.size() + static_cast<size_t>(-content.cut), 0);
  }
  return out;
}

std::vector<uint8_t> WorldCellFile(const WorldCellContent& content) { return Scramble(WorldCellBytes(content)); }

bool WriteWorldCells(const std::string& folder, const WorldCellContent& content) {
  return SaveFile(folder + "/Objs/Vykran.Wcl", WorldCellFile(content));
}

}  // namespace writers
