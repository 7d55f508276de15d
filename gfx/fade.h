// Colour-table screen effects: fades to black and to white of surfaces and of the back buffer.
#pragma once

#include "gfx/display.h"

// Fills the fade-to-black tables for the display's pixel layout.
void BuildFadeTables();
// Fills the fade-to-white tables.
void BuildWhiteTables();
// Writes the faded rectangle of source (null: the whole surface) into destination; level 0..31 (clamped).
void SurfaceFadeToBlack(Surface source, Surface destination, const SurfaceRect* rect, int level);
// Fade the whole back buffer to black, or columns 8..631 of it to white, in place.
void FadeToBlack(int level);
void FadeToWhite(int level);
