// The info line: a small box of live information over the field and battles, holding up to two entries
// (date, clock, money, play time or map completion) at one of five placements.
#pragma once
#include <cstdint>

#include "platform/system.h"

// InfoLineShown (1 while the box is shown) belongs to the keyboard tick that toggles it (gfx/input.h).
// The two entries' modes ("_EtcMode1", "_EtcMode2") and the placement 0..4 ("_EtcPos").
extern uint32_t InfoLineModes[2];
extern uint32_t InfoLinePlacement;

enum InfoLineMode : uint32_t {
  kInfoNone = 0,
  kInfoDate = 1,
  kInfoClock = 2,
  kInfoMoney = 3,
  kInfoPlayTime = 4,
  kInfoCompletion = 5,
};

// A placement: the box, and how far the second entry stands from the first.
struct InfoLinePlace {
  int x, y, width, height, stepX, stepY;
};
inline constexpr int kInfoLinePlacements = 5;
extern const InfoLinePlace kInfoLinePlaces[kInfoLinePlacements];

// Where the local time comes from (the platform's by default; tests put a fixed one here).
extern plat::LocalTime (*InfoLineClock)();

// The entry's text for the mode (empty for none or an unknown mode) and how far right of the entry's place it
// is drawn.
void InfoLineText(uint32_t mode, const plat::LocalTime& now, char* out, int size);
int InfoLineTextOffset(uint32_t mode);

// Draws the box into the back buffer when it is shown. It locks the frame itself and unlocks it again, unless
// it found the frame already locked (the field's draw), which it leaves locked.
void InfoLine();
