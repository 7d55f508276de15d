// The camp menu's save and load windows, and the slot rows they share with the title's load screen.
#include <cstdint>

#include "data/saveslot.h"
#include "gfx/sprite.h"
#include "menu/camppanels.h"
#include "menu/savegame.h"
#include "platform/system.h"
#include "ui/buttons.h"
#include "ui/panels.h"
#include "ui/window.h"

namespace {

// All sixteen bits set is white in both 5-5-5 and 5-6-5 pixels.
constexpr uint16_t kWhite = 0xFFFF;
constexpr int32_t kRowButtonX = 9;
constexpr int32_t kEmptyLabelX = 146;
constexpr const char* kEmptyCaption = "Empty";
// The panel's sprites: 0 the panel, 1 a row under the mouse, 2 a pressed row.
constexpr int32_t kRowHover = 1, kRowPressed = 2;

enum class SlotScreen { kSave, kLoad };

// Builds the chosen panel under the window root, row by row, then opens it; without a root it does
// nothing.
void OpenSlotScreen(SlotScreen which) {
  if (!WindowRoot) return;
  bool load = which == SlotScreen::kLoad;
  int32_t id = load ? kLoadPanelId : kSavePanelId;
  // A panel left from an earlier opening goes first, so that the id finds the new one, whose rows
  // are read afresh.
  if (Window* earlier = WindowRoot->FindChild(id)) earlier->Destroy(1);
  int bank = load ? LoadSpriteLibrary("ldpn._sp", "ldpn._pa") : LoadSpriteLibrary("svpn._sp", "svpn._pa");
  ZoomPanel* panel =
      load ? static_cast<ZoomPanel*>(new LoadPanel(WindowRoot, id, kSlotPanelX, kSlotPanelY, bank, 0))
           : static_cast<ZoomPanel*>(new SavePanel(WindowRoot, id, kSlotPanelX, kSlotPanelY, bank, 0));
  // Loading runs one slot further, to the backup slot, which the save window doesn't offer.
  int last = load ? kSaveSlotCount : kPlayerSlots;
  for (int slot = 1; slot <= last; ++slot) BuildSlotRow(panel, slot, SlotRowY(slot), load);
  if (Window* system = WindowRoot->FindChild(kSystemWindowId)) system->Close();
  panel->Open();
  WindowRoot->BringToFront(panel);
  plat::Trace("%s-window open", load ? "load" : "save");
}

}  // namespace

void BuildSlotRow(ZoomPanel* panel, int slot, int y, bool loadScreen) {
  if (!panel) return;
  int32_t bank = panel->bank;
  // Slot 3 on the load panel gets id 3003, from which LoadSaveSlot subtracts kLoadPanelId to get 3
  // back.
  int32_t id = panel->id + slot;
  SaveSlotRow row;
  ReadSlotRow(slot, &row);
  if (!row.present) {
    if (loadScreen) {
      new TextLabel(panel, -1, kEmptyCaption, kEmptyLabelX, y + 1, kWhite, 2);
    } else {
      new CaptionButton(panel, id, kRowButtonX, y, kEmptyCaption, kWhite, bank, kNoSprite, kRowHover, kRowPressed);
    }
    return;
  }
  // The button has no caption of its own: the labels below are its children, and their positions,
  // the same for every row, count from the button and not from the panel.
  CaptionButton* button =
      new CaptionButton(panel, id, kRowButtonX, y, nullptr, kWhite, bank, kNoSprite, kRowHover, kRowPressed);
  if (slot == kBackupSlot) {
    new TextLabel(button, -1, row.number, 1, 4, kWhite, 2);
  } else {
    new TextLabel(button, -1, row.number, 1, 4, 0, 0);
  }
  new TextLabel(button, -1, row.name, 24, 3, kWhite, 2);
  new TextLabel(button, -1, row.level, 104, 2, 0, 0);
  new TextLabel(button, -1, row.playTime, 135, 2, 0, 0);
  new TextLabel(button, -1, row.date, 196, 2, 0, 0);
  new TextLabel(button, -1, row.clock, 290, 2, 0, 0);
  new TextLabel(button, -1, row.halfDay, 333, 2, kWhite, 2);
}

void OpenSaveScreen() { OpenSlotScreen(SlotScreen::kSave); }

void OpenSaveScreenModal() {
  OpenSaveScreen();
  // Looked up again because OpenSaveScreen returns nothing, and without a window root it has built
  // no panel.
  Window* panel = WindowRoot ? WindowRoot->FindChild(kSavePanelId) : nullptr;
  if (!panel) return;
  // The cast holds because OpenSlotScreen puts only a ZoomPanel under this id. This must follow
  // Open, whose zoom it cuts short.
  static_cast<ZoomPanel*>(panel)->frame = 0;
  panel->state = WindowState::Shown;
}

void OpenLoadScreen() { OpenSlotScreen(SlotScreen::kLoad); }

bool LoadWindowHidden() {
  Window* load = WindowRoot ? WindowRoot->FindChild(kLoadPanelId) : nullptr;
  // The null test comes first, so a missing panel counts as hidden and its state is never read.
  return !load || load->state == WindowState::Hidden;
}
