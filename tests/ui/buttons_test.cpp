/*
 * Checks how buttons, pictures and labels lay themselves out, draw and answer the mouse, using
 * real widgets in a window tree. The fixture builds the root with a callback that fills g_reports,
 * a fake sprite bank supplies the sizes, and a recorder keeps the draw calls to compare. Mouse
 * tests poll one input frame, dispatch it through the tree, then read the reports, the parent's
 * log or the widget's look. Reading the reports empties them, so each reading covers what came
 * since the last. Drawing lands 8 pixels to the right of window coordinates, which explains the 8
 * added to many expected values.
 */
#include "ui/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/display.h"
#include "tests/ui/draw_recorder.h"
#include "tests/ui/recording_window.h"
#include "ui/window.h"

namespace {

using vyktest::DrawCall;
using vyktest::DrawRecorder;
using vyktest::FakeSpriteSlot;
using vyktest::InputFrame;

// What the widgets told the screen: "id:code" in order.
std::vector<std::string> g_reports;
// Drops the last two arguments; a test that cares about the value reads it from the parent's log
// instead.
void Report(int32_t id, int32_t code, int32_t, int32_t) {
  g_reports.push_back(std::to_string(id) + ":" + std::to_string(code));
}

// "-" when there were none.
std::string Reports() {
  std::string out;
  for (const std::string& r : g_reports) out += (out.empty() ? "" : " ") + r;
  g_reports.clear();
  return out.empty() ? "-" : out;
}

// A parent that logs what its children pass up to it.
class Probe : public Window {
 public:
  // Sits at 0,0, so the coordinates given to a child are also its place in the window tree.
  explicit Probe(Window* parent) : Window(parent, 99, 0, 0, WindowState::Shown) {}
  // Looks the id up among its own children and compares the pointers; "?" in the log means that
  // the sender and its id do not belong together.
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override {
    log.push_back("Notify(" + std::string(sender == FindChild(senderId) ? "child" : "?") + "," +
                  std::to_string(senderId) + "," + std::to_string(code) + "," + std::to_string(value) + ")");
  }
  void OnRightClick() override { log.push_back("RightClick"); }
  std::vector<std::string> log;
};

constexpr int kBank = 40;
constexpr uint16_t kWhite = 0xFFFF;

// A root on a fresh tree; the skin's bank: 0 normal 60 x 20, 1 hover 60 x 20, 2 pressed 60 x 20, 3 a larger
// 80 x 30 sprite (for the menu button's pressed-only size).
class ButtonTest : public ::testing::Test {
 protected:
  // The format is set before any widget exists, and the reports are cleared because they outlive a
  // single test.
  void SetUp() override {
    PixelFormat = 16;
    CreateWindowRoot(Report);
    g_reports.clear();
    vyktest::ResetInputAt(0, 0);
  }
  // PixelFormat is global, so it goes back to 15 for the tests that run after this one.
  void TearDown() override {
    DestroyWindowRoot();
    PixelFormat = 15;
  }
  // Runs the frames' mouse passes; returns the reports of all of them, frames separated by " | ".
  std::string Frames(const std::vector<InputFrame>& frames) {
    // The pointer starts where the first frame has it, so that frame brings no movement. An empty
    // list of frames throws here.
    vyktest::ResetInputAt(frames.at(0).x, frames.at(0).y);
    std::string out;
    for (size_t i = 0; i < frames.size(); ++i) {
      // Polling must come before dispatching, since the dispatch works on the input just polled. A
      // silent frame still adds "-", so the position in the result tells the frame: in "- | 5:0 |
      // -" the report came with the second.
      vyktest::PollFrame(frames[i]);
      DispatchWindowMouse();
      out += (i ? " | " : "") + Reports();
    }
    return out;
  }
  // As members these two exist before SetUp runs and last until after TearDown, so the bank is in
  // place for as long as the window tree is.
  FakeSpriteSlot bank_{kBank, {{60, 20}, {60, 20}, {60, 20}, {80, 30}}};
  DrawRecorder draws_;
};

TEST(CaptionWidthTest, HalfWidthBytesAndDoubleByteCharacters) {
  struct Case {
    const char* caption;
    int32_t width;
  } cases[] = {
      {"", 0},        {"OK", 16},           {"Cancel", 48}, {"はい", 30},
      {"いいえ", 45}, {"A戦B", 8 + 15 + 8}, {"ｱｲ", 16},  // half-width katakana are single bytes, drawn 8 wide
      {"A\x82", 23},                                     // a lead byte right before the end ends the walk
  };
  // A single byte counts 8 and a double-byte character 15. A lead byte without its partner still
  // counts as a full character, 8 + 15 = 23, but the walk must not step over the terminator.
  for (const Case& c : cases) EXPECT_EQ(CaptionWidth(c.caption), c.width) << c.caption;
  EXPECT_EQ(CaptionWidth(nullptr), 0);
}

TEST_F(ButtonTest, CaptionButtonLayoutAndLooks) {
  auto* b = new CaptionButton(WindowRoot, 7, 100, 50, "OK", 0x1234, kBank, 0, 1, 2);
  EXPECT_EQ(b->look, 0);
  EXPECT_EQ((std::vector<int>{b->left, b->top, b->right, b->bottom}), (std::vector<int>{100, 50, 160, 70}));
  EXPECT_EQ(b->captionWidth, 16);
  // The caption is centred in the 60 x 20 of the normal sprite: 22 + 100 + 8 = 130 across, and 5 /
  // 2 rounds down to 2, so 52 down.
  EXPECT_EQ(b->captionX, (60 - 16) / 2 + 100 + 8);
  EXPECT_EQ(b->captionY, (20 - 15) / 2 + 50);

  // Looks 0 to 3 are normal, hover, pressed and disabled. Pressed moves the caption 2 right and 2
  // down while the sprite stays; disabled borrows the normal sprite and replaces the button's
  // colour.
  struct Look {
    int look, sprite, cx, cy;
    uint16_t colour;
  } looks[] = {{0, 0, 130, 52, 0x1234}, {1, 1, 130, 52, 0x1234}, {2, 2, 132, 54, 0x1234}, {3, 0, 130, 52, 0x7907}};
  for (const Look& l : looks) {
    draws_.Clear();
    b->look = l.look;
    DrawWindows();
    // Exactly two calls, the sprite first, or it would cover the caption.
    ASSERT_EQ(draws_.calls.size(), 2u) << l.look;
    const DrawCall& s = draws_.calls[0];
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.slot, s.index}), (std::vector<int>{108, 50, kBank, l.sprite}));
    const DrawCall& t = draws_.calls[1];
    EXPECT_EQ(t.op, "text");
    EXPECT_EQ((std::vector<int>{t.x, t.y, t.colour}), (std::vector<int>{l.cx, l.cy, l.colour})) << l.look;
    EXPECT_EQ(t.text, "OK");
  }
  // The same colour in both formats: red 15 and blue 7 in each, with green 8 of 63 in 0x7907 and 4
  // of 31 in 0x3C87.
  PixelFormat = 15;
  EXPECT_EQ(DisabledCaptionColour(), 0x3C87);
}

TEST_F(ButtonTest, CaptionButtonLooksFollowTheMouseAndAClickReportsToScreenAndParent) {
  auto* parent = new Probe(WindowRoot);
  auto* b = new CaptionButton(parent, 3, 100, 50, nullptr, kWhite, kBank, 0, 1, 2);
  vyktest::ResetInputAt(10, 10);
  std::vector<int> looks;
  // Enter, press, release, leave. The reports are read once after the last frame, so "3:2" also
  // proves that the press and the hover sent nothing to the screen.
  for (InputFrame f : {InputFrame{110, 55}, InputFrame{110, 55, true}, InputFrame{110, 55}, InputFrame{10, 10}}) {
    vyktest::PollFrame(f);
    DispatchWindowMouse();
    looks.push_back(b->look);
  }
  EXPECT_EQ(looks, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(Reports(), "3:2");
  EXPECT_EQ(parent->log, (std::vector<std::string>{"Notify(child,3,2,0)"}));
}

TEST_F(ButtonTest, ADisabledButtonIsNeverHitAndTheMousePassesToTheWindowBehind) {
  auto* behind = new vyktest::RecordingWindow(WindowRoot, "B", 90, 40, 100, 100);
  auto* b = new CaptionButton(WindowRoot, 3, 100, 50, "OK", kWhite, kBank, 0, 1, 2);
  // The button has to lie in front; otherwise the window behind would get the mouse whether or not
  // the button lets it through.
  WindowRoot->BringToFront(b);
  // Look 3 is itself the disabled state: HitTest refuses on it, and the mouse passes must not
  // overwrite it with a hover or pressed look.
  b->look = 3;
  vyktest::ResetInputAt(110, 55);
  EXPECT_EQ(b->HitTest(), 0);
  EXPECT_EQ(Frames({{110, 55}, {110, 55, true}, {110, 55}}), "- | - | -");
  EXPECT_EQ(b->look, 3);
  EXPECT_EQ(behind->hovered, 1);
}

TEST_F(ButtonTest, APressThatWandersStillClicksACaptionButtonButNotAMenuButton) {
  new CaptionButton(WindowRoot, 1, 100, 50, "OK", kWhite, kBank, 0, 1, 2);
  auto* menu = new MenuItemButton(WindowRoot, 2, 100, 100, "Go", kWhite, kBank, 0, 2);
  // Armed by hand, so that the missing 2:2 below is due to the wandering and not to a first click.
  menu->armed = 1;
  // The pointer moves one pixel while the button is held. The caption button still reports code 2
  // on release; the menu button reports its press as code 0 and then nothing.
  EXPECT_EQ(Frames({{110, 55}, {110, 55, true}, {111, 55, true}, {111, 55}}), "- | - | - | 1:2");
  EXPECT_EQ(Frames({{110, 105}, {110, 105, true}, {111, 105, true}, {111, 105}}), "- | 2:0 | - | -");
  // A caption button released elsewhere after a wandering press is left in its normal look.
  auto* b = static_cast<CaptionButton*>(WindowRoot->FindChild(1));
  EXPECT_EQ(Frames({{110, 55}, {110, 55, true}, {111, 55, true}, {300, 300, true}, {300, 300}}),
            "- | - | - | - | -");
  EXPECT_EQ(b->look, 0);
}

TEST_F(ButtonTest, AMenuButtonArmsOnItsFirstClickAndReportsOnTheNext) {
  auto* m = new MenuItemButton(WindowRoot, 5, 100, 50, "Go", kWhite, kBank, 0, 2);
  const std::vector<InputFrame> click = {{110, 55}, {110, 55, true}, {110, 55}};
  // Code 0 goes out on the press, armed or not; code 2 goes out on the release, and only once an
  // earlier click has armed the button. Reset disarms it, so the next click counts as a first one
  // again.
  EXPECT_EQ(Frames(click), "- | 5:0 | -");
  EXPECT_EQ(Frames(click), "- | 5:0 | 5:2");
  m->Reset();
  EXPECT_EQ(Frames(click), "- | 5:0 | -");
  // Its look is the owner's alone; an empty caption still reports, a null one never does.
  EXPECT_EQ(m->look, 1);
  // Changing the caption does not disarm: the click before this armed the button, and this one
  // reports at once. With a null caption the press is still reported and the release is not.
  m->SetCaption("");
  EXPECT_EQ(Frames(click), "- | 5:0 | 5:2");
  m->SetCaption(nullptr);
  EXPECT_EQ(Frames(click), "- | 5:0 | -");
}

TEST_F(ButtonTest, MenuButtonLayoutLooksAndCaption) {
  // Without a normal sprite the pressed one gives the size.
  auto* m = new MenuItemButton(WindowRoot, 5, 100, 50, "Go", 0x00FF, kBank, kNoSprite, 3);
  EXPECT_EQ((std::vector<int>{m->left, m->top, m->right, m->bottom}), (std::vector<int>{100, 50, 180, 80}));
  // The size comes from sprite 3, 80 x 30, giving 32 + 108 = 140 and 7 + 50 + 1 = 58.
  EXPECT_EQ(m->captionX, (80 - 16) / 2 + 108);
  EXPECT_EQ(m->captionY, (30 - 15) / 2 + 50 + 1);
  // The stored caption place is 140, 58. Looks 0 and 1 draw one pixel above it, and look 2 one
  // pixel to its right, so a press shifts the text by one both ways. Look 3 draws the sprite of
  // thirdIndex without a caption.
  struct Look {
    int look;
    std::vector<std::string> ops;
    int sprite, tx, ty;
  } looks[] = {
      {0, {"text"}, -1, 140, 57},
      {1, {"text"}, -1, 140, 57},  // no normal sprite
      {2, {"sprite", "text"}, 3, 141, 58},
      {3, {"sprite"}, 2, 0, 0},
  };
  m->thirdIndex = 2;
  for (const Look& l : looks) {
    draws_.Clear();
    m->look = l.look;
    DrawWindows();
    std::vector<std::string> ops;
    for (const DrawCall& c : draws_.calls) ops.push_back(c.op);
    // Comparing the whole list checks the order too: the sprite must be drawn before the text.
    EXPECT_EQ(ops, l.ops) << l.look;
    for (const DrawCall& c : draws_.calls) {
      if (c.op == "sprite") {
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.index}), (std::vector<int>{108, 50, l.sprite}));
      }
      if (c.op == "text") {
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.colour}), (std::vector<int>{l.tx, l.ty, 0x00FF})) << l.look;
      }
    }
  }
  // A new caption is centred in the current rectangle; null removes it and keeps the rectangle.
  m->SetCaption("Longer");
  EXPECT_EQ(m->captionWidth, 48);
  EXPECT_EQ(m->captionX, (80 - 48) / 2 + 108);
  m->SetCaption(nullptr);
  EXPECT_FALSE(m->caption);
  EXPECT_EQ((std::vector<int>{m->left, m->top, m->right, m->bottom}), (std::vector<int>{100, 50, 180, 80}));
  draws_.Clear();
  // Look 1 has neither a normal sprite nor a caption left to draw, so the recorder must stay
  // empty.
  m->look = 1;
  DrawWindows();
  EXPECT_TRUE(draws_.calls.empty());
}

TEST_F(ButtonTest, SetPositionMovesTheRectangleButNotTheCaptionAndALayoutMovesBoth) {
  auto* panel = new Window(WindowRoot, -1, 20, 10, WindowState::Shown);
  auto* b = new CaptionButton(panel, 1, 80, 40, "OK", kWhite, kBank, 0, 1, 2);
  const int cx = b->captionX, cy = b->captionY;
  // SetPosition takes a place in the tree, not one relative to the parent: with the panel at 20,10
  // the local place becomes 180, 90. The caption keeps its old coordinates until a layout runs.
  b->SetPosition(200, 100);
  EXPECT_EQ((std::vector<int>{b->x, b->y, b->localX, b->localY}), (std::vector<int>{200, 100, 180, 90}));
  EXPECT_EQ((std::vector<int>{b->left, b->top, b->right, b->bottom}), (std::vector<int>{200, 100, 260, 120}));
  EXPECT_EQ((std::vector<int>{b->captionX, b->captionY}), (std::vector<int>{cx, cy}));
  // Writing the panel's x moves no child by itself. Relayout adds it to the local place, 30 + 180
  // = 210, and centres the caption anew at 240, 102.
  panel->x = 30;
  b->Relayout();
  EXPECT_EQ((std::vector<int>{b->left, b->top, b->right}), (std::vector<int>{210, 100, 270}));
  EXPECT_EQ(b->captionX, (60 - 16) / 2 + 210 + 8);
  EXPECT_EQ(b->captionY, (20 - 15) / 2 + 100);
}

TEST_F(ButtonTest, PictureAndButtonsPassRightClicksToTheirParent) {
  auto* parent = new Probe(WindowRoot);
  auto* p = new PictureWindow(parent, 1, 30, 40, kBank, 2);
  new CaptionButton(parent, 2, 100, 50, "OK", kWhite, kBank, 0, 1, 2);
  new MenuItemButton(parent, 3, 100, 100, "Go", kWhite, kBank, 0, 2);
  // Called directly because HitTest gives 0 for a picture, so the dispatch would not pick it. The
  // two buttons get theirs through real frames, which makes three entries and no Notify among
  // them.
  p->OnRightClick();
  Frames({{110, 55}, {110, 55, false, true}, {110, 55}});
  Frames({{110, 105}, {110, 105, false, true}, {110, 105}});
  EXPECT_EQ(parent->log, (std::vector<std::string>(3, "RightClick")));
  EXPECT_EQ(p->HitTest(), 0);
  draws_.Clear();
  // Draws the picture alone; a pass over the tree would record the two buttons as well.
  p->Draw();
  ASSERT_EQ(draws_.calls.size(), 1u);
  EXPECT_EQ((std::vector<int>{draws_.calls[0].x, draws_.calls[0].y, draws_.calls[0].slot, draws_.calls[0].index}),
            (std::vector<int>{38, 40, kBank, 2}));
}

TEST_F(ButtonTest, TextLabelStyles) {
  auto* l = new TextLabel(WindowRoot, 1, "12/34", 50, 60, 0x0F0F, 2);
  struct Style {
    int style;
    const char* op;
  } styles[] = {{2, "text"}, {0, "small"}, {1, "wide"}, {7, "wide"}};
  // Style 0 is small and 2 is the normal text; 1 and the unlisted 7 both fall to the wide digits.
  for (const Style& s : styles) {
    draws_.Clear();
    l->style = s.style;
    l->Draw();
    ASSERT_EQ(draws_.calls.size(), 1u);
    EXPECT_EQ(draws_.calls[0].op, s.op);
    EXPECT_EQ((std::vector<int>{draws_.calls[0].x, draws_.calls[0].y}), (std::vector<int>{58, 60}));
    EXPECT_EQ(draws_.calls[0].text, "12/34");
  }
  EXPECT_EQ(draws_.Of("wide").size(), 1u);
  draws_.Clear();
  l->style = 2;
  l->Draw();
  EXPECT_EQ(draws_.calls[0].colour, 0x0F0F);
  // A null text is allowed and draws nothing, rather than an empty string.
  l->SetText(nullptr);
  draws_.Clear();
  l->Draw();
  EXPECT_TRUE(draws_.calls.empty());
}

TEST_F(ButtonTest, ValueLabelsPrintTheWatchedValueWhereTheirAlignmentSays) {
  int32_t v = 1234;
  // Small digits are 8 wide and wide ones 10, so right alignment starts "1234" at 100 - 32 + 8 =
  // 76 or 100 - 40 + 8 = 68. Normal text passes x unchanged to a drawer that aligns right itself.
  struct Case {
    int style, right;
    const char* op;
    int x;
  } cases[] = {
      {0, 0, "small", 108}, {0, 1, "small", 100 - 32 + 8},  // four characters end at x + 8
      {1, 0, "wide", 108},  {1, 1, "wide", 100 - 40 + 8},  {2, 0, "text", 108}, {2, 1, "textRight", 108},
  };
  for (const Case& c : cases) {
    auto* l = new ValueLabel(WindowRoot, 1, &v, c.style, "%d", 100, 20, 0x0F0F, c.right);
    draws_.Clear();
    l->Draw();
    ASSERT_EQ(draws_.calls.size(), 1u);
    EXPECT_EQ(draws_.calls[0].op, c.op);
    EXPECT_EQ(draws_.calls[0].x, c.x) << c.style << " " << c.right;
    EXPECT_EQ(draws_.calls[0].text, "1234");
    l->Destroy(1);
  }
  // Read every frame, through a pointer that may change or be null.
  auto* l = new ValueLabel(WindowRoot, 1, &v, 2, "%03d", 100, 20, 0x0F0F, 0);
  int32_t other = 7;
  // The label holds a pointer and formats what it finds there at each draw, so the variable must
  // live as long as the label points to it. Null is the way to show nothing.
  l->SetValuePointer(&other);
  draws_.Clear();
  l->Draw();
  EXPECT_EQ(draws_.calls.at(0).text, "007");
  l->SetValuePointer(nullptr);
  draws_.Clear();
  l->Draw();
  EXPECT_TRUE(draws_.calls.empty());
}

TEST_F(ButtonTest, InverseLabelShowsAHundredLessTheValueButNeverBelowTen) {
  // The floor applies after the subtraction: 95 leaves 5 and shows 10, while 85 leaves 15 and
  // shows it. There is no upper limit, so -20 shows 120.
  struct Case {
    int32_t value;
    const char* shown;
  } cases[] = {{95, "10"}, {85, "15"}, {100, "10"}, {90, "10"}, {0, "100"}, {-20, "120"}};
  int32_t v = 0;
  auto* l = new InverseValueLabel(WindowRoot, 1, &v, 2, "%d", 100, 20, 0, 0);
  for (const Case& c : cases) {
    v = c.value;
    draws_.Clear();
    l->Draw();
    ASSERT_EQ(draws_.calls.size(), 1u);
    EXPECT_EQ(draws_.calls[0].text, c.shown) << c.value;
  }
}

TEST_F(ButtonTest, ALongFormatIsCutToNineCharacters) {
  int32_t v = 5;
  auto* l = new ValueLabel(WindowRoot, 1, &v, 2, "abcdefghijkl%d", 100, 20, 0, 0);
  // The cut takes the %d away as well, so the value no longer appears. A format must have its
  // conversion complete within the first nine characters.
  EXPECT_STREQ(l->format, "abcdefghi");
  l->Draw();
  EXPECT_EQ(draws_.calls.at(0).text, "abcdefghi");
}

}  // namespace
