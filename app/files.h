// Files named relative to the program folder, raw files, scrambled I/O and the retry screen.
#pragma once
#include <cstdint>

// True when the file can be opened for reading.
bool FileExists(const char* path);

// 1 while the retry screen is up.
extern uint8_t RetryScreenActive;
