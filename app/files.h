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

// Each opens or shows the retry screen until it can; a right click there ends the program.
inline constexpr int32_t kNoHandle = -1;
int32_t OpenForRead(const char* name);
int32_t CreateForWrite(const char* name);  // truncates
void CloseFile(int32_t handle);
// Read or write size x count bytes; true when the system call succeeded.
bool ReadFromFile(void* buffer, uint32_t size, uint32_t count, int32_t handle);
bool WriteToFile(const void* buffer, uint32_t size, uint32_t count, int32_t handle);
// origin: 0 begin, 1 current, 2 end. The new position, or -1 when the move fails.
int32_t SeekFile(int32_t handle, int32_t offset, int origin);
// Reads size x count bytes and stores them unscrambled; false unless every byte was read.
bool ReadScrambled(void* buffer, uint32_t size, uint32_t count, int32_t handle);
// Scrambles size x count bytes of the buffer (which is left as it was) and writes them; false unless every
// byte was written.
bool WriteScrambled(const void* buffer, uint32_t size, uint32_t count, int32_t handle);
void UnscrambleCopy(void* destination, const void* source, uint32_t count);
