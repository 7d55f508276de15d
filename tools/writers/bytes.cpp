/*
 * Replaces a host file with the given bytes. Errors from creating folders are not examined,
 * because a missing folder then makes the open fail and the stream report false.
 */
#include "tools/writers/bytes.h"

#include <filesystem>
#include <fstream>

namespace writers {

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p(path);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace writers
