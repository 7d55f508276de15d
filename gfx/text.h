// Text drawing and the glyph cache.
#pragma once
#include <cstdint>

void InitTextSystem();
// The colour text is drawn in, in the display's pixel format.
extern uint16_t CurrentTextColour;
