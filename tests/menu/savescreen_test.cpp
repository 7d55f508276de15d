// The camp menu's save and load windows: which rows are buttons, where they lie, what their labels say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/memory.h"
#include "data/saveslot.h"
#include "gfx/sprite.h"
#include "menu/camppanels.h"
#include "menu/savegame.h"
#include "tests/support/headless_fixture.h"
#include "tools/writers/archive.h"
#include "tools/writers/save_slot.h"
#include "tools/writers/sprites.h"
#include "ui/buttons.h"
#include "ui/panels.h"
#include "ui/window.h"

namespace {

// Keeps the order of the sibling list, front window first. The tests index the result by slot - 1,
// so they also check that rows are linked in slot order.
std::vector<Window*> Children(Window* w) {
  std::vector<Window*> out;
  for (Window* c = w->firstChild; c; c = c->nextSibling) out.push_back(c);
  return out;
}

// The cast is unchecked: every child of the button must be a TextLabel with a non-null text.
std::vector<std::string> LabelTexts(Window* button) {
  std::vector<std::string> out;
  for (Window* c : Children(button)) out.push_back(static_cast<TextLabel*>(c)->text.get());
  return out;
}

class SaveScreenTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The expected date and time labels hold for UTC only; 1700000000 is 22:13 there, and another
    // zone could shift the hour or even the day. tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    AllocWorkBlock();
    ResetSpriteSlots();
    // The panel pictures: 0 the panel, 1 and 2 a row's hover and pressed looks (360 x 20).
    std::vector<writers::SpriteImage> sprites(3);
    sprites[0] = {300, 280, 0, 0, std::vector<uint16_t>(300 * 280, 1), {}};
    sprites[1] = sprites[2] = {360, 20, 0, 0, std::vector<uint16_t>(360 * 20, 2), {}};
    std::vector<uint8_t> sp = writers::WriteSpriteFile(sprites, 1);
    std::vector<uint8_t> pa = writers::WritePaletteFile({});
    // The save and the load panel get the same pictures under their own names, so either window
    // can be opened by a test.
    ASSERT_TRUE(writers::WriteArchive(folder_, 0,
                                      {{"svpn._sp", sp}, {"svpn._pa", pa}, {"ldpn._sp", sp}, {"ldpn._pa", pa}}));
    CreateWindowRoot(nullptr);
    // Stands open beside the panels so that a test can see it start closing when the save window
    // opens.
    system_ = new Window(WindowRoot, kSystemWindowId, 300, 100, WindowState::Shown);
    // Only these slots have files; the rest stay empty. The level is 10 plus the slot, so slot 1
    // shows 11 and slot 2 shows 12, and a row filled from the wrong file is noticed.
    for (int slot : {1, 2, kBackupSlot}) {
      writers::SaveSlotContent content = writers::MinimalSaveSlot("04", 0);
      content.leaderName = "Kana";
      content.level = 10 + static_cast<uint32_t>(slot);
      content.hours = 1;
      content.minutes = 2;
      content.modified = 1700000000;  // 2023/11/14 10:13 PM
      ASSERT_TRUE(writers::WriteSaveSlotFile(folder_, slot, content));
    }
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the windows go before the sprite slots, and the base fixture comes
    // last.
    DestroyWindowRoot();
    FreeAllSpriteSlots();
    unsetenv("TZ");
    tzset();
    HeadlessTest::TearDown();
  }
  Window* system_ = nullptr;
};

TEST_F(SaveScreenTest, TheSaveWindowOffersTheTenPlayerSlots) {
  OpenSaveScreen();
  Window* panel = WindowRoot->FindChild(kSavePanelId);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(WindowRoot->firstChild, panel) << "in front";
  EXPECT_EQ(panel->state, WindowState::Opening);
  EXPECT_EQ(system_->state, WindowState::Closing);
  EXPECT_EQ(panel->x, kSlotPanelX);
  EXPECT_EQ(panel->y, kSlotPanelY);
  std::vector<Window*> rows = Children(panel);
  // Must stop the test on a wrong count, since the loop below indexes ten rows.
  ASSERT_EQ(rows.size(), 10u) << "slot 11 is never offered";
  for (int slot = 1; slot <= 10; ++slot) {
    SCOPED_TRACE(slot);
    CaptionButton* row = static_cast<CaptionButton*>(rows[slot - 1]);
    EXPECT_EQ(row->id, kSavePanelId + slot);
    EXPECT_EQ(row->localX, 9);
    EXPECT_EQ(row->localY, SlotRowY(slot));
    EXPECT_EQ(row->right - row->left, 360);
    // A filled slot has no caption but seven labels: number, leader, level, play time, date, time
    // and half of the day. Numbers are padded to fixed widths, so level 11 becomes " 11" and 1
    // hour 2 minutes becomes "001:02".
    if (slot <= 2) {
      EXPECT_EQ(row->caption.get(), nullptr);
      EXPECT_EQ(LabelTexts(row),
                (std::vector<std::string>{slot == 1 ? " 1" : " 2", "Kana", slot == 1 ? " 11" : " 12", "001:02",
                                          "2023/11/14", "10:13", "PM"}));
    } else {
      EXPECT_STREQ(row->caption.get(), "Empty");
      EXPECT_TRUE(Children(row).empty());
    }
  }
  // Fixed distances, because the loop compares rows only with SlotRowY itself. From slot 2 to slot
  // 10 there are eight steps, (256 - 80) / 8 = 22 pixels each if evenly spaced.
  EXPECT_EQ(rows[1]->y, kSlotPanelY + 80);
  EXPECT_EQ(rows[9]->y, kSlotPanelY + 256);
  std::vector<Window*> labels = Children(rows[0]);
  EXPECT_EQ(labels[0]->localX, 1);
  EXPECT_EQ(labels[0]->localY, 4);
  EXPECT_EQ(static_cast<TextLabel*>(labels[0])->style, 0);
  EXPECT_EQ(static_cast<TextLabel*>(labels[1])->style, 2);
  EXPECT_EQ(labels[6]->localX, 333);

  // Opening it again replaces the earlier window; the modal form is shown at once.
  OpenSaveScreenModal();
  // Counted by hand, because FindChild returns a single window and could not reveal a second panel
  // with the same id.
  int panels = 0;
  for (Window* c : Children(WindowRoot)) panels += c->id == kSavePanelId;
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(WindowRoot->FindChild(kSavePanelId)->state, WindowState::Shown);
}

TEST_F(SaveScreenTest, TheLoadWindowListsTheBackupAndCannotChooseEmptySlots) {
  OpenLoadScreen();
  Window* panel = WindowRoot->FindChild(kLoadPanelId);
  ASSERT_NE(panel, nullptr);
  std::vector<Window*> rows = Children(panel);
  ASSERT_EQ(rows.size(), 11u);
  for (int slot = 1; slot <= 11; ++slot) {
    SCOPED_TRACE(slot);
    // Kept as a plain Window, since this list mixes buttons with bare labels; the cast to
    // TextLabel waits until the slot is known to be empty.
    Window* row = rows[slot - 1];
    bool present = slot <= 2 || slot == kBackupSlot;
    if (present) {
      EXPECT_EQ(row->id, kLoadPanelId + slot);
      EXPECT_EQ(row->localY, SlotRowY(slot));
    } else {
      EXPECT_EQ(row->id, -1) << "an empty slot is only a label";
      EXPECT_STREQ(static_cast<TextLabel*>(row)->text.get(), "Empty");
      EXPECT_EQ(row->localX, 146);
      EXPECT_EQ(row->localY, SlotRowY(slot) + 1);
    }
  }
  // The backup row carries a sign in place of the number 11, in style 2, where the save window's
  // first slot has its number in style 0.
  TextLabel* backupNumber = static_cast<TextLabel*>(rows[10]->firstChild);
  EXPECT_STREQ(backupNumber->text.get(), "避");
  EXPECT_EQ(backupNumber->style, 2);
  EXPECT_EQ(backupNumber->colour, 0xFFFF);
  // With an id of -1 the label for slot 3 cannot be reached by the id a button there would have.
  EXPECT_EQ(panel->FindChild(kLoadPanelId + 3), nullptr);
}

// A slot that is there but cannot be read (a dangling link) is a row to choose, showing nothing of a
// header; choosing it brings the damaged-slot notice (tests/data/saveslot_test.cpp).
TEST_F(SaveScreenTest, AnUnreadableSlotIsARowOfTheLoadWindow) {
  // The link's name is in the save folder but its target does not exist, so the slot is listed
  // while opening it fails.
  ASSERT_EQ(symlink((folder_ + "/gone.sav").c_str(), (folder_ + "/save/Vykran03.sav").c_str()), 0);
  OpenLoadScreen();
  Window* panel = WindowRoot->FindChild(kLoadPanelId);
  ASSERT_NE(panel, nullptr);
  Window* row = panel->FindChild(kLoadPanelId + 3);
  ASSERT_NE(row, nullptr) << "the slot is not left out";
  EXPECT_EQ(row->localY, SlotRowY(3));
  std::vector<std::string> labels = LabelTexts(row);
  // Four labels are enough for the checks below; the date and time labels are left open. With no
  // header read, the name is empty and the level and play time are zeros in their usual widths.
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(labels[0], " 3");
  EXPECT_EQ(labels[1], "");
  EXPECT_EQ(labels[2], "  0");
  EXPECT_EQ(labels[3], "000:00");
}

}  // namespace
