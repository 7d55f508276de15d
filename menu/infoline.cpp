/*
 * Draws a darkened box with up to two lines of live text over the frame. InfoLine picks the box
 * from the placement table, formats each entry with InfoLineText and shifts it by
 * InfoLineTextOffset. Modes and placement are globals read anew at each draw, so a change shows in
 * the next frame.
 */
#include "menu/infoline.h"

#include <cstdio>

#include "data/roster.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menu/worldmap.h"

uint32_t InfoLineModes[2] = {0, 0};
uint32_t InfoLinePlacement = 0;
plat::LocalTime (*InfoLineClock)() = plat::LocalNow;

// lower right, right, upper left, left, centre.
const InfoLinePlace kInfoLinePlaces[kInfoLinePlacements] = {
    {446, 462, 186, 18, 104, 0}, {550, 224, 82, 32, 0, 16}, {8, 0, 184, 16, 104, 0},
    {8, 224, 80, 32, 0, 16},     {280, 224, 80, 32, 0, 16},
};

void InfoLineText(uint32_t mode, const plat::LocalTime& now, char* out, int size) {
  const PlayTimeClock& play = GameState.playTime;
  switch (mode) {
    case kInfoDate:
      std::snprintf(out, static_cast<size_t>(size), "%02d/%2d/%2d", now.year, now.month, now.day);
      return;
    case kInfoClock:
      std::snprintf(out, static_cast<size_t>(size), "%2d:%02d:%02d", now.hour, now.minute, now.second);
      return;
    case kInfoMoney:
      std::snprintf(out, static_cast<size_t>(size), "%8d", static_cast<int>(PartyMoney));
      return;
    case kInfoPlayTime:
      std::snprintf(out, static_cast<size_t>(size), "%3d:%02d:%02d", static_cast<int>(play.hours),
                    static_cast<int>(play.minutes), static_cast<int>(play.seconds));
      return;
    case kInfoCompletion:
      // Completion is kept in hundredths of a percent, so 4567 is shown as 045.67.
      std::snprintf(out, static_cast<size_t>(size), "%03d.%02d％", MapCompletionHundredths / 100,
                    MapCompletionHundredths % 100);
      return;
    default:
      if (size > 0) out[0] = 0;
      return;
  }
}

int InfoLineTextOffset(uint32_t mode) {
  switch (mode) {
    case kInfoClock:
    case kInfoMoney:
    case kInfoCompletion:
      return 16;
    case kInfoPlayTime:
      return 8;
    default:
      return 0;
  }
}

void InfoLine() {
  if (!InfoLineShown) return;
  // The field draws it inside its own locked frame, the battle after unlocking: a frame found locked stays so.
  const bool wasLocked = FrameLocked != 0;
  if (!LockFrame()) return;
  // A placement outside the table falls back to the first one instead of reading past its end.
  const InfoLinePlace& place = kInfoLinePlaces[InfoLinePlacement < kInfoLinePlacements ? InfoLinePlacement : 0];
  // Darkening and text colour both depend on the pixel layout, as the two 16-bit formats place
  // their colour bits differently.
  if (PixelFormat == 15) {
    DarkenRect555(place.x, place.y, place.width, place.height);
  } else {
    DarkenRect565(place.x, place.y, place.width, place.height);
  }
  SetTextColor(PixelFormat == 15 ? 0x77BD : 0xEF5D);
  const plat::LocalTime now = InfoLineClock();
  int x = place.x, y = place.y;
  for (uint32_t mode : InfoLineModes) {
    char text[48];
    InfoLineText(mode, now, text, sizeof text);
    if (text[0]) DrawOutlinedText(x + InfoLineTextOffset(mode), y, text);
    // The step is taken even for an empty entry, so the second keeps its place when the first is
    // off.
    x += place.stepX;
    y += place.stepY;
  }
  if (!wasLocked) UnlockFrame();
}
