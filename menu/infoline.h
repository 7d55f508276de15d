// The info line: a small box of live information over the field and battles.
#pragma once
#include <cstdint>

#include "gfx/input.h"

// InfoLineShown (1 while the box is shown) belongs to the keyboard tick that toggles it (gfx/input.h).
// The two entries' modes ("_EtcMode1", "_EtcMode2") and the placement 0..4 ("_EtcPos").
extern uint32_t InfoLineModes[2];
extern uint32_t InfoLinePlacement;

// Draws the box into the back buffer when it is shown (it locks the frame itself and leaves it unlocked).
void InfoLine();
