#include "tools/demo/saves.h"

#include <filesystem>

bool WriteDemoSaves(const std::string& programFolder) {
  std::error_code ec;
  std::filesystem::create_directories(programFolder + "/save", ec);
  return !ec;
}
