#include "base/names.h"

#include <cstring>

#include "base/sjis.h"

namespace {

bool Refused(unsigned char c) { return c < 0x20 || c == '\\' || c == '/' || c == ':'; }

}  // namespace

bool IsPlainFileName(const char* name, size_t maxLength) {
  if (!name) return false;
  const size_t n = strnlen(name, maxLength + 1);
  if (n < 1 || n > maxLength) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  // Whole characters: the first byte of each (a lead byte is none of the refused ones), never a trail.
  for (size_t i = 0; i < n; i += SjisCharBytes(name + i)) {
    if (Refused(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool IsPlainNameField(const char* field, size_t size) {
  const size_t n = strnlen(field, size);
  return n < size && (n == 0 || IsPlainFileName(field, n));
}
