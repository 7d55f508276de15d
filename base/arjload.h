// Tile-set files loaded from the disc (the reader of their ARJ layout is base/arj.h).
#pragma once
#include <cstdint>

// Opens the file ("rb"; the retry screen while it cannot be opened), returns the first member in a buffer
// from MemAlloc and its size through length. A file that is not a sound ARJ archive is a fatal error naming
// it.
uint8_t* ArjLoad(const char* name, uint32_t* length);
