// The tile-set reader: the first member of an ARJ archive, decoded with ARJ methods 1 to 3 (the shared
// Huffman-coded sliding-dictionary method) or copied when it is stored (method 0).
//
// ArjLoad (base/arj.cpp, base/arjload.cpp) reads the whole file (at most 32 MB) and works on the image: the
// main-header search, the headers with their CRC-32, then the first member. Methods 1..3 are decoded straight into
// the output (the 26,624-byte dictionary is the distance limit, so no window buffer is needed), every method but
// 0..3 is refused, and the result is checked against the member's CRC-32. The Huffman tables read from the file
// are checked before use: lengths of at most 16 that form a complete prefix code (or no code at all, which fails
// when used), counts within their tables, zero runs within the table. The uncompressed size is capped at 16 MB
// before anything is allocated.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kArjDictionary = 26624;
// The main header is looked for in the first 25,000 bytes (a self-extracting stub may stand in front).
inline constexpr uint32_t kArjSearchLimit = 25000;
inline constexpr uint32_t kArjMaxHeader = 2600;
// A tile set is far smaller; larger sizes are refused before anything is allocated.
inline constexpr uint32_t kArjMaxSize = 16u << 20;
inline constexpr uint32_t kArjMaxFile = 32u << 20;

enum ArjResult : int {
  kArjOk = 0,
  kArjNoMainHeader,
  kArjBadMemberHeader,
  kArjNoMember,
  kArjUnsupportedMethod,
  kArjTooLarge,
  kArjBadData,
  kArjBadCrc,
};
// A short English description of a result ("damaged ARJ data", ...).
const char* ArjResultText(int result);

// The standard reflected CRC-32 (polynomial 0xEDB88320, initial and final complement). Pass the previous
// result to continue a running CRC.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

struct ArjMember {
  size_t dataOffset = 0;  // of the member's stored bytes in the file
  uint32_t packedSize = 0;
  uint32_t size = 0;  // uncompressed
  uint32_t crc = 0;   // of the uncompressed bytes
  uint8_t method = 0;
  uint8_t flags = 0;
};

// Finds the main header (from the start of the image) and reads the first member's header.
int ArjFindMember(const uint8_t* file, size_t fileSize, ArjMember* member);
// Decodes a method 1..3 stream into exactly dstSize bytes (input past its end reads as zero bits, as the
// format's reader does; the output stops at dstSize).
int ArjDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, uint32_t dstSize);
// The first member of an archive image in a buffer from MemAlloc (at least 16 bytes, also for an empty
// member), checked against its CRC. On failure nothing is allocated.
int ArjUnpack(const uint8_t* file, size_t fileSize, uint8_t** out, uint32_t* size);
