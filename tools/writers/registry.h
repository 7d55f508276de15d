// The registry's text file: one [key] section per key, one value per line (the form platform/registry.h
// gives). Binary values only; names are ASCII.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct RegistryValue {
  std::string name;
  std::vector<uint8_t> bytes;
};
struct RegistryKey {
  std::string path;  // under HKEY_LOCAL_MACHINE, backslashes between its parts
  std::vector<RegistryValue> values;
};

std::string BuildRegistry(const std::vector<RegistryKey>& keys);

}  // namespace writers
