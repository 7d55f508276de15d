// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "base/frame.h"
#include "menu/screens.h"
#include "platform/system.h"

// SEAM(shop): no shop panel is ever open; the confirm panel answers yes at once, so that the title and quit
// buttons and the overwrite of a saved game go on as the player asked.
#include "menu/shop.h"
#include "ui/window.h"
void ShopHandler(int32_t id, int32_t, int32_t, int32_t) { plat::Trace("seam ShopHandler %d", id); }
bool ShopPanelOpen() { return false; }
void ShowConfirmPanel(const char*, const char*, int32_t yesId, int32_t) {
  plat::Trace("seam ShowConfirmPanel %d", yesId);
  if (yesId >= 0) WindowCallback(yesId, 2, 0, 0);
}

