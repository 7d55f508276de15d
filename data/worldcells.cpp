/*
 * Fills the world cell and label tables from the scrambled data file. The bytes are read into a
 * buffer, then ParseWorldCells checks them and stages the rows before replacing both tables, so a
 * refused file leaves the earlier contents standing. LoadWorldCells and ReadWorldCells share these
 * two steps and differ in how they treat a missing or broken file.
 */
#include "data/worldcells.h"

#include <cstdio>
#include <cstring>

#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "platform/system.h"

WorldCellRow WorldCellTable[kWorldCells];
WorldAreaLabel WorldAreaLabels[kWorldPlaces][kLabelsPerPlace];

namespace {

// The format must take exactly two ints. The constant false lets a caller report the reason and
// return in one statement.
bool Fail(char* why, size_t whySize, const char* fmt, int a, int b) {
  std::snprintf(why, whySize, fmt, a, b);
  return false;
}

// The file's sections, unscrambled, into out (kWorldCellFileSize bytes; what follows the last section is not
// read). The open shows the retry screen until it can.
bool ReadFileBytes(const char* path, uint8_t* out, uint32_t* size, char* why, size_t whySize) {
  const int32_t file = OpenForRead(path);
  // Seeking to the end yields the length; the second seek goes back to the start, where the read
  // must begin.
  const int32_t end = SeekFile(file, 0, 2);
  if (end < 0 || SeekFile(file, 0, 0) != 0) {
    CloseFile(file);
    std::snprintf(why, whySize, "the file's length cannot be found");
    return false;
  }
  // A negative length was refused above, so the cast cannot turn an error into a huge size.
  if (static_cast<uint32_t>(end) < kWorldCellFileSize) {
    CloseFile(file);
    std::snprintf(why, whySize, "the file is %u bytes long, less than %u", static_cast<uint32_t>(end),
                  kWorldCellFileSize);
    return false;
  }
  *size = kWorldCellFileSize;
  const bool ok = ReadScrambled(out, 1, *size, file);
  CloseFile(file);
  if (!ok) std::snprintf(why, whySize, "the file could not be read whole");
  return ok;
}

}  // namespace

void ClearWorldCells() {
  // A fresh row takes its member defaults, 65535 and -1. Zeroing the memory instead would make
  // each row name cell 0 and place 0.
  for (WorldCellRow& row : WorldCellTable) row = WorldCellRow{};
  for (auto& place : WorldAreaLabels) {
    for (WorldAreaLabel& label : place) label = WorldAreaLabel{};
  }
}

bool ParseWorldCells(const uint8_t* bytes, size_t size, char* why, size_t whySize) {
  if (size < kWorldCellFileSize) {
    return Fail(why, whySize, "the file is %d bytes long, less than %d", static_cast<int>(size),
                kWorldCellFileSize);
  }
  if (std::memcmp(bytes, kWorldCellMagic, sizeof kWorldCellMagic) != 0) {
    std::snprintf(why, whySize, "the file does not begin with WCL1");
    return false;
  }
  ByteReader r(bytes + 4, size - 4);
  const uint32_t cells = r.U16(), labels = r.U16();
  if (cells != kWorldCells || labels != kWorldAreaLabels) {
    return Fail(why, whySize, "the file holds %d cells and %d labels", static_cast<int>(cells),
                static_cast<int>(labels));
  }
  // The staging arrays are static and keep rows from an earlier call, which is harmless because
  // every field is overwritten before the copy. They also mean two calls must not overlap.
  static WorldCellRow staged[kWorldCells];
  static WorldAreaLabel stagedLabels[kWorldPlaces][kLabelsPerPlace];
  for (int c = 0; c < kWorldCells; ++c) {
    WorldCellRow& row = staged[c];
    row.position = static_cast<uint16_t>(r.U16());
    row.icon = static_cast<uint16_t>(r.U16());
    for (uint16_t& link : row.links) {
      link = static_cast<uint16_t>(r.U16());
      // The end mark is exempt from the range test. Cell 759 is the last accepted, and links after
      // an end mark are checked too.
      if (link != kNoWorldCell && link >= kWorldCells)
        return Fail(why, whySize, "cell %d links to cell %d, which is no cell", c, link);
    }
    // The cast turns a stored 65535 into -1, meaning no place; otherwise 0 to 33 is accepted.
    row.place = static_cast<int16_t>(r.U16());
    if (row.place < -1 || row.place >= kWorldPlaces)
      return Fail(why, whySize, "cell %d belongs to place %d, which is no place", c, row.place);
  }
  for (int p = 0; p < kWorldPlaces; ++p) {
    for (int l = 0; l < kLabelsPerPlace; ++l) {
      WorldAreaLabel& label = stagedLabels[p][l];
      label.cell = static_cast<int16_t>(r.U16());
      label.name = static_cast<int16_t>(r.U16());
      label.position = static_cast<int16_t>(r.U16());
      // The message numbers labels across the whole file: label 3 of place 2 is reported as 2 * 6
      // + 3 = 15.
      if (label.name < -1 || label.name >= kWorldPlaces)
        return Fail(why, whySize, "label %d names place name %d, which is none", p * kLabelsPerPlace + l,
                    label.name);
    }
  }
  if (!r.ok()) {
    std::snprintf(why, whySize, "the file is short");
    return false;
  }
  std::memcpy(WorldCellTable, staged, sizeof staged);
  std::memcpy(WorldAreaLabels, stagedLabels, sizeof stagedLabels);
  return true;
}

bool ReadWorldCells(const char* path, char* why, size_t whySize) {
  // Existence is tested first because the open in ReadFileBytes would hold a missing file at the
  // retry screen instead of returning a reason.
  if (!FileExists(path)) {
    std::snprintf(why, whySize, "cannot be opened");
    return false;
  }
  static uint8_t bytes[kWorldCellFileSize];
  uint32_t size = 0;
  return ReadFileBytes(path, bytes, &size, why, whySize) && ParseWorldCells(bytes, size, why, whySize);
}

void LoadWorldCells() {
  char why[160] = {};
  static uint8_t bytes[kWorldCellFileSize];
  uint32_t size = 0;
  // Parsing runs only after a complete read, so why holds the reason of whichever step failed.
  if (!ReadFileBytes(kWorldCellFile, bytes, &size, why, sizeof why) ||
      !ParseWorldCells(bytes, size, why, sizeof why)) {
    plat::Trace("world-cells broken %s: %s", kWorldCellFile, why);
    char text[256];
    std::snprintf(text, sizeof text, "ファイル[%s]が壊れています。\n%s", kWorldCellFile, why);
    FatalError(text);
  }
  int held = 0;
  // Only cells with a grid position are counted, so the traced number can be below 760.
  for (const WorldCellRow& row : WorldCellTable) held += row.position != kNoWorldCell;
  plat::Trace("world-cells %d", held);
}
