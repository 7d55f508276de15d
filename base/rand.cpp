/*
 * Each draw steps one shared state, so the seed fixes the sequence: seed 1 gives 41 first.
 */
#include "base/rand.h"

namespace {
uint32_t g_state = 1;
}

void GameSrand(uint32_t seed) { g_state = seed; }

int GameRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

RandSource GameRandSource() {
  return {[](void*) { return GameRand(); }, nullptr};
}
