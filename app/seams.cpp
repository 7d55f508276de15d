// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include <cstdio>
#include <string>

#include "app/files.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/winmain.h"
#include "sound/mixer.h"
#include "platform/files.h"
#include "platform/system.h"

// SEAM(files): the file layer's existence test, straight to the platform resolver.
bool FileExists(const char* path) { return plat::FileExists(path); }

// SEAM(files): program-relative reads straight through the host, without the retry screen (a file that cannot
// be opened is given up at once).
bool OpenFileRetrying(FileHandle* file, const char* name) {
  plat::Trace("seam OpenFileRetrying");
  std::string path = file->programRelative ? ProgramFolder + "\\" + name : std::string(name);
  std::string host;
  if (!plat::ResolvePath(path, &host)) return false;
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  file->handle = reinterpret_cast<intptr_t>(f);
  return true;
}
uint32_t GetFileLength(FileHandle* file) {
  FILE* f = reinterpret_cast<FILE*>(file->handle);
  if (file->handle == -1) return 0;
  long at = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint32_t>(size);
}
uint32_t ReadFileData(FileHandle* file, void* buffer, uint32_t count) {
  if (file->handle == -1) return 0;
  if (count == 0) count = GetFileLength(file);
  return static_cast<uint32_t>(std::fread(buffer, 1, count, reinterpret_cast<FILE*>(file->handle)));
}
void CloseFileHandle(FileHandle* file) {
  if (file->handle != -1) std::fclose(reinterpret_cast<FILE*>(file->handle));
  file->handle = -1;
}

// SEAM(settings): no settings are read or written yet; loading only gives the mixer its full level and the
// default volume base, and the music is looked for under the program folder.
uint8_t InstallKind = 1;
void OpenSettingsKey() { plat::Trace("seam OpenSettingsKey"); }
void CloseSettingsKey() {}
void LoadSettings() {
  plat::Trace("seam LoadSettings");
  GameMixer.level = 31;
  SetVolumeBase(32767);
}
void SaveSettings() { plat::Trace("seam SaveSettings"); }

// SEAM(input): nothing is sampled yet.
void InputStartup(int) { plat::Trace("seam InputStartup"); }
void InputShutdown() { plat::Trace("seam InputShutdown"); }
