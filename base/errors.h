// Message boxes in front of the player: two that inform, two that end the program.
#pragma once
#include <cstdint>

int ShowInfoBox(const char* caption, const char* text);
int ShowErrorBox(const char* text);
[[noreturn]] void FatalError(const char* text);
[[noreturn]] void FatalDisplayError(int32_t code, const char* step);
// The name of a display, sound or COM result code ("UNKNOWN ERROR" for any other).
const char* ResultCodeName(int32_t code);
