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

// SEAM(files): the plain file routines over the host's stdio, through the platform resolver. No retry
// screen: an open that fails ends the program at once.
#include <cstdio>
#include <string>

#include "app/winmain.h"

namespace {
std::FILE* g_open[64];
int32_t OpenHost(const char* name, const char* mode, const char* what) {
  plat::Trace("seam %s %s", what, name);
  std::string host;
  std::FILE* f = plat::ResolvePath(name, &host) ? std::fopen(host.c_str(), mode) : nullptr;
  if (!f) QuitProgram();
  for (int32_t i = 0; i < 64; ++i) {
    if (!g_open[i]) {
      g_open[i] = f;
      return i;
    }
  }
  QuitProgram();
}
std::FILE* Host(int32_t handle) { return handle >= 0 && handle < 64 ? g_open[handle] : nullptr; }
}  // namespace

int32_t OpenForRead(const char* name) { return OpenHost(name, "rb", "OpenForRead"); }
int32_t CreateForWrite(const char* name) { return OpenHost(name, "wb", "CreateForWrite"); }
void CloseFile(int32_t handle) {
  if (Host(handle)) std::fclose(Host(handle));
  if (Host(handle)) g_open[handle] = nullptr;
}
bool ReadFromFile(void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  size_t n = size_t{size} * count;
  return Host(handle) && (n == 0 || std::fread(buffer, 1, n, Host(handle)) == n);
}
bool WriteToFile(const void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  size_t n = size_t{size} * count;
  return Host(handle) && (n == 0 || std::fwrite(buffer, 1, n, Host(handle)) == n);
}
int32_t SeekFile(int32_t handle, int32_t offset, int origin) {
  static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!Host(handle) || origin < 0 || origin > 2 || std::fseek(Host(handle), offset, kOrigins[origin]) != 0) return -1;
  return static_cast<int32_t>(std::ftell(Host(handle)));
}
void UnscrambleCopy(void* destination, const void* source, uint32_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i) d[i] = UnscrambleByte(s[i]);
}
bool ReadScrambled(void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  bool ok = ReadFromFile(buffer, size, count, handle);
  UnscrambleCopy(buffer, buffer, size * count);
  return ok;
}
bool WriteScrambled(const void* buffer, uint32_t size, uint32_t count, int32_t handle) {
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  bool ok = Host(handle) != nullptr;
  for (uint32_t i = 0; ok && i < size * count; ++i) {
    uint8_t s = ScrambleByte(b[i]);
    ok = std::fwrite(&s, 1, 1, Host(handle)) == 1;
  }
  return ok;
}

// SEAM(archives): no archive is read yet. Every entry "unpacks" to a scrambled header of zeros, so a new
// game's characters start blank.
#include <cstring>

#include "app/archive.h"
#include "app/memory.h"

uint32_t LoadedEntrySize = 0;

int LoadArchiveEntry(ArchiveFile*, const char* name, int number) {
  plat::Trace("seam LoadArchiveEntry %d %s", number, name);
  if (!FileBuffer) AllocWorkBlock();
  std::memset(FileBuffer, ScrambleByte(0), 400);
  LoadedEntrySize = 400;
  return 1;
}
