#include "ui/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/text.h"
#include "tests/ui/widget_fixture.h"

namespace {

using vyktest::InputFrame;
using vyktest::Report;
using vyktest::Reports;

// What the row formatter was asked to draw.
struct FormattedRow {
  int32_t x, y, limit;
  std::string text;
  uint16_t colour;
};
std::vector<FormattedRow> Formatted;
void RecordRow(int32_t x, int32_t y, int32_t limit, const char* text) {
  Formatted.push_back({x, y, limit, text ? text : "", CurrentTextColour});
}

const char* const kTexts[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};

// An item list at (100, 100), 8 rows of 200 pixels, with a slider at local (200, 0): up button 300..315 x
// 100..115, thumb from y 116 (16 x 20) over a track of 262, down button 300..315 x 398..413.
class ListTest : public vyktest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    Formatted.clear();
    bank = Bank({vyktest::Box(16, 16, 1), vyktest::Box(16, 20, 2), vyktest::Box(16, 16, 3),
                 vyktest::Box(200, 16, 4), vyktest::Box(16, 16, 5)});
    list = new ItemList(WindowRoot, 401, 100, 100, 8, 200, bank, bank, 3, RecordRow);
    list->AttachSlider(9, 200, 0, 1, 262, 0, bank, 0, 1, 2);
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list->AddRow(1000 + i, i % 2 ? 4 : -1, kTexts[i % 10], 0);
  }
  // Press and release at (x, y) without moving.
  void Click(int x, int y) {
    Frame({x, y});
    Frame({x, y, true});
    Frame({x, y});
  }
  int bank = -1;
  ItemList* list = nullptr;
};

struct ScrollCase {
  int rows;
  std::vector<int> codes;  // as the slider sends them
  int first, last;
  bool sliderShown;
};

TEST_F(ListTest, ScrollingByTheSlidersCodes) {
  const ScrollCase cases[] = {
      {10, {1}, 2, 9, true},     // page down from the top
      {10, {1, 5}, 2, 9, true},  // one step more does nothing
      {10, {1, 0}, 0, 7, true},  // page up
      {10, {5}, 1, 8, true},
      {10, {5, 5, 5}, 2, 9, true},
      {10, {4}, 0, 7, true},
      {10, {3}, 2, 9, true},  // the horizontal forms alike
      {10, {7, 6}, 0, 7, true},
      {10, {99}, 0, 7, true},  // another code only syncs the slider
      {30, {1, 1, 1, 1, 1, 1}, 22, 29, true},
      {30, {1, 1, 0}, 5, 12, true},
      {8, {1}, 0, 7, false},  // all rows fit: hidden, codes ignored
      {3, {5, 1}, 0, 7, false},
  };
  for (const ScrollCase& c : cases) {
    list->Clear();
    Fill(c.rows);
    for (int code : c.codes) list->Notify(list->slider, 9, code, 0);
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.codes.size() << " codes");
    EXPECT_EQ(list->firstRow, c.first);
    EXPECT_EQ(list->lastRow, c.last);
    EXPECT_EQ(list->slider->state == WindowState::Shown, c.sliderShown);
    if (c.sliderShown) {
      EXPECT_EQ(list->slider->range, c.rows - 8);
      EXPECT_EQ(list->slider->value, c.first);
      EXPECT_EQ(list->slider->thumb->position, 262 * c.first / (c.rows - 8));
    }
  }
}

TEST_F(ListTest, PressesOnTheTrackPageAndTheButtonsStep) {
  Fill(30);
  Click(308, 300);  // below the thumb
  EXPECT_EQ(list->firstRow, 5);
  int thumbTop = list->slider->thumb->top;
  EXPECT_EQ(thumbTop, 116 + 262 * 5 / 22);
  Click(308, 110);  // the up button
  EXPECT_EQ(list->firstRow, 4);
  Click(308, 405);  // the down button
  EXPECT_EQ(list->firstRow, 5);
  Click(308, thumbTop - 1);  // the track above the thumb
  EXPECT_EQ(list->firstRow, 0);
}

// The arrows' hit boxes are their sprites' size at their positions, whatever offsets the sprites carry, and
// the track lies between them: a list at (300, 20) whose arrow sprites (16 x 16) are drawn 6 right and 5
// down of their positions has its up arrow at 500..515 x 20..35, the thumb's track from y 36 and the down
// arrow at 500..515 x 318..333.
TEST_F(ListTest, TheArrowsHitBoxesAreTheirSpritesSize) {
  int arrows = Bank({vyktest::Box(16, 16, 1, 6, 5), vyktest::Box(16, 20, 2), vyktest::Box(16, 16, 3, 6, 5),
                     vyktest::Box(200, 16, 4), vyktest::Box(16, 16, 5)});
  ItemList* offsetList = new ItemList(WindowRoot, 402, 300, 20, 8, 200, arrows, arrows, 3, RecordRow);
  offsetList->AttachSlider(9, 200, 0, 1, 262, 0, arrows, 0, 1, 2);
  Slider* slider = offsetList->slider;
  EXPECT_EQ(slider->thumb->trackStart, 36);
  EXPECT_EQ(slider->downButton->top, 36 + 20 + 262);
  EXPECT_EQ(slider->right, 516);
  EXPECT_EQ(slider->bottom, 334);
  struct Case {
    const char* what;
    int x, y;
    int first;  // the top row after the click, from row 10 of 30 (the thumb over y 155..174)
  } cases[] = {
      {"up arrow, first pixel", 500, 20, 9},     {"up arrow, last pixel", 515, 35, 9},
      {"right of the up arrow", 516, 28, 10},    {"below the up arrow: the track", 508, 36, 5},
      {"down arrow, first pixel", 500, 318, 11}, {"down arrow, last pixel", 515, 333, 11},
      {"below the down arrow", 508, 334, 10},    {"above the down arrow: the track", 508, 317, 15},
  };
  for (const Case& c : cases) {
    offsetList->Clear();
    for (int i = 0; i < 30; ++i) offsetList->AddRow(i, -1, kTexts[i % 10], 0);
    offsetList->ScrollBy(10);
    slider->SetValue(offsetList->firstRow);
    ASSERT_EQ(slider->thumb->top, 36 + 262 * 10 / 22);
    Click(c.x, c.y);
    EXPECT_EQ(offsetList->firstRow, c.first) << c.what;
  }
}

TEST_F(ListTest, DraggingTheThumbToTheEndShowsTheLastRows) {
  Fill(10);  // range 2
  vyktest::ResetInputAt(308, 120);
  Frame({308, 120});
  Frame({308, 120, true});  // grabbed 4 pixels below its top
  Frame({310, 300, true});
  Frame({310, 470, true});  // past the end of the track
  EXPECT_EQ(list->slider->thumb->position, 262);
  EXPECT_EQ(list->slider->value, 2);
  EXPECT_EQ(list->firstRow, 2);
  EXPECT_EQ(list->lastRow, 9);
  // Far to the side the thumb goes back to where the drag began; near it, it follows.
  Frame({340, 200, true});
  EXPECT_EQ(list->slider->thumb->position, 0);
  EXPECT_EQ(list->firstRow, 0);
  Frame({320, 250, true});  // within 10 pixels of the thumb's right side
  EXPECT_EQ(list->slider->thumb->position, 250 - 4 - 116);
  EXPECT_EQ(list->slider->value, 2 * 130 / 262);
  Frame({320, 250});
  EXPECT_EQ(list->firstRow, 0);
}

TEST_F(ListTest, PressesReportTheRowAndSecondClicksTheirValue) {
  Fill(4);
  list->rows[2].disabled = 1;
  Click(150, 130);  // row 1
  EXPECT_EQ(Reports, (std::vector<Report>{{401, kWindowClick, 1001, 1}}));
  Reports.clear();
  Click(150, 130);
  EXPECT_EQ(Reports, (std::vector<Report>{{401, kWindowClick, 1001, 1}, {401, kWindowChoose, 1001, 1}}));
  Reports.clear();
  Click(150, 150);  // row 2, disabled: a first click
  Click(150, 150);  // a second click reports the press only
  EXPECT_EQ(Reports, (std::vector<Report>{{401, kWindowClick, 1002, 2}, {401, kWindowClick, 1002, 2}}));
  // The top 5 pixels of a row still count for it; below the last row the row past it (cleared) is reported.
  Reports.clear();
  Click(150, 100);
  Click(150, 199);
  EXPECT_EQ(Reports, (std::vector<Report>{{401, kWindowClick, 1000, 0}, {401, kWindowClick, 0, 4}}));
  EXPECT_EQ(list->pressedRow, 4);
}

TEST_F(ListTest, AHeldStepButtonRepeatsFromTheNinthFrame) {
  Fill(30);
  vyktest::ResetInputAt(308, 405);
  Frame({308, 405});
  std::vector<int> tops;
  Frame({308, 405, true});  // the press
  tops.push_back(list->firstRow);
  for (int i = 1; i <= 11; ++i) {
    Idle(true);
    tops.push_back(list->firstRow);
  }
  EXPECT_EQ(tops, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4}));
  Idle(false);
  Idle(false);
  EXPECT_EQ(list->firstRow, 4);
  EXPECT_EQ(list->slider->downButton->pressed, 0);
}

TEST_F(ListTest, TheRepeatStopsWhenTheButtonIsReleasedWhileHidden) {
  Fill(30);
  vyktest::ResetInputAt(308, 405);
  Frame({308, 405});
  Frame({308, 405, true});
  list->state = WindowState::Hidden;  // its window closed while the button is held
  for (int i = 0; i < 10; ++i) Idle(true);
  EXPECT_EQ(list->firstRow, 3);  // it repeats while the button is held
  Frame({500, 50});              // released somewhere else
  for (int i = 0; i < 5; ++i) Idle();
  EXPECT_EQ(list->firstRow, 3);
  list->state = WindowState::Shown;
  for (int i = 0; i < 5; ++i) Idle();
  EXPECT_EQ(list->firstRow, 3);
  EXPECT_EQ(list->slider->downButton->holdCount, 0);
}

TEST_F(ListTest, RemovingRowsKeepsTheViewFullAndLeavesNoStaleRow) {
  Fill(10);
  list->ScrollBy(5);
  ASSERT_EQ(list->firstRow, 2);
  list->pressedRow = 9;
  list->selectedRow = 3;
  EXPECT_EQ(list->RemoveRow(9), 9);
  EXPECT_EQ(list->firstRow, 1);
  EXPECT_EQ(list->lastRow, 8);
  EXPECT_EQ(list->pressedRow, -1);
  EXPECT_EQ(list->selectedRow, 3);
  EXPECT_EQ(list->rows[9].text, nullptr);
  EXPECT_EQ(list->rows[9].value, 0);
  EXPECT_EQ(list->slider->range, 1);
  EXPECT_EQ(list->RemoveRow(0), 8);
  EXPECT_STREQ(list->rows[0].text, "r1");
  EXPECT_EQ(list->firstRow, 0);
  EXPECT_EQ(list->slider->state, WindowState::Hidden);
  // A row that does not exist changes nothing.
  EXPECT_EQ(list->RemoveRow(8), 8);
  EXPECT_EQ(list->RemoveRow(-1), 8);
  EXPECT_STREQ(list->rows[7].text, "r8");
}

TEST_F(ListTest, TheListHoldsAThousandRows) {
  for (int i = 0; i < kListRowCapacity; ++i) ASSERT_EQ(list->AddRow(i, -1, "x", 0), i + 1);
  EXPECT_EQ(list->AddRow(5000, -1, "y", 0), kListRowCapacity);
  EXPECT_EQ(list->rowCount, kListRowCapacity);
  EXPECT_EQ(list->rows[kListRowCapacity - 1].value, kListRowCapacity - 1);
  list->Clear();
  EXPECT_EQ(list->rowCount, 0);
  EXPECT_EQ(list->rows[0].text, nullptr);
}

TEST_F(ListTest, RowsDrawTheirIconAndTextInTheirColour) {
  Fill(10);
  list->rows[3].disabled = 1;
  list->ScrollBy(1);  // rows 1..8... one step
  list->StepDown();
  ASSERT_EQ(list->firstRow, 2);
  list->pressedRow = 3;
  std::vector<uint16_t> px = Drawn();
  ASSERT_EQ(Formatted.size(), 8u);
  const bool f565 = PixelFormat == 16;
  for (size_t i = 0; i < Formatted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Formatted[i].x, 138);
    EXPECT_EQ(Formatted[i].y, 108 + 20 * static_cast<int>(i));
    EXPECT_EQ(Formatted[i].limit, 298);
    EXPECT_EQ(Formatted[i].text, kTexts[(i + 2) % 10]);
  }
  EXPECT_EQ(Formatted[1].colour, f565 ? 0x7907 : 0x3C87);  // row 3: highlighted but disabled
  EXPECT_EQ(Formatted[0].colour, f565 ? 0x7BCF : 0x3DEF);
  list->rows[3].disabled = 0;
  Formatted.clear();
  Drawn();
  EXPECT_EQ(Formatted[1].colour, f565 ? 0xDEDB : 0x6F7B);
  // Odd rows carry the icon, at back-buffer (left + 18, row top + 5).
  EXPECT_EQ(px[(125 + 5) * 640 + 118], Colour(5));  // row 3
  EXPECT_EQ(px[(105 + 5) * 640 + 118], 0);          // row 2: none
  // The slider draws its thumb (its buttons only while pressed).
  EXPECT_EQ(px[116 * 640 + 308], Colour(2));
  EXPECT_EQ(px[100 * 640 + 308], 0);
}

}  // namespace
