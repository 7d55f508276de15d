// The display: 640 x 480 in 16-bit colour, the back buffer and its presentation.
#pragma once
#include <cstdint>

void DisplayInit(int width, int height, int bits);
void DisplayShutdown();
// Surface state for minimising and restoring.
bool DisplayHasPrimary();
bool PrimarySurfaceLost();
bool RestorePrimarySurface();
bool BackBufferLost();
bool RestoreBackBuffer();
