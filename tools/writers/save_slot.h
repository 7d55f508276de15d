// Saved games "save\Vykran%02d.sav": the header and the plain bytes of each block, written by the game's own
// slot core (data/saveslot.h), so that the format has one writer. The block bytes are given plain; the core
// scrambles them and adds the trailer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/saveslot.h"

namespace writers {

struct SaveSlotContent {
  std::string zone = "00";
  std::string leaderName{};  // CP932 bytes, cut to 32
  uint32_t level = 1, hours = 0, minutes = 0;
  std::vector<uint8_t> blocks[kSaveBlocks];  // plain bytes, in SaveBlock order
  int64_t modified = -1;                     // the file's modification time (seconds since the epoch); -1 now
};

// The smallest well-formed saved game for master tables with `boxes` treasure boxes: every block at its
// fixed size and zero, but the map state's zone name (also the header's) and the -1 words that say "none"
// (the map state's disc drive and start event, the event part's pending start).
SaveSlotContent MinimalSaveSlot(const std::string& zone, uint32_t boxes);
// Writes the slot into programFolder's "save" folder (the current directory is the folder for the time of
// the write). False when the core refuses or fails.
bool WriteSaveSlotFile(const std::string& programFolder, int slot, const SaveSlotContent& content);

}  // namespace writers
