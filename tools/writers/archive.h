// Data archives: the index "vyk_dat%d.hdr", the data file "vyk_dat%d.lib", and the packers of their
// entries (method A, byte-coded; method B, bit-coded), down to single codes for hand-made streams.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace writers {

// Method-A block data, one code at a time. The caller keeps to the format's rules: the data does not start
// with 0x00 (that reads as method B), and a run never follows a back-copy as 0x60..0x7F (the writer only
// writes runs as 0x40..0x5F).
class MethodA {
 public:
  // Short (count 0..31) or long (0..8191) literal of the given bytes.
  void ShortLiteral(const uint8_t* p, uint32_t count);
  void LongLiteral(const uint8_t* p, uint32_t count);
  // Any number of literal bytes, split into literal codes.
  void Literals(const uint8_t* p, size_t count);
  // Short run (4..19) or long run (4..4099) of value.
  void ShortRun(uint32_t length, uint8_t value);
  void LongRun(uint32_t length, uint8_t value);
  // Any run length of 4 or more, split into run codes.
  void Run(size_t length, uint8_t value);
  // Back-copy: offset 1..8191, base length 4..7, then extension bytes (each 0..31 added).
  void CopyCode(uint32_t offset, uint32_t base, const std::vector<uint8_t>& extensions = {});
  // Back-copy of any length of 4 or more (extensions as needed).
  void Copy(uint32_t offset, size_t length);
  // A raw byte (for broken streams).
  void Byte(uint8_t b) { out_.push_back(b); }
  const std::vector<uint8_t>& data() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Method-B block data. The marker and the first 8-bit flag unit are written at once; a 16-bit flag unit is
// reserved at the current position whenever a bit is needed and the current unit is full, which is where
// the reader fetches it.
class MethodB {
 public:
  MethodB();
  void Literal(uint8_t b);
  // 8-bit offset copy: offset 1..255 (0 is written too, for broken streams), length 2..269.
  void Copy8(uint32_t offset, uint32_t length);
  // 13-bit offset copy: offset 2..8191, length 2..269.
  void Copy13(uint32_t offset, uint32_t length);
  // Run of value, n + 14 times: the short form takes n 0..15, the long form 0..4095.
  void ShortRun(uint32_t n, uint8_t value);
  void LongRun(uint32_t n, uint8_t value);
  // The end code (13-bit offset 0).
  void End();
  void Bit(uint32_t bit);
  void Bits(uint32_t value, uint32_t n);
  void Byte(uint8_t b) { out_.push_back(b); }
  const std::vector<uint8_t>& data() const { return out_; }
  // The bytes written so far: the marker, the codes and every flag unit reserved (whole, though not yet full).
  size_t size() const { return out_.size(); }

 private:
  void Length(uint32_t length);
  std::vector<uint8_t> out_;
  size_t unit_ = 1;        // position of the current flag unit
  uint32_t unitBits_ = 8;  // its width
  uint32_t used_ = 0;      // bits of it used
};

// A block: size (2 + data), the data, the continuation byte.
void AppendBlock(std::vector<uint8_t>* out, const std::vector<uint8_t>& data, bool more);

enum class Pack {
  kAuto,  // per block the smaller of A and B
  kMethodA,
  kMethodB,
  kRaw,  // stored as it stands (not a packed entry)
};

// Packs bytes as a packed entry (or copies them for kRaw). Input is cut into blocks of blockInput bytes;
// matches reach back across blocks. An empty input gives the smallest B block.
std::vector<uint8_t> PackEntry(const uint8_t* data, size_t size, Pack how, size_t blockInput = 32768);
inline std::vector<uint8_t> PackEntry(const std::vector<uint8_t>& data, Pack how, size_t blockInput = 32768) {
  return PackEntry(data.data(), data.size(), how, blockInput);
}

struct ArchiveItem {
  ArchiveItem() = default;
  ArchiveItem(std::string n, std::vector<uint8_t> b, Pack h = Pack::kAuto, std::vector<uint8_t> s = {})
      : name(std::move(n)), bytes(std::move(b)), how(h), stored(std::move(s)) {}
  std::string name;  // at most 15 bytes kept (the record's name field is 16 bytes with its NUL)
  std::vector<uint8_t> bytes;
  Pack how = Pack::kAuto;
  // Stored bytes as they stand, when not empty: the item's bytes are then ignored (hand-made streams).
  std::vector<uint8_t> stored;
};

struct ArchiveImage {
  std::vector<uint8_t> index;  // "vyk_dat%d.hdr"
  std::vector<uint8_t> data;   // "vyk_dat%d.lib"
};

// The index (16 zero bytes, then a 32-byte record per item) and the data file. An item whose stored form
// is empty gets offset 0 and size 0.
ArchiveImage BuildArchive(const std::vector<ArchiveItem>& items);
// Writes "vyk_dat<number>.hdr" and ".lib" into the folder; false when it cannot.
bool WriteArchive(const std::string& folder, int number, const std::vector<ArchiveItem>& items);

std::string ArchiveIndexName(int number);
std::string ArchiveDataName(int number);

}  // namespace writers
