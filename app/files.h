// Files named relative to the program folder, raw files, scrambled I/O and the retry screen.
#pragma once
#include <cstdint>

// True when the file can be opened for reading.
bool FileExists(const char* path);

// A read-only file, its name taken relative to the program folder unless told otherwise.
struct FileHandle {
  intptr_t handle = -1;  // -1 while closed
  uint32_t programRelative = 1;
};

// Opens the file; each failure shows the retry screen, and giving up there returns false.
bool OpenFileRetrying(FileHandle* file, const char* name);
// The bytes read, 0 when the read fails; a count of 0 reads as many bytes as the file is long.
uint32_t ReadFileData(FileHandle* file, void* buffer, uint32_t count);
uint32_t GetFileLength(FileHandle* file);
void CloseFileHandle(FileHandle* file);
