// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include "app/files.h"
#include "app/input.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/system.h"

// SEAM(files): the file layer's existence test, straight to the platform resolver.
bool FileExists(const char* path) { return plat::FileExists(path); }

// SEAM(settings): no settings are read or written yet.
void OpenSettingsKey() { plat::Trace("seam OpenSettingsKey"); }
void CloseSettingsKey() {}
void LoadSettings() { plat::Trace("seam LoadSettings"); }
void SaveSettings() { plat::Trace("seam SaveSettings"); }

// SEAM(input): nothing is sampled yet.
void InputStartup(int) { plat::Trace("seam InputStartup"); }
void InputShutdown() { plat::Trace("seam InputShutdown"); }

// SEAM(input): the cursor sample stays at the origin until input sampling exists.
InputStateRecord InputState{};

// SEAM(archives): no archives yet; every entry loads empty (a reader then reports its file broken).
#include "app/archive.h"
uint32_t ArchiveEntryLength = 0;
int LoadArchiveEntry(ArchiveFile*, const char* name, int archive) {
  plat::Trace("seam LoadArchiveEntry %d %s", archive, name);
  ArchiveEntryLength = 0;
  return 1;
}
