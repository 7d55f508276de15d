// The field menu handler's switches that the field reads.
#pragma once
#include <cstdint>

// 1 while the world map window is open: field objects then take no mouse.
extern uint8_t WorldMapShown;
