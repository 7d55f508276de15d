// The game's random generator: the classic C runtime's, values 0 to 32,767.
//
// The rule: state = state x 214013 + 2531011, and the value is (state >> 16) & 0x7FFF.
#pragma once
#include <cstdint>

void GameSrand(uint32_t seed);
int GameRand();

// Where a rule takes its random values from: the game's generator in play, a scripted sequence in tests.
struct RandSource {
  int (*draw)(void* context);
  void* context;
  int Next() const { return draw(context); }
};
// The game's generator as a source.
RandSource GameRandSource();
