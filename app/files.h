// Files named relative to the program folder, raw files, scrambled I/O and the retry screen.
#pragma once

// True when the file can be opened for reading.
bool FileExists(const char* path);
