// The registry's file parser on any text. The first line names a key path and a value ("path<TAB>name"), the
// rest is the registry file. The store reads the file; the key is opened and the value queried. Then values
// are set through the store, which rewrites the file: each must read back exactly as set, from the store and
// from the file read afresh, and the value queried first must be left as it was (setting another one keeps
// every line it does not set).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "platform/registry.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

struct Read {
  bool found = false;
  uint32_t type = 0;
  std::vector<uint8_t> bytes;
};

Read Query(plat::RegKey key, const char* name) {
  Read r;
  uint32_t length = 0;
  uint32_t type = 0;
  plat::RegQueryValue(key, name, nullptr, &length, &type);  // the size (fails unless the value is empty)
  std::vector<uint8_t> buffer(length + 1);
  uint32_t capacity = length + 1;
  r.found = plat::RegQueryValue(key, name, buffer.data(), &capacity, &r.type);
  if (r.found) {
    if (capacity != length || type != r.type) Finding("the value changed between two queries");
    r.bytes.assign(buffer.begin(), buffer.begin() + capacity);
  }
  return r;
}

bool Same(const Read& a, const Read& b) { return a.found == b.found && a.type == b.type && a.bytes == b.bytes; }

// Sets the value and reads it back, from the store and from the file read again.
void SetAndReadBack(const std::string& file, const std::string& path, const char* name, uint32_t type,
                    const std::vector<uint8_t>& bytes) {
  // A key path the file cannot hold is refused, as a name is.
  plat::RegKey key = plat::RegCreateKey(path.c_str(), nullptr);
  if (!key) return;
  // A name the file cannot hold (a control character, a text that does not come back from UTF-8) is refused.
  if (!plat::RegSetValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    plat::RegCloseKey(key);
    return;
  }
  const Read want{true, type, bytes};
  if (!Same(Query(key, name), want)) Finding("a value set does not read back from the store");
  plat::RegCloseKey(key);
  plat::UseRegistryFile(file);  // forgets what was read: the file is read again
  key = plat::RegOpenKey(path.c_str());
  if (!key) Finding("a key set is not in the file");
  if (!Same(Query(key, name), want)) Finding("a value set does not read back from the file");
  plat::RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = fuzz::UseProgramFolder() + "/registry";
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nl = input.find('\n');
  const std::string query = input.substr(0, nl);
  const size_t tab = query.find('\t');
  if (nl == std::string::npos || tab == std::string::npos) return 0;
  const std::string path = query.substr(0, tab), name = query.substr(tab + 1);
  if (name.find('\0') != std::string::npos || path.find('\0') != std::string::npos) return 0;
  fuzz::PutFile("registry", data + nl + 1, size - nl - 1);
  plat::UseRegistryFile(file);

  Read before;
  if (plat::RegKey key = plat::RegOpenKey(path.c_str())) {
    before = Query(key, name.c_str());
    plat::RegCloseKey(key);
  }
  // Another value of the key (or a new key): what was there stays.
  const std::string other = name + "~";
  std::vector<uint8_t> bytes(data, data + (size < 40 ? size : 40));
  SetAndReadBack(file, path.empty() ? std::string("fuzz") : path, other.c_str(), plat::kRegBinary, bytes);
  if (!path.empty()) {
    plat::RegKey key = plat::RegOpenKey(path.c_str());
    if (!Same(key ? Query(key, name.c_str()) : Read{}, before)) Finding("setting a value changed another");
    plat::RegCloseKey(key);
  }
  // The value itself, as a string (text with its NUL) and as a value of another type.
  std::vector<uint8_t> text(name.begin(), name.end());
  text.push_back(0);
  if (!path.empty()) {
    SetAndReadBack(file, path, name.c_str(), plat::kRegString, text);
    SetAndReadBack(file, path, name.c_str(), data[0], bytes);
  }
  return 0;
}
