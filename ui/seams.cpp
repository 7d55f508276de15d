// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "platform/system.h"
#include "ui/panels.h"

// SEAM(panels): a panel that opens and closes at once and draws nothing.
ZoomPanel::ZoomPanel(Window* parent, int32_t id_, int32_t x_, int32_t y_, int32_t bank_, int32_t index_)
    : Window(parent, id_, x_, y_, WindowState::Hidden), bank(bank_), index(index_) {
  plat::Trace("seam ZoomPanel");
}
void ZoomPanel::Update() {
  if (state == WindowState::Opening) state = WindowState::Shown;
  if (state == WindowState::Closing) state = WindowState::Hidden;
}
