/*
 * Appends each key's section and its values in the order given, with bytes as comma-separated
 * lower-case hex: {1, 255} becomes hex:01,ff.
 */
#include "tools/writers/registry.h"

#include <cstdio>

namespace writers {

std::string BuildRegistry(const std::vector<RegistryKey>& keys) {
  std::string out;
  for (const RegistryKey& key : keys) {
    out += "[HKEY_LOCAL_MACHINE\\" + key.path + "]\n";
    for (const RegistryValue& v : key.values) {
      out += "\"" + v.name + "\"=hex:";
      // Exactly fits a comma, two digits and the NUL.
      char hex[4];
      for (size_t i = 0; i < v.bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", v.bytes[i]);
        out += hex;
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace writers
