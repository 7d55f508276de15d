// Text drawing and the glyph cache.
#pragma once

#include <cstdint>

void InitTextSystem();
// Draws the CP932 string at pixel (x, y) of a 640-pitch 16-bit buffer in the current text colour; returns the
// string's terminating NUL.
const char* DrawStringTo(int x, int y, const char* text, uint16_t* buffer);
// The colour text is drawn in, in the display's pixel format.
extern uint16_t CurrentTextColour;
