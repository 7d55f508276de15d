// SEAMS: callees whose own modules are not built yet. Each stands in for the real routine under its real
// name; whoever builds the routine deletes its stand-in here. None of them is behaviour of the game.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/files.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/winmain.h"
#include "sound/mixer.h"
#include "sound/music.h"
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
  file->handle = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  return file->handle != kNoHandle;
}
uint32_t GetFileLength(const FileHandle* file) {
  struct stat st;
  if (file->handle == kNoHandle || fstat(file->handle, &st) != 0) return 0;
  return static_cast<uint32_t>(st.st_size);
}
uint32_t ReadFileData(FileHandle* file, void* buffer, uint32_t count, uint32_t capacity) {
  if (file->handle == kNoHandle) return 0;
  if (count == 0) count = GetFileLength(file);
  if (count > capacity) return 0;
  ssize_t n = ::read(file->handle, buffer, count);
  return n < 0 ? 0 : static_cast<uint32_t>(n);
}
void CloseFileHandle(FileHandle* file) {
  if (file->handle != kNoHandle) ::close(file->handle);
  file->handle = kNoHandle;
}

// SEAM(settings): no settings are read or written yet; loading only gives the mixer its full level and the
// default volume base, and the music is looked for under the program folder.
void OpenSettingsKey() { plat::Trace("seam OpenSettingsKey"); }
void CloseSettingsKey() {}
void LoadSettings() {
  plat::Trace("seam LoadSettings");
  VolumeLevel = 31;
  SetVolumeBase(32767);
  InstallKind = 1;
}
void SaveSettings() { plat::Trace("seam SaveSettings"); }

// SEAM(input): nothing is sampled yet.
void InputStartup(int) { plat::Trace("seam InputStartup"); }
void InputShutdown() { plat::Trace("seam InputShutdown"); }
