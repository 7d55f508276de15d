// The game's random generator: the classic C runtime's, values 0 to 32,767.
#pragma once
#include <cstdint>

void GameSrand(uint32_t seed);
int GameRand();
