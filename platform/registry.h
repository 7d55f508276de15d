// The registry: keys under HKEY_LOCAL_MACHINE with typed values. Key paths, value names and string values are
// CP932, as the programs hold them.
//
// The store is one text file per user, $XDG_CONFIG_HOME/vykran/registry (else ~/.config/vykran/registry),
// shared by the game and setup and readable by a person (docs/architecture.md gives its form). Every change
// rewrites it whole under a lock (waited on for 3 seconds at most): a temporary file beside it, flushed, then
// renamed over it (over the file a symbolic link leads to, the link kept), with every line the change does not
// set kept as it was; the run's first change removes the temporary files killed rewrites left. Tests use an
// in-memory store instead.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

using RegKey = uint32_t;  // 0: no key
enum RegType : uint32_t { kRegString = 1, kRegBinary = 3 };

// Opens the key ("SOFTWARE\Sorrel\vyk_win"), creating it when missing; *created (may be null) tells whether
// it was new. 0 when the store cannot be read or written.
RegKey RegCreateKey(const char* path, bool* created);
// Opens an existing key; 0 when it does not exist.
RegKey RegOpenKey(const char* path);
// Copies the value into the buffer. On entry *length is the buffer's size; on return the value's size. False
// (and nothing copied) when the value is missing or larger than the buffer. type (may be null) receives its
// type.
bool RegQueryValue(RegKey key, const char* name, void* buffer, uint32_t* length, uint32_t* type);
// Sets (or replaces) the value; false when it cannot be stored.
bool RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t length);
// One value of a set written together.
struct RegValue {
  const char* name;
  uint32_t type;
  const void* data;
  uint32_t length;
};
// Sets (or replaces) every value of the set in one change of the store (one rewrite of the file, which a
// killed write leaves whole as it was): all of them are stored, or none (false). A later value of the same
// name wins.
bool RegSetValues(RegKey key, const RegValue* values, uint32_t count);
void RegCloseKey(RegKey key);

// Chooses the store for the rest of the run. UseRegistryFile("") returns to the default file.
void UseRegistryFile(const std::string& path);
// A fresh, empty in-memory store (tests).
void UseMemoryRegistry();
// The file that the store reads and writes (also when it does not exist yet); empty for the in-memory store.
std::string RegistryFilePath();

}  // namespace plat
