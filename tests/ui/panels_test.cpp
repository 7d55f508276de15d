#include "ui/panels.h"

#include <gtest/gtest.h>

#include <vector>

#include "field/loop.h"
#include "gfx/draw.h"
#include "menu/camppanels.h"
#include "tests/support/scoped_swap.h"
#include "tests/ui/widget_fixture.h"
#include "ui/slots.h"

namespace {

using vyktest::Report;
using vyktest::Reports;

// Panels of a 200 x 120 picture with offsets (-4, -2): the left half colour 7, the right half transparent.
class PanelTest : public vyktest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    writers::SpriteImage half = vyktest::Box(200, 120, 7, -4, -2);
    half.covered.assign(200 * 120, 0);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 100; ++x) half.covered[y * 200 + x] = 1;
    bank = Bank({half});
  }
  int bank = -1;
};

TEST_F(PanelTest, ItZoomsOpenAndClosedInSixFrames) {
  auto* p = new ZoomPanel(WindowRoot, 100, 50, 60, bank, 0);
  EXPECT_EQ(p->state, WindowState::Hidden);
  EXPECT_EQ(p->left, 46);
  EXPECT_EQ(p->top, 58);
  EXPECT_EQ(p->right, 246);
  EXPECT_EQ(p->bottom, 178);
  // The picture: the sprite decoded into a zeroed buffer.
  ASSERT_NE(p->picture, nullptr);
  EXPECT_EQ(p->picture[0], Colour(7));
  EXPECT_EQ(p->picture[150], 0);

  p->Open();
  std::vector<float> scales;
  for (int i = 0; i < 7; ++i) {
    scales.push_back(p->Scale());
    UpdateWindows();
  }
  const float s = 1.0f / 6.0f;
  EXPECT_EQ(scales, (std::vector<float>{0.0f, s, 2 * s, 3 * s, 4 * s, 5 * s, 1.0f}));
  EXPECT_EQ(p->state, WindowState::Shown);
  p->Close();
  UpdateWindows();
  UpdateWindows();
  EXPECT_EQ(p->state, WindowState::Closing);
  EXPECT_EQ(p->Scale(), 4 * s);
  // Open while closing: opening again, the zoom grows on from the frame reached.
  p->Open();
  EXPECT_EQ(p->state, WindowState::Opening);
  EXPECT_EQ(p->Scale(), 2 * s);
  for (int i = 0; i < 4; ++i) UpdateWindows();
  EXPECT_EQ(p->state, WindowState::Shown);
  p->Close();
  for (int i = 0; i < 6; ++i) UpdateWindows();
  EXPECT_EQ(p->state, WindowState::Hidden);
}

TEST_F(PanelTest, ItDrawsItsPictureAtItsPositionScaled) {
  auto* p = new ZoomPanel(WindowRoot, 100, 50, 60, bank, 0);
  p->state = WindowState::Shown;
  std::vector<uint16_t> px = Drawn(0x1234);
  EXPECT_EQ(px[60 * 640 + 58], Colour(7));     // at the bare (x, y): the offsets move only the hit area
  EXPECT_EQ(px[60 * 640 + 58 + 150], 0);       // a transparent pixel is black
  EXPECT_EQ(px[60 * 640 + 58 + 200], 0x1234);  // past the picture
  EXPECT_EQ(px[(60 + 120) * 640 + 58], 0x1234);
  p->state = WindowState::Opening;
  p->frame = 3;  // half size
  px = Drawn(0x1234);
  EXPECT_EQ(px[60 * 640 + 58 + 100], 0x1234);
  EXPECT_EQ(px[60 * 640 + 58 + 60], 0);
  EXPECT_EQ(px[(60 + 59) * 640 + 58], Colour(7));
  EXPECT_EQ(px[(60 + 60) * 640 + 58], 0x1234);
  p->frame = 0;  // opened after its own update this frame: nothing
  px = Drawn(0x1234);
  EXPECT_EQ(px[60 * 640 + 58], 0x1234);
}

// Every frame draws what the scaled draw of the picture gives at its scale, reduced or not; a picture written
// into is drawn anew, at full size and at the same reduced scale as before.
TEST_F(PanelTest, ItsDrawIsTheScaledDrawOfItsPictureAsThePictureChanges) {
  auto* p = new ZoomPanel(WindowRoot, 100, 50, 60, bank, 0);
  auto scaledDraw = [&]() {
    std::vector<uint16_t> want(640 * 480, 0x1234);
    vyktest::ScopedSwap pixels(BackBufferPixels, want.data());
    DrawScaledPicture(p->x, p->y, p->pictureWidth, p->pictureHeight, p->picture, p->Scale());
    return want;
  };
  struct {
    WindowState state;
    int frame;
  } steps[] = {{WindowState::Opening, 2}, {WindowState::Opening, 2}, {WindowState::Opening, 5},
               {WindowState::Shown, 0},   {WindowState::Closing, 1}, {WindowState::Opening, 2}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << "round " << round << " frame " << step.frame);
      p->state = step.state;
      p->frame = step.frame;
      EXPECT_TRUE(Drawn(0x1234) == scaledDraw());
    }
    // Drawn over with a pattern (the left half and a stripe of the right).
    for (int i = 0; i < p->pictureWidth * p->pictureHeight; ++i) {
      if (i % 7 == 0) p->picture[i] = static_cast<uint16_t>(i);
    }
  }
}

TEST_F(PanelTest, SetPositionKeepsThePictureInsideTheArea) {
  auto* p = new ZoomPanel(WindowRoot, 100, 0, 0, bank, 0);
  struct {
    int x, y, wantX, wantY;
  } cases[] = {{500, 300, 419 + 4, 300}, {2, 1, 4, 2}, {-50, 400, 4, 475 - 120 + 2}, {100, 100, 100, 100}};
  for (auto c : cases) {
    p->MoveTo(c.x, c.y);
    EXPECT_EQ(p->x, c.wantX) << c.x;
    EXPECT_EQ(p->y, c.wantY) << c.y;
    EXPECT_EQ(p->left, c.wantX - 4);
    EXPECT_EQ(p->localX, c.wantX);
  }
}

TEST_F(PanelTest, ARightClickReportsAndCloses) {
  auto* p = new SavePanel(WindowRoot, 2000, 50, 60, bank, 0);
  p->state = WindowState::Shown;
  FieldScene.paused = 1;
  vyktest::ResetInputAt(100, 100);
  Frame({100, 100});
  Frame({100, 100, false, true});
  Frame({100, 100});
  EXPECT_EQ(Reports, (std::vector<Report>{{2000, kWindowClose, 0, 0}}));
  EXPECT_EQ(p->state, WindowState::Closing);
  EXPECT_EQ(FieldScene.paused, 0);
  // The camp menu's panel: the field leaves out the rows behind it only while it is fully open.
  auto* camp = new CampMenuPanel(WindowRoot, 100, 50, 60, bank, 0);
  camp->state = WindowState::Shown;
  Drawn();
  EXPECT_EQ(FieldScene.mapDrawMode, 2);
  camp->Close();
  Drawn();
  EXPECT_EQ(FieldScene.mapDrawMode, 0);
}

TEST_F(PanelTest, ATransientPanelClosesOnAReportAndGoesOnTheNextUpdate) {
  auto* p = new TransientPanel(WindowRoot, 300, 50, 60, bank, 0);
  auto* child = new vyktest::RecordingWindow(p, "child", 0, 0, 10, 10);
  p->Open();
  for (int i = 0; i < 6; ++i) UpdateWindows();
  ASSERT_EQ(p->state, WindowState::Shown);
  EXPECT_EQ(p->HitTest(), 1);  // it takes the whole screen
  p->Notify(child, -1, 2, 0);
  EXPECT_EQ(p->state, WindowState::Closing);
  UpdateWindows();
  EXPECT_EQ(WindowRoot->FindChild(300), nullptr);
  EXPECT_EQ(SpriteSlotHolders(bank), 0);
  EXPECT_EQ(SpriteSlot.taken[bank], 0);  // its slot went with it
}

// A picker: the group 600 with three panels 610..612 sharing one slot.
class PickerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    UseEffectTimer = 0;
    PickerCloseRequest = 0;
    group = new PickerGroup(WindowRoot, 600);
    for (int i = 0; i < 3; ++i) {
      panels[i] = new PickerPanel(group, 610 + i, 20 + 120 * i, 100, bank, 0, 7);
      panels[i]->Open();
    }
    for (int i = 0; i < 6; ++i) UpdateWindows();
  }
  PickerGroup* group = nullptr;
  PickerPanel* panels[3] = {};
};

TEST_F(PickerTest, ARightClickWaitsForTheUseEffectThenEndsThePicker) {
  ASSERT_EQ(panels[0]->state, WindowState::Shown);
  EXPECT_EQ(SpriteSlotHolders(bank), 3);
  UseEffectTimer = 3;  // counted down in each frame's update, after the mouse
  vyktest::ResetInputAt(40, 120);
  Frame({40, 120});
  Frame({40, 120, false, true});
  Frame({40, 120});  // the right click, refused while the effect runs
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(UseEffectTimer, 0);  // the group counted it down
  Frame({40, 120, false, true});
  Frame({40, 120});
  EXPECT_EQ(Reports, (std::vector<Report>{{600, kPickerEnded, 0, 0}}));
  for (PickerPanel* p : panels) EXPECT_EQ(p->state, WindowState::Closing);
  // The release frame's update was the first of their closing; at the sixth they and then the group
  // destroy themselves.
  for (int i = 0; i < 4; ++i) UpdateWindows();
  EXPECT_EQ(group->childCount, 3);
  UpdateWindows();
  EXPECT_EQ(WindowRoot->FindChild(600), nullptr);
  // The shared slot was freed once, by the last panel.
  EXPECT_EQ(SpriteSlotHolders(bank), 0);
  EXPECT_EQ(SpriteSlot.taken[bank], 0);
}

TEST_F(PickerTest, ClicksAndTheEndOfAUseEffectReport) {
  vyktest::ResetInputAt(250, 120);  // panel 611 alone
  Frame({250, 120});
  Frame({250, 120, true});
  Frame({250, 120});
  EXPECT_EQ(Reports, (std::vector<Report>{{611, kWindowClick, 7, 0}}));
  Reports.clear();
  panels[2]->Notify(nullptr, -1, 0, 0);  // its use-effect animation ended
  EXPECT_EQ(Reports, (std::vector<Report>{{612, kWindowClick, 7, 1}}));
  // A right click on the group (off every panel) ends the picker too.
  Reports.clear();
  Frame({600, 400});
  Frame({600, 400, false, true});
  Frame({600, 400});
  EXPECT_EQ(Reports, (std::vector<Report>{{600, kPickerEnded, 0, 0}}));
}

TEST_F(PickerTest, TheCloseRequestEndsThePickerAndAMagicPickerReports700) {
  PickerCloseRequest = 1;
  UpdateWindows();
  EXPECT_EQ(Reports, (std::vector<Report>{{600, kPickerEnded, 0, 0}}));
  EXPECT_EQ(PickerCloseRequest, 0);
  // The panels updated before the group closed them: six more updates.
  for (int i = 0; i < 5; ++i) UpdateWindows();
  EXPECT_NE(WindowRoot->FindChild(600), nullptr);
  UpdateWindows();
  EXPECT_EQ(WindowRoot->FindChild(600), nullptr);

  Reports.clear();
  auto* magic = new PickerGroup(WindowRoot, 700);
  auto* p = new PickerPanel(magic, 711, 20, 100, bank, 0, 3);
  p->state = WindowState::Shown;
  p->OnRightClick();
  EXPECT_EQ(Reports, (std::vector<Report>{{700, kPickerEnded, 0, 0}}));
}

}  // namespace
