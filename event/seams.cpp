// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "event/flags.h"
#include "platform/system.h"

// SEAM(scene commands): the event movies are not built yet; the movie number is left in FlagBankC[255], as a
// run without movies leaves it.
void PlayEventMovie() { plat::Trace("seam PlayEventMovie %d", FlagBankC[255]); }

// SEAM(scene commands): until the scene family is built, MAPIN takes its end state in its first frame: the player
// on its tile, the camera on the player within the map's bounds, no fade, the player in control.
#include "event/commands.h"
#include "field/loop.h"
#include "field/player.h"
#include "gfx/cursor.h"
#include "gfx/fieldmap.h"
void RunMapIn(int32_t slot) {
  plat::Trace("seam RunMapIn");
  const EventCommand& c = SlotCommand(slot);
  if (Player) {
    Player->tileX = CommandParam(c, 3);
    Player->tileY = CommandParam(c, 4);
    Player->pixelX = Player->tileX * 48 + 24;
    Player->pixelY = Player->tileY * 32 + 16;
    int32_t x = Player->pixelX - 312, y = Player->pixelY - 272;
    if (x < FieldMap.cameraLeft) x = FieldMap.cameraLeft;
    if (y < FieldMap.cameraTop) y = FieldMap.cameraTop;
    if (x > FieldMap.cameraRight - 624) x = FieldMap.cameraRight - 624;
    if (y > FieldMap.cameraBottom - 480) y = FieldMap.cameraBottom - 480;
    FieldGround.scrollX = x;
    FieldGround.scrollY = y;
  }
  FieldFade.kind = 0;
  FieldControlMode = 1;
  PlayerActive = 1;
  ShowMouseCursor();
  FreeCommandSlot(slot);
}
