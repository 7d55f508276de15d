// A growing little-endian byte buffer: the common ground of every writer.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace writers {

class Bytes {
 public:
  void U8(uint32_t v) { data_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    data_.insert(data_.end(), b, b + n);
  }
  void Raw(std::string_view s) { Raw(s.data(), s.size()); }
  // A text in a fixed field of n bytes, NUL-padded (cut to n bytes).
  void Fixed(std::string_view s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void Zeros(size_t n) { data_.insert(data_.end(), n, 0); }
  void PutU32At(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  std::vector<uint8_t>& data() { return data_; }
  std::string str() const { return std::string(data_.begin(), data_.end()); }

 private:
  std::vector<uint8_t> data_;
};

// Writes bytes to a host file, creating its folders; false when it cannot.
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace writers
