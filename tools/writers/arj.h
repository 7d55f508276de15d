// ARJ archives as the published format defines them: headers with their CRC-32, and members stored
// (method 0) or compressed with the shared method of 1..3 (LZ77 over a 26,624-byte dictionary, Huffman
// coded in blocks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace writers {

struct ArjStreamOptions {
  // Codes per Huffman block (1..65535; 0 writes 65536 as the format's wrapped count).
  size_t blockSymbols = 16384;
  // Longest match taken (3..256); 0 writes only literals.
  uint32_t maxMatch = 256;
};

// A method 1..3 stream (the method number itself is only a header field).
std::vector<uint8_t> ArjCompress(const uint8_t* data, size_t size, const ArjStreamOptions& options = {});

struct ArjFile {
  ArjFile(std::string n, std::vector<uint8_t> d, int m = 1, ArjStreamOptions s = {})
      : name(std::move(n)), data(std::move(d)), method(m), stream(s) {}
  std::string name;
  std::vector<uint8_t> data;
  int method = 1;  // 0 stores; 1..3 compress (4 is written as 1..3's stream with the number 4)
  ArjStreamOptions stream;
};

struct ArjArchiveOptions {
  std::vector<uint8_t> prefix;   // bytes in front of the main header (a self-extractor's place)
  uint8_t firstHeaderSize = 30;  // 30 (ARJ 2) or more (ARJ 3 writes 46 in local headers)
  std::string comment;
};

// A header record: signature, size, the basic header, its CRC, no extended headers.
std::vector<uint8_t> ArjHeader(const std::vector<uint8_t>& basic);
std::vector<uint8_t> ArjArchive(const std::vector<ArjFile>& files, const ArjArchiveOptions& options = {});

}  // namespace writers
