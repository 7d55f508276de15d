// What the fuzz targets share besides the way out (support.cpp): a program folder for the readers that go
// through the file layer and the data archives.
//
// Every target hands a reader only what the reader's own check accepted (ValidSpriteFile, ValidPaletteFile,
// ValidObjectSpriteFile, ValidWallpaperTile, ValidFullScreenPicture, VerifySaveSlot, CheckZoneFile, ParseMapFile,
// ParseCharFile, ...; the check is the one its reader's fatal path calls), so a bad input never reaches the fatal
// error, the game's right answer to a bad file. The way out each target installs (support.cpp) aborts, so a fatal
// error reached all the same (the check and the reader disagree) is reported as a finding with its input. The
// targets that read files share a program folder under /dev/shm and write the data archives there with the archive
// writer; the field's files are scrambled and packed by the target, so the fuzzer works on their plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/archive.h"

namespace fuzz {

// Once a process: the headless platform, a fresh program folder under /dev/shm (else TMPDIR or /tmp) that is
// also the current directory and ProgramFolder (so a target that calls it needs its corpus given with an
// absolute path), and the work block. The folder is removed at the exit. Returns the folder.
const std::string& UseProgramFolder();
// Writes data archive `number` (index and data file) into the program folder, made by the archive writer.
void PutArchive(int number, const std::vector<writers::ArchiveItem>& items);
// The bytes as a packed entry of method-A literal blocks, made with the writer's own codes: no match search,
// whose tables the writer's packer sets up at every call (too slow for every input). Empty bytes: the
// packer's smallest entry.
std::vector<uint8_t> PackedAsLiterals(const std::vector<uint8_t>& bytes);
// Writes a file of the program folder (a relative host path, its folders made as needed).
void PutFile(const std::string& name, const uint8_t* data, size_t size);
// Once a process: a game disc in the program folder's "disc" (its three markers), in the drive table as drive
// Q, the disc root "q:\\". Returns the host path of its maps folder, where the tile sets go.
const std::string& UseDisc();
// The graphics of one map object of each class, under the names "BWOOD" (a sign: its name is its kind), "D1",
// "E1", "H1", "O1" and "T1": the sign and box libraries (archive 0), the door's and the animated object's files
// and two effect definitions of no rows, the light post's own "ELIGHT1" included (archive 5), each of 8 x 8
// frames.
void PutObjectFiles();

}  // namespace fuzz
