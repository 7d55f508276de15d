// Reading the little-endian images of the game's files: the counterpart of the writers' byte buffer
// (tools/writers/bytes.h).
//
// ByteReader walks a bounded image field by field. A read that would pass the end fails: it returns 0 (a
// field read clears its whole destination), and the reader stays failed, at the end of the image, so every
// later read fails too. A reader therefore reads a run of fields and checks ok() once, where the outcome
// matters (before it trusts a count, and at the end).
//
// LoadU16LE, LoadU32LE and LoadU64LE are the unchecked loads for the walks over data that was checked when it was
// loaded (the sprite and shadow run walks, the unpackers' inner loops): no bound, one load.
//
// The checks that mean more than "the bytes are there" stay explicit in each reader: counts against table
// capacities and allocations, sizes against limits, each with its own error text. A checked read compiles to a
// load and one compare. The unchecked walks cover the sprite run walks and blitters, the shadow decoder, the
// direct-colour conversion, the CRC and the unpacker's inner loops. The platform sits below base/ and keeps its
// own load (platform/common/mmio.cpp).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t LoadU16LE(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
  return v;
}

inline uint32_t LoadU32LE(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline uint64_t LoadU64LE(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

class ByteReader {
 public:
  // An image of size bytes at data; a null image holds no bytes.
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  uint8_t U8() { return Has(1) ? data_[pos_++] : 0; }
  uint16_t U16() {
    if (!Has(2)) return 0;
    uint16_t v = LoadU16LE(data_ + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = LoadU32LE(data_ + pos_);
    pos_ += 4;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }

  // Copies the next n bytes to out; when fewer are left, all n bytes of out are cleared.
  void Bytes(void* out, size_t n) {
    if (!Has(n)) {
      if (n) std::memset(out, 0, n);
      return;
    }
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  // A text field of fieldSize bytes, NUL-padded (or filling the field): out (outSize > 0 bytes) takes it up
  // to its first NUL, cut to outSize - 1 bytes, and always ends with a NUL. A field past the end leaves out
  // all NULs.
  void Text(char* out, size_t outSize, size_t fieldSize) {
    std::memset(out, 0, outSize);
    const uint8_t* field = Take(fieldSize);
    if (!field) return;
    for (size_t i = 0; i < fieldSize && i + 1 < outSize && field[i]; ++i) out[i] = static_cast<char>(field[i]);
  }
  // The next n bytes where they lie, and the position behind them; null when fewer are left.
  const uint8_t* Take(size_t n) {
    if (!Has(n)) return nullptr;
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  void Skip(size_t n) {
    if (Has(n)) pos_ += n;
  }
  // Moves to position pos (at most the size); a failed reader stays failed.
  void Seek(size_t pos) {
    if (failed_ || pos > size_) {
      Fail();
      return;
    }
    pos_ = pos;
  }

  bool ok() const { return !failed_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  size_t size() const { return size_; }

 private:
  // True when n more bytes are there; otherwise the reader fails.
  bool Has(size_t n) {
    if (n <= size_ - pos_) [[likely]]
      return true;
    Fail();
    return false;
  }
  void Fail() {
    failed_ = true;
    pos_ = size_;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};
