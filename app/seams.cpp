// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include "app/archive.h"
#include "app/files.h"
#include "app/input.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/system.h"

#include <cstring>

// SEAM(files): the file layer's existence test, straight to the platform resolver.
bool FileExists(const char* path) { return plat::FileExists(path); }
// SEAM(files): the retry screen's flag; nothing raises the screen yet.
uint8_t RetryScreenActive = 0;

// SEAM(settings): no settings are read or written yet.
void OpenSettingsKey() { plat::Trace("seam OpenSettingsKey"); }
void CloseSettingsKey() {}
void LoadSettings() { plat::Trace("seam LoadSettings"); }
void SaveSettings() { plat::Trace("seam SaveSettings"); }

// SEAM(input): nothing is sampled yet; the record stays as tests set it.
InputRecord InputState = {};
void InputStartup(int) { plat::Trace("seam InputStartup"); }
void InputShutdown() { plat::Trace("seam InputShutdown"); }

// SEAM(archives): no archives are read yet; the destination is filled with zeros.
uint32_t LoadArchiveEntryInto(ArchiveFile*, const char* name, void* destination, uint32_t capacity, int32_t) {
  plat::Trace("seam LoadArchiveEntryInto %s", name);
  std::memset(destination, 0, capacity);
  return capacity;
}
