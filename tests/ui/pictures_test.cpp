#include "ui/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/objects.h"
#include "tests/ui/widget_fixture.h"
#include "tools/writers/archive.h"
#include "ui/panels.h"
#include "ui/slots.h"

namespace {

using vyktest::CallLog;
using vyktest::Report;
using vyktest::Reports;

// A parent that counts its children's reports.
class Counter : public Window {
 public:
  explicit Counter(Window* parent) : Window(parent, 50, 0, 0, WindowState::Shown) {}
  void Notify(Window*, int32_t senderId, int32_t code, int32_t value) override {
    if (senderId == -1 && code == 0 && value == 0) ++notifies;
  }
  int notifies = 0;
};

int Count(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (const std::string& l : log) n += l == entry;
  return n;
}

// Animations read from data archive 5: four 4 x 4 frames of colours 1..4.
class AnimationTest : public vyktest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    AllocWorkBlock();
  }
  static std::vector<uint8_t> ObjectBank() {
    std::vector<writers::SpriteImage> frames;
    for (uint16_t c = 1; c <= 4; ++c) frames.push_back(vyktest::Box(4, 4, c));
    return writers::WriteSpriteBank(vyktest::TestPalette(), frames);
  }
  void Write(std::vector<writers::ArchiveItem> items) {
    ASSERT_TRUE(writers::WriteArchive(folder_, kObjectArchive, items));
  }
};

TEST_F(AnimationTest, FourFramesAtPeriodThreeEndOnTheTwelfthUpdate) {
  Write({{"OITEM._OB", writers::WriteObjectSpriteFile(3, 0, {3, 2, 1, 0}, ObjectBank())},
         {"OBD.OBC", writers::WriteObjectSpriteFile(3, 0, {3, 2, 1, 0}, ObjectBank()), writers::Pack::kRaw}});
  for (const char* name : {"OITEM", "OBD"}) {
    SCOPED_TRACE(name);
    auto* parent = new Counter(WindowRoot);
    auto* a = new AnimationWindow(parent, 100, 50, name);
    EXPECT_EQ(a->frameCount, 4u);
    EXPECT_EQ(a->period, 3u);
    std::vector<uint32_t> shown;
    for (int update = 1; update <= 11; ++update) {
      UpdateWindows();
      shown.push_back(a->spriteIndex);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}));
    // It draws at the screen position (100, 50), without the 8.
    std::vector<uint16_t> px = Drawn();
    EXPECT_EQ(px[50 * 640 + 100], Colour(1));
    EXPECT_EQ(px[50 * 640 + 104], 0);
    EXPECT_EQ(parent->notifies, 0);
    UpdateWindows();
    EXPECT_EQ(parent->FindChild(-1), nullptr);
    EXPECT_EQ(parent->notifies, 1);
    UpdateWindows();
    EXPECT_EQ(parent->notifies, 1);
    parent->Destroy(1);
  }
  // Each animation freed its slot.
  for (int slot = 0; slot < kSpriteSlots; ++slot) EXPECT_EQ(SpriteSlot.taken[slot], 0) << slot;
}

// The use effect on a picker panel: when it ends, the panel reports the end with its value.
TEST_F(AnimationTest, AnEffectOnAPickerPanelReportsItsEnd) {
  Write({{"OITEM._OB", writers::WriteObjectSpriteFile(2, 12, {0, 1}, ObjectBank())}});
  auto* group = new PickerGroup(WindowRoot, kItemPickerGroup);
  auto* panel = new PickerPanel(group, 611, 120, 20, -1, 0, 9);
  panel->state = WindowState::Shown;
  auto* effect = new AnimationWindow(panel, 65, 30, "OITEM");
  panel->BringToFront(effect);
  EXPECT_EQ(effect->x, 185);
  for (int i = 0; i < 3; ++i) UpdateWindows();
  EXPECT_TRUE(Reports.empty());
  UpdateWindows();
  EXPECT_EQ(Reports, (std::vector<Report>{{611, kWindowClick, 9, 1}}));
  EXPECT_EQ(panel->childCount, 0);
  EXPECT_EQ(panel->state, WindowState::Shown);
}

TEST_F(AnimationTest, NoFramesOrAPeriodOfZeroCannotBreakIt) {
  Write({{"OEMPTY._OB", writers::WriteObjectSpriteFile(3, 0, {}, ObjectBank())},
         {"OFAST._OB", writers::WriteObjectSpriteFile(0, 0, {0, 1}, ObjectBank())},
         {"OPAST._OB", writers::WriteObjectSpriteFile(1, 0, {9, 0xFFFFFFFFu}, ObjectBank())}});
  auto* parent = new Counter(WindowRoot);
  new AnimationWindow(parent, 10, 10, "OEMPTY");
  EXPECT_EQ(Drawn(0x0841)[10 * 640 + 10], 0x0841);  // nothing to show
  UpdateWindows();                                  // no frames: it ends at the first update
  EXPECT_EQ(parent->childCount, 0);
  EXPECT_EQ(parent->notifies, 1);

  auto* fast = new AnimationWindow(parent, 10, 10, "OFAST");
  UpdateWindows();
  EXPECT_EQ(fast->spriteIndex, 1u);  // a period of 0 counts as 1
  UpdateWindows();
  EXPECT_EQ(parent->childCount, 0);

  // Frame numbers past the bank's sprites are not drawn.
  new AnimationWindow(parent, 10, 10, "OPAST");
  std::vector<uint16_t> px = Drawn(0x0841);
  EXPECT_EQ(px[10 * 640 + 10], 0x0841);
  UpdateWindows();
  px = Drawn(0x0841);
  EXPECT_EQ(px[10 * 640 + 10], 0x0841);
}

TEST_F(AnimationTest, TheDrawModeIsCheckedBeforeAnyBlitterIsChosen) {
  // Opaque for 0 and for every mode outside 1..18; 10..18 go to the translucency levels (level 8 opaque).
  const struct {
    int32_t mode;
    bool opaque;
  } cases[] = {{0, true}, {18, true}, {59, true}, {-1, true}, {1000000, true}, {0x7FFFFFFF, true}};
  for (const auto& c : cases) {
    Write({{"OMODE._OB", writers::WriteObjectSpriteFile(1, c.mode, {0}, ObjectBank())}});
    auto* a = new AnimationWindow(WindowRoot, 20, 20, "OMODE");
    std::vector<uint16_t> px = Drawn(0x0841);
    EXPECT_EQ(px[20 * 640 + 20], c.opaque ? Colour(1) : 0x0841) << c.mode;
    a->Destroy(1);
  }
  // A translucency level mixes the sprite with what lies behind it.
  Write({{"OMODE._OB", writers::WriteObjectSpriteFile(1, 12, {3}, ObjectBank())}});
  auto* a = new AnimationWindow(WindowRoot, 20, 20, "OMODE");
  const uint16_t px = Drawn(0x0841)[20 * 640 + 20];
  EXPECT_NE(px, Colour(4));
  EXPECT_NE(px, 0x0841);
  a->Destroy(1);
}

TEST_F(AnimationTest, ImagesDrawDirectColourSpritesWithoutAPalette) {
  writers::SpriteImage direct = vyktest::Box(2, 2, writers::StoredDirectPixel(31, 0, 0));
  std::vector<uint8_t> lib = writers::WriteSpriteFile({direct}, 2);
  int directSlot = AllocSpriteSlot();
  ReadSpriteLibrary(directSlot, lib.data(), static_cast<uint32_t>(lib.size()), "direct._sp", true);
  int bank = Bank({vyktest::Box(2, 2, 9)});
  auto* a = new ImageWindow(WindowRoot, 1, 30, 40, directSlot, 0);
  auto* b = new ImageWindow(WindowRoot, 2, 60, 40, bank, 0);
  new ImageWindow(WindowRoot, 3, 90, 40, bank, 5);  // past the slot's sprites: nothing
  std::vector<uint16_t> px = Drawn(0x0841);
  EXPECT_EQ(px[40 * 640 + 38], PixelFormat == 16 ? 0xF800 : 0x7C00);
  EXPECT_EQ(px[40 * 640 + 68], Colour(9));
  EXPECT_EQ(px[40 * 640 + 98], 0x0841);
  // Two pictures of one slot: it is freed when the last goes.
  b->SetImage(directSlot, 0);
  EXPECT_EQ(SpriteSlotHolders(bank), 1);
  EXPECT_EQ(SpriteSlotHolders(directSlot), 2);
  EXPECT_EQ(SpriteSlot.taken[bank], 1);  // given back to its owner, not freed
  a->Destroy(1);
  EXPECT_EQ(SpriteSlot.taken[directSlot], 1);
  b->Destroy(1);
  EXPECT_EQ(SpriteSlot.taken[directSlot], 0);
}

class GaugeTest : public vyktest::WidgetTest {};

struct GaugeCase {
  int32_t value, max;
  int32_t filled;  // columns filled
};

TEST_F(GaugeTest, GaugesFillToTheNearestPixelAndNeverPastTheirEnd) {
  // right - left = 101: 99 columns make the full gauge.
  const GaugeCase cases[] = {{0, 100, 0},   {50, 100, 50}, {100, 100, 99}, {150, 100, 99},
                             {-20, 100, 0}, {1, 100, 1},   {7, 0, 0},      {2147483647, 1, 99}};
  const uint16_t red = PixelFormat == 16 ? 0xC00A : 0x600A;
  for (const GaugeCase& c : cases) {
    auto* g = new BarGauge(WindowRoot, 5, 100, 200, 201, 210, c.max, c.value, 1);
    std::vector<uint16_t> px = Drawn(0x0841);
    int filled = 0;
    for (int x = 0; x < 640; ++x) filled += px[205 * 640 + x] == red;
    EXPECT_EQ(filled, c.filled) << c.value << " of " << c.max;
    if (c.filled > 0) {
      EXPECT_EQ(px[200 * 640 + 108], red);
      EXPECT_EQ(px[209 * 640 + 108], red);  // the bottom row: the inclusive bottom
      EXPECT_EQ(px[210 * 640 + 108], 0x0841);
      EXPECT_EQ(px[205 * 640 + 107], 0x0841);
    }
    g->Destroy(1);
  }
  // A gauge at the edge of the buffer is cut there.
  int32_t max = 10, value = 99;
  auto* w = new WatchBarGauge(WindowRoot, 6, 500, 470, 700, 490, &max, &value, 0);
  std::vector<uint16_t> px = Drawn(0x0841);
  EXPECT_EQ(px[479 * 640 + 639], red);
  max = 0;
  px = Drawn(0x0841);
  EXPECT_EQ(px[479 * 640 + 639], 0x0841);
  w->Destroy(1);
}

TEST_F(GaugeTest, APressSetsTheGauge) {
  auto* parent = new vyktest::RecordingWindow(WindowRoot, "status", 0, 0, 1, 1);
  auto* g = new BarGauge(parent, 5, 100, 200, 201, 210, 100, 0, 1);
  vyktest::ResetInputAt(150, 205);
  Frame({150, 205});
  Frame({150, 205, true});
  EXPECT_EQ(g->value, 50);
  Frame({198, 205});
  Frame({198, 205, true});
  EXPECT_EQ(g->value, 98 * 100 / 99);
  Frame({200, 205});  // the last column does not hit
  Frame({200, 205, true});
  EXPECT_EQ(Reports, (std::vector<Report>{{5, kWindowPress, 50, 0}, {5, kWindowPress, 98 * 100 / 99, 0}}));
  // A right click goes to the parent; a disabled gauge takes nothing.
  CallLog.clear();
  Frame({150, 205});
  Frame({150, 205, false, true});
  Frame({150, 205});
  EXPECT_EQ(Count(CallLog, "status.RightClick"), 1);
  g->enabled = 0;
  Frame({150, 205, true});
  EXPECT_EQ(Reports.size(), 2u);
  // Moved with its parent, it keeps its size.
  g->enabled = 1;
  parent->MoveTo(10, 20);
  EXPECT_EQ(g->left, 110);
  EXPECT_EQ(g->right, 210);
  EXPECT_EQ(g->bottom, 229);
}

}  // namespace
