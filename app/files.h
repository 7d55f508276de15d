// Files named relative to the program folder, raw files, scrambled I/O and the retry screen.
#pragma once
#include <cstdint>

// True when the file can be opened for reading.
bool FileExists(const char* path);

// The scrambling constant, shared by every reader and writer of scrambled data: a byte b is stored as the
// complement of (b + key), and a stored byte s reads as (complement of s) - key, both modulo 256.
inline constexpr uint8_t kScrambleKey = 0x39;
inline constexpr uint8_t ScrambleByte(uint8_t b) { return static_cast<uint8_t>(~(b + kScrambleKey)); }
inline constexpr uint8_t UnscrambleByte(uint8_t s) { return static_cast<uint8_t>(~s - kScrambleKey); }

// An open file of the plain routines; kNoFile while closed.
using FileId = intptr_t;
inline constexpr FileId kNoFile = -1;

// Open for reading (shared), for writing (created or truncated); a failure shows the retry screen until the
// file opens, and giving up there ends the program.
FileId OpenForRead(const char* name);
FileId CreateForWrite(const char* name);
void CloseFile(FileId file);
// Read or write size x count bytes; the system call's success flag.
bool ReadFromFile(void* buffer, uint32_t size, uint32_t count, FileId file);
bool WriteToFile(const void* buffer, uint32_t size, uint32_t count, FileId file);
// Moves the file position (origin 0 begin, 1 current, 2 end); the new position.
uint32_t SeekFile(FileId file, int32_t offset, int origin);
// Read size x count bytes and unscramble them into the buffer / scramble the buffer's bytes and write them
// (the caller's buffer is not changed).
void ReadScrambled(void* buffer, uint32_t size, uint32_t count, FileId file);
void WriteScrambled(const void* buffer, uint32_t size, uint32_t count, FileId file);
// Unscrambles count bytes from one memory buffer into another (they may be the same buffer).
void UnscrambleCopy(void* destination, const void* source, uint32_t count);
