// Multimedia file I/O: a read-only file of RIFF chunks (the music streamer reads its wave files through it,
// also from its timer thread; one file is used by one thread at a time).
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

struct MmioFile;

constexpr uint32_t MmioFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

struct MmioChunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t formType = 0;    // of a RIFF chunk
  uint32_t dataOffset = 0;  // file offset of the data behind the chunk header
};

enum class MmioFind { Riff, Chunk };

// Opens a game path for reading (others may not write it meanwhile, as far as the host allows); null when
// it cannot be opened.
MmioFile* MmioOpen(std::string_view gamePath);
void MmioClose(MmioFile* file);
// Reads up to `count` bytes at the current position: the number read (short at the end of the file), -1 on
// an error.
int32_t MmioRead(MmioFile* file, void* buffer, int32_t count);
// origin 0 from the start, 1 from the current position, 2 from the end: the new position, or -1.
int32_t MmioSeek(MmioFile* file, int32_t offset, int origin);
// From the current position, within the parent's data when one is given, finds the RIFF chunk of the form
// type in `chunk->formType` (Riff) or the chunk of id `chunk->id` (Chunk), skipping other chunks (padded to an
// even length), and leaves the file at its data (behind the form type of a RIFF chunk). False when the chunk
// is not there or its header or size would reach past the file or the parent.
bool MmioDescend(MmioFile* file, MmioChunk* chunk, const MmioChunk* parent, MmioFind find);

}  // namespace plat
