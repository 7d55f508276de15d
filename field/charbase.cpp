#include "field/charbase.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "platform/system.h"

CharBaseTable CharBase;

namespace {

// The entries below this one may have been written since the table was last cleared; those above are still
// zero. A clear then touches only what a map used: the table is over half a megabyte, and clearing all of it
// at each map entry brought every page of it in.
int32_t g_writtenEntries = 0;

}  // namespace

void ClearCharBase() {
  int32_t n = g_writtenEntries > CharBase.count ? g_writtenEntries : CharBase.count;
  n = n < 0 ? 0 : n > kCharBaseSize ? kCharBaseSize : n;
  std::memset(CharBase.entries, 0, static_cast<size_t>(n) * sizeof(CharBaseEntry));
  CharBase.count = 0;
  g_writtenEntries = 0;
}

int32_t LoadCharFile(const char* name) {
  char key[kCharNameSize] = {};
  std::strncpy(key, name, kCharNameSize - 1);
  for (int32_t i = 0; i < CharBase.count; ++i) {
    if (std::strcmp(CharBase.entries[i].name, key) == 0) return i;
  }
  if (CharBase.count >= kCharBaseSize) FatalError("Not Enough CharBase");
  // Character files are stored under lower-case names (ASCII letters only).
  char entryName[kCharNameSize + 8];
  std::snprintf(entryName, sizeof entryName, "%s._ch", key);
  for (char* p = entryName; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  const int32_t index = CharBase.count;
  if (index + 1 > g_writtenEntries) g_writtenEntries = index + 1;
  CharBaseEntry& e = CharBase.entries[index];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, key, sizeof e.name);
  LoadCharGraphics(entryName, &e);
  CharBase.count = index + 1;
  plat::Trace("char-base %d %s", index, entryName);
  return index;
}

int32_t FindCharAnimation(int32_t entry, const char* name) {
  if (entry < 0 || entry >= CharBase.count) return -1;
  const CharAnimation* rows = CharBase.entries[entry].animations;
  for (int32_t i = 0; i < kCharAnimations; ++i) {
    if (std::strcmp(rows[i].name, name) == 0) return i;
  }
  return -1;
}

int32_t CharAnimationRow(int32_t entry, const char* name) {
  const int32_t row = FindCharAnimation(entry, name);
  return row < 0 ? 0 : row;
}
