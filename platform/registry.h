// The registry: keys under HKEY_LOCAL_MACHINE with typed values. Key paths, value names and string values are
// CP932, as the programs hold them.
//
// The store is one text file per user, $XDG_CONFIG_HOME/vykran/registry (else ~/.config/vykran/registry),
// shared by the game and setup and readable by a person (its form is below). Every change
// rewrites it whole under a lock (waited on for 3 seconds at most): a temporary file beside it, flushed, then
// renamed over it (over the file a symbolic link leads to, the link kept), with every line the change does not
// set kept as it was; the run's first change removes the temporary files killed rewrites left. Tests use an
// in-memory store instead.
//
// A set of values written together (RegSetValues, or RegCreateKeyWith for a new key and its first values: the
// game's defaults, what it saves at its end) is one change and one rewrite, and the trace says "settings-written
// PATH" after each, so a killed write leaves the old file whole, never half a set; a change that alters nothing
// writes nothing, and the folder is flushed after the rename. A link that leads nowhere is replaced. The first
// change's clean-up, under the lock, removes only regular files of the user named registry.XXXXXX (every writer
// holds the lock while its own exists, so none is live). A change that waited 3 seconds for a lock another program
// holds is not stored: stderr and the trace say so ("settings-file locked PATH"), and later changes do not wait
// again until the lock is free; reads go on without the lock. Reads take the file as it is: it is parsed once each
// time it changes (its inode, size or modification time) and its values are looked up by hash. A rewrite changes
// only the lines of the values it sets (a new value goes to the end of its key's last section, a new key to the
// end of the file); comments, lines that do not parse, other roots' sections and an earlier line of a value whose
// name differs only in case stay as they were, in place. A file that cannot be read or written (a special file, a
// folder, missing permissions) is named on stderr and in the trace
// ("settings-file cannot be read PATH: WHY"), once a run.
//
// The form follows regedit's exports: a section "[HKEY_LOCAL_MACHINE\SOFTWARE\Sorrel\vyk_win]", then one value a
// line: "________"="ラノヴァの設定値" is a string stored with its NUL, "DisplayName"=str:"ラノヴァ" one stored
// without it, "_SynVol"=hex:ff,7f a binary value, "Other"=hex(4):01,00,00,00 any other type (its number in
// hexadecimal), byte by byte. Texts are UTF-8 in the file and CP932 in the programs; a string that does not
// convert back byte for byte (or holds control characters) is written in the hex(1) form. Key paths and value
// names ignore ASCII case; when a value is set twice, the later line counts. Lines that do not parse hold nothing,
// so a hand-edited file never stops the game. Tests use the in-memory store (UseMemoryRegistry).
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
// As RegCreateKey, and a key that is new is created holding the set (as RegSetValues stores it), in the same
// change of the store: one rewrite of the file. An existing key is opened as it is. 0 (nothing created) when a
// value of the set cannot be written.
RegKey RegCreateKeyWith(const char* path, const RegValue* values, uint32_t count, bool* created);
void RegCloseKey(RegKey key);

// Chooses the store for the rest of the run. UseRegistryFile("") returns to the default file.
void UseRegistryFile(const std::string& path);
// A fresh, empty in-memory store (tests).
void UseMemoryRegistry();
// The file that the store reads and writes (also when it does not exist yet); empty for the in-memory store.
std::string RegistryFilePath();

}  // namespace plat
