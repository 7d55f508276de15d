// Message boxes in front of the player: two that inform, two that end the program.
#pragma once
#include <cstdint>

int ShowInfoBox(const char* caption, const char* text);
int ShowErrorBox(const char* text);
[[noreturn]] void FatalError(const char* text);
[[noreturn]] void FatalDisplayError(int32_t code, const char* step);
// The fatal error of a file the game cannot use: "Broken File : NAME", and " (WHY)" after it when why is not
// null. Every reader that refuses a file it has loaded ends the game with it.
[[noreturn]] void FatalBrokenFile(const char* name, const char* why);
// The name of a display, sound or COM result code ("UNKNOWN ERROR" for any other).
const char* ResultCodeName(int32_t code);
