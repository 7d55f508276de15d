/*
 * Passes each byte through ScrambleByte independently of its neighbours and position, so the
 * stored form is as long as the plain one.
 */
#include "tools/writers/scrambled.h"

#include "base/files.h"
#include "tools/writers/bytes.h"

namespace writers {

std::vector<uint8_t> Scramble(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> stored(plain.size());
  for (size_t i = 0; i < plain.size(); ++i) stored[i] = ScrambleByte(plain[i]);
  return stored;
}

bool SaveScrambled(const std::string& path, const std::vector<uint8_t>& plain) {
  return SaveFile(path, Scramble(plain));
}

}  // namespace writers
