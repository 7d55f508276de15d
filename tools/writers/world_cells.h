// The world cells and area labels "Objs\Vykran.Wcl" (layout: data/worldcells.h), every byte scrambled. Cells and
// labels not given keep "none" (65535, -1); the counts, the magic and the length can be broken on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct WorldCell {
  int index = 0;  // which of the 760 rows
  uint16_t position = 0xFFFF, icon = 0xFFFF;
  uint16_t links[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  int16_t place = -1;
};
struct WorldLabel {
  int place = 0, slot = 0;  // which place's label, 0..5
  int16_t cell = -1, name = -1, position = 0;
};
struct WorldCellContent {
  std::vector<WorldCell> cells{};
  std::vector<WorldLabel> labels{};
  // Stored as given (760 and 204 when right).
  uint16_t cellCount = 760, labelCount = 204;
  std::string magic = "WCL1";
  // Bytes cut from the end (negative: zero bytes added).
  int cut = 0;
};

// The plain bytes and the stored (scrambled) file.
std::vector<uint8_t> WorldCellBytes(const WorldCellContent& content);
std::vector<uint8_t> WorldCellFile(const WorldCellContent& content);
// Writes folder/Objs/Vykran.Wcl; false when it cannot.
bool WriteWorldCells(const std::string& folder, const WorldCellContent& content);

}  // namespace writers
