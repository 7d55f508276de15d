/*
 * Drives a small window tree through the mouse, update, draw and tile passes and compares the
 * calls the windows receive, in order, with expected strings. The recording windows append to the
 * shared CallLog, which is cleared before a pass and joined into one string after it. Mouse tests
 * go through RunFrames to MouseFrame, which polls one input frame and then dispatches it. The
 * root, the drag capture and the log are globals, so a Tree builds the root and its destructor
 * takes it down.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/ui/recording_window.h"

namespace {

using vyktest::CallLog;
using vyktest::InputFrame;
using vyktest::RecordingWindow;

// Puts sep between parts, with none before the first. Empty parts keep their separators, so {"a",
// "", "b"} joined with " | " gives "a |  | b"; the expected strings rely on this to show a frame
// in which nothing was called.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

// The tree the tests share: A and B on the root (A in front), C inside A.
//   A: 10..109 x 10..109    B: 200..299 x 10..109    C: 30..59 x 30..59 (A's child at local 20, 20)
// Field point (150, 80) is over the root only.
struct Tree {
  // The root owns all three; these are bare pointers that dangle once a test has destroyed the
  // window and its memory has gone.
  RecordingWindow* a;
  RecordingWindow* b;
  RecordingWindow* c;
  Tree() {
    CreateWindowRoot(nullptr);
    // A new sibling goes behind those already there, so A, made first, is in front of B. Positions
    // are local to the parent: C at (20, 20) in A lands at (30, 30) on the field.
    a = new RecordingWindow(WindowRoot, "A", 10, 10, 100, 100, 1);
    b = new RecordingWindow(WindowRoot, "B", 200, 10, 100, 100, 2);
    c = new RecordingWindow(a, "C", 20, 20, 30, 30, 3);
    CallLog.clear();
  }
  // Also runs after a test has destroyed the root itself, so DestroyWindowRoot has to accept being
  // called with no root left.
  ~Tree() { DestroyWindowRoot(); }
};

// Runs one frame's mouse pass and returns the calls it made.
std::string MouseFrame(const InputFrame& f) {
  // Cleared per frame, so the result holds this frame's calls alone. The poll must come before the
  // dispatch, which works on that input.
  CallLog.clear();
  vyktest::PollFrame(f);
  DispatchWindowMouse();
  return Join(CallLog, " ");
}

// Runs the frames and returns each frame's calls, frames separated by " | ".
std::string RunFrames(const std::vector<InputFrame>& frames) {
  // Puts the pointer at the first frame's position, so the place where an earlier case left it
  // does not count as a move. at(0) throws on an empty list, so there must be at least one frame.
  vyktest::ResetInputAt(frames.at(0).x, frames.at(0).y);
  std::vector<std::string> perFrame;
  for (const InputFrame& f : frames) perFrame.push_back(MouseFrame(f));
  return Join(perFrame, " | ");
}

// Short names for the button flags that follow x and y in a frame, left then right. The underscore
// fills the left place when only the right button is down: {50, 80, _, R}.
constexpr bool L = true, R = true, _ = false;

// One scenario on a fresh tree. setup may be null; otherwise it changes the tree before the first
// frame. calls has one section per frame: in the first case the button is merely held in frame
// three, so that section is empty.
struct ProtocolCase {
  const char* what;
  std::function<void(Tree&)> setup;
  std::vector<InputFrame> frames;
  const char* calls;
};

// Every row of the mouse decision table: 1 not shown, 2 children first, 4 leave, 5 idle source,
// 6a/6b/6c covered, 7 enter, 8 stay, 9 take; left before right, both buttons.
const ProtocolCase kProtocolCases[] = {
    {"press, hold and release in place clicks (8: press, release + click; 7: enter)",
     nullptr,
     {{50, 80}, {50, 80, L}, {50, 80, L}, {50, 80}},
     "A.MouseEnter | A.LeftPress |  | A.LeftRelease A.LeftClick"},
    {"right click",
     nullptr,
     {{50, 80}, {50, 80, _, R}, {50, 80}},
     "A.MouseEnter | A.RightPress | A.RightRelease A.RightClick"},
    {"a one-pixel move while held drags instead of clicking (8: drag begin, drop on itself)",
     nullptr,
     {{50, 80}, {50, 80, L}, {51, 80, L}, {51, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | A.LeftDragEnd(A) A.LeftDrop(A)"},
    {"drag from A to B: no leave for the source (4), idle source drags every frame (5), enter (7)",
     nullptr,
     {{50, 80}, {50, 80, L}, {150, 80, L}, {250, 80, L}, {250, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | A.LeftDrag B.LeftDragEnter(A) | "
     "A.LeftDrag A.LeftDragEnd(B) B.LeftDrop(A)"},
    {"a drag released over empty space ends on the root",
     nullptr,
     {{50, 80}, {50, 80, L}, {150, 80, L}, {150, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | A.LeftDrag A.LeftDragEnd(root)"},
    {"entering with a drag and releasing in the same frame drops at once (7)",
     nullptr,
     {{50, 80}, {50, 80, L}, {150, 80, L}, {250, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | "
     "A.LeftDrag B.LeftDragEnter(A) A.LeftDragEnd(B) B.LeftDrop(A)"},
    {"leaving with no button (4)", nullptr, {{50, 80}, {150, 80}}, "A.MouseEnter | A.MouseLeave"},
    {"released outside after a press: release and leave, no click (4)",
     nullptr,
     {{50, 80}, {50, 80, L}, {150, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftRelease A.MouseLeave"},
    {"entering with a press or a release: no click (7)",
     nullptr,
     {{150, 80, L}, {50, 80}, {150, 80}, {50, 80, L}, {50, 80}},
     // The covered root, hovered since the frame before, starts the drag of that press (6b).
     " | A.MouseEnter A.LeftRelease | A.MouseLeave | A.MouseEnter A.LeftPress | A.LeftDrop(root)"},
    {"a press that began elsewhere drags from the root and never clicks",
     nullptr,
     {{150, 80}, {150, 80, L}, {151, 80, L}, {50, 80, L}, {50, 80}},
     " |  |  | A.LeftDragEnter(root) | A.LeftDrop(root)"},
    {"a child hit covers its parent (2, 6b leave, 6c nothing)",
     nullptr,
     {{50, 80}, {40, 40}, {41, 40}, {50, 80}},
     "A.MouseEnter | C.MouseEnter A.MouseLeave |  | C.MouseLeave A.MouseEnter"},
    {"covered while held: the parent starts the drag (6b), then drags when covered and moving (6a)",
     nullptr,
     {{50, 80}, {50, 80, L}, {40, 40, L}, {41, 40, L}, {41, 40}},
     "A.MouseEnter | A.LeftPress | C.MouseEnter A.LeftDragBegin A.LeftDrag A.MouseLeave | A.LeftDrag | "
     "A.LeftDragEnd(C) C.LeftDrop(A)"},
    {"both buttons on one window, left before right (8)",
     nullptr,
     {{50, 80}, {50, 80, L, R}, {51, 80, L, R}, {51, 80}},
     "A.MouseEnter | A.LeftPress A.RightPress | A.LeftDragBegin A.LeftDrag A.RightDragBegin A.RightDrag | "
     "A.LeftDragEnd(A) A.LeftDrop(A) A.RightDragEnd(A) A.RightDrop(A)"},
    {"two drags from two sources; a covered source gets both drags' moves (6a); both drop (8)",
     nullptr,
     {{50, 80}, {50, 80, L}, {250, 80, L}, {250, 80, L, R}, {150, 80, L, R}, {40, 40, L, R}, {40, 40}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag B.LeftDragEnter(A) | A.LeftDrag | "
     "A.LeftDrag B.RightDragBegin B.RightDrag | "
     "C.LeftDragEnter(A) C.RightDragEnter(B) A.LeftDrag A.RightDrag B.RightDrag | "
     "A.LeftDragEnd(C) C.LeftDrop(A) B.RightDragEnd(C) C.RightDrop(B)"},
    {"a window not Shown sees nothing, nor does its subtree (1)",
     [](Tree& t) { t.a->state = WindowState::Hidden; },
     {{50, 80}, {40, 40, L}, {40, 40}},
     " |  | "},
    {"an Opening window sees nothing either (1)",
     [](Tree& t) { t.a->state = WindowState::Opening; },
     {{40, 40}, {40, 40, L}, {40, 40}},
     " |  | "},
    {"a drag source brought to front loses the drag silently; the held button starts a new one",
     [](Tree& t) {
       // Raising A in the middle of its drag clears the capture. The hook then removes itself, so
       // the next move, to x = 52, begins a second drag that lasts until the release; left in
       // place, it would cut that one off too.
       t.a->hooks["LeftDrag"] = [&t] {
         WindowRoot->BringToFront(t.a);
         t.a->hooks.clear();
       };
     },
     {{50, 80}, {50, 80, L}, {51, 80, L}, {52, 80, L}, {52, 80}},
     "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | A.LeftDragBegin A.LeftDrag | "
     "A.LeftDragEnd(A) A.LeftDrop(A)"},
};

TEST(WindowMouseTest, ProtocolTable) {
  for (const ProtocolCase& c : kProtocolCases) {
    Tree tree;
    if (c.setup) c.setup(tree);
    EXPECT_EQ(RunFrames(c.frames), c.calls) << c.what;
    // Each row ends with both buttons up, so a capture still set here means that a release failed
    // to end its drag.
    EXPECT_EQ(LeftDragActive, 0) << c.what;
    EXPECT_EQ(RightDragActive, 0) << c.what;
    EXPECT_EQ(LeftDragSource, nullptr) << c.what;
  }
}

TEST(WindowMouseTest, ExactlyOneWindowTakesTheMouse) {
  Tree tree;
  vyktest::ResetInputAt(40, 40);
  DispatchWindowMouse();
  EXPECT_EQ(MouseTaken, 1);
  EXPECT_EQ(tree.c->hovered, 1);
  EXPECT_EQ(tree.a->hovered, 0);
  EXPECT_EQ(WindowRoot->hovered, 0);
  vyktest::PollFrame({150, 80, L});
  DispatchWindowMouse();
  EXPECT_EQ(WindowRoot->hovered, 1);  // the root takes every position nobody else does
  EXPECT_EQ(WindowRoot->lastLeft, kButtonPressed);
  EXPECT_EQ(tree.c->hovered, 0);
}

// ---- the tree ----

TEST(WindowTreeTest, ListsFindOpenClose) {
  Tree t;
  EXPECT_EQ(WindowRoot->childCount, 2);
  EXPECT_EQ(WindowRoot->firstChild, t.a);
  EXPECT_EQ(WindowRoot->lastChild, t.b);
  EXPECT_EQ(t.c->x, 30);
  EXPECT_EQ(t.c->y, 30);
  EXPECT_EQ(WindowRoot->FindChild(2), t.b);
  EXPECT_EQ(WindowRoot->FindChild(3), nullptr);  // grandchildren are not searched
  // B moves from the tail to the head of a two-item list, so both links and both ends must change;
  // the next four checks cover them.
  WindowRoot->BringToFront(t.b);
  EXPECT_EQ(WindowRoot->firstChild, t.b);
  EXPECT_EQ(t.b->nextSibling, t.a);
  EXPECT_EQ(t.a->prevSibling, t.b);
  EXPECT_EQ(WindowRoot->lastChild, t.a);

  // Removing a window that is not a child does nothing.
  WindowRoot->RemoveChild(t.c);
  EXPECT_EQ(t.a->childCount, 1);
  EXPECT_EQ(t.c->parent, t.a);
  EXPECT_EQ(WindowRoot->childCount, 2);
  t.a->BringToFront(t.b);  // not A's child either
  EXPECT_EQ(WindowRoot->firstChild, t.b);

  struct {
    WindowState from, open, close;
  } states[] = {{WindowState::Shown, WindowState::Shown, WindowState::Closing},
                {WindowState::Opening, WindowState::Opening, WindowState::Closing},
                {WindowState::Hidden, WindowState::Opening, WindowState::Hidden},
                {WindowState::Closing, WindowState::Opening, WindowState::Closing}};
  for (auto s : states) {
    t.a->state = s.from;
    // Open returns the state from before the call, even where it changes it: from Hidden it
    // returns Hidden and leaves Opening.
    EXPECT_EQ(t.a->Open(), s.from);
    EXPECT_EQ(t.a->state, s.open);
    // Set again because Open may have changed it. Without this the Hidden row would close from
    // Opening and end in Closing, not Hidden.
    t.a->state = s.from;
    t.a->Close();
    EXPECT_EQ(t.a->state, s.close);
  }
}

TEST(WindowTreeTest, RemovalDropsTheDragCaptureTheChildHolds) {
  Tree t;
  LeftDragActive = RightDragActive = 1;
  LeftDragSource = RightDragSource = t.c;
  t.a->RemoveChild(t.c);
  EXPECT_EQ(LeftDragActive, 0);
  EXPECT_EQ(RightDragActive, 0);
  EXPECT_EQ(LeftDragSource, nullptr);
  // C is unlinked but not freed, so the test can link it again below. It ends up under A once
  // more, where the tree's teardown reaches it.
  EXPECT_EQ(t.c->parent, nullptr);
  EXPECT_EQ(t.a->childCount, 0);
  t.b->AddChild(t.c, 0);
  EXPECT_EQ(t.b->firstChild, t.c);
  // Linking a child that has a parent moves it: both lists stay whole.
  t.a->AddChild(t.c, 1);
  EXPECT_EQ(t.b->childCount, 0);
  EXPECT_EQ(t.b->firstChild, nullptr);
  EXPECT_EQ(t.a->lastChild, t.c);
}

TEST(WindowTreeTest, LayoutMovesTheSubtree) {
  Tree t;
  vyktest::LogWalks = false;
  // Set by hand to tell the two apart: the moved window keeps its flag, while a child carried
  // along loses it.
  t.a->hovered = t.c->hovered = 1;
  t.a->MoveTo(100, 200);
  EXPECT_EQ(Join(CallLog, " "), "A.SetPosition(100,200) C.OnLayout");
  EXPECT_EQ(t.c->x, 120);
  EXPECT_EQ(t.c->y, 220);
  EXPECT_EQ(t.c->hovered, 0);
  EXPECT_EQ(t.a->hovered, 1);
}

TEST(WindowTreeTest, RootLifecycleClearsTheCapture) {
  Tree t;
  LeftDragActive = 1;
  LeftDragSource = WindowRoot;  // the root can be a drag source
  int freed = vyktest::FreedWindows;
  DestroyWindowRoot();
  EXPECT_EQ(WindowRoot, nullptr);
  EXPECT_EQ(LeftDragSource, nullptr);
  EXPECT_EQ(LeftDragActive, 0);
  // A, B and C are counted; the root is not a recording window and adds nothing.
  EXPECT_EQ(vyktest::FreedWindows, freed + 3);
  EXPECT_EQ(Join(CallLog, " "), "A.Destroy C.Destroy B.Destroy");
  // The passes do nothing without a root.
  DispatchWindowMouse();
  UpdateWindows();
  DrawWindows();
  MarkAllTiles();
  UnmarkAllTiles();
}

TEST(WindowTreeTest, CallbackNeverNull) {
  // Static, so the lambda can add to it without a capture. It sums the codes: 2 from the first
  // call, unchanged by the empty callback, then 2 + 5 = 7.
  static int calls = 0;
  CreateWindowRoot([](int32_t, int32_t code, int32_t, int32_t) { calls += code; });
  WindowCallback(1, 2, 0, 0);
  EXPECT_EQ(calls, 2);
  WindowCallbackFn saved = GetWindowCallback();
  SetWindowCallback(nullptr);
  WindowCallback(1, 2, 0, 0);  // the empty callback
  EXPECT_EQ(calls, 2);
  SetWindowCallback(saved);
  WindowCallback(1, 5, 0, 0);
  EXPECT_EQ(calls, 7);
  DestroyWindowRoot();
}

// ---- the other passes ----

TEST(WindowPassTest, UpdateRunsInEveryStateChildrenFirst) {
  Tree t;
  // Neither state is Shown, yet A, its child C and B are all updated; in the mouse pass a hidden A
  // would shut out its subtree as well.
  t.a->state = WindowState::Hidden;
  t.b->state = WindowState::Closing;
  UpdateWindows();
  EXPECT_EQ(Join(CallLog, " "), "C.Update A.Update B.Update");
  CallLog.clear();
  MarkAllTiles();
  UnmarkAllTiles();
  EXPECT_EQ(Join(CallLog, " "), "C.MarkTile A.MarkTile B.MarkTile C.UnmarkTile A.UnmarkTile B.UnmarkTile");
}

TEST(WindowPassTest, DrawBackToFrontByState) {
  // Drawing goes the opposite way to updating: the back sibling first and a parent before its
  // children, so that front windows and children paint over what lies beneath.
  struct {
    WindowState a;
    uint8_t retry;
    const char* calls;
  } cases[] = {
      {WindowState::Shown, 0, "B.Draw A.Draw C.Draw"},
      {WindowState::Opening, 0, "B.Draw A.Draw"},
      {WindowState::Closing, 0, "B.Draw A.Draw"},  // a closing window draws itself, not its children
      {WindowState::Hidden, 0, "B.Draw"},
      {WindowState::Shown, 1, ""},  // the retry screen is up: nothing
  };
  for (auto c : cases) {
    Tree t;
    t.a->state = c.a;
    RetryScreenActive = c.retry;
    DrawWindows();
    // A global that would blank every later draw, so it is reset before the next case or test.
    RetryScreenActive = 0;
    EXPECT_EQ(Join(CallLog, " "), c.calls);
  }
}

// ---- destruction during a pass ----

// Installs a hook that runs once.
void Once(RecordingWindow* w, const std::string& op, std::function<void()> fn) {
  w->hooks[op] = [w, op, fn] {
    w->hooks.erase(op);
    fn();
  };
}

// Runs a pass in which the hook on (window, operation) runs, then checks that the dead windows were freed.
struct DestroyCase {
  const char* what;
  std::function<void(Tree&)> arm;  // installs the hook that destroys
  std::vector<InputFrame> frames;  // the mouse frames (empty: the pass below)
  std::function<void()> pass;
  const char* calls;
  // Recording windows the case frees. A takes its child along, so destroying A counts 2, B alone 1
  // and the whole tree 3.
  int freed;
};

// Cases destroy the window being called, an ancestor, or a sibling the walk has already fetched.
// Where C's click destroys A, the release frame logs C's release and click, then A.Destroy and
// C.Destroy. Children go first, so A's own turn was still to come, and it must be skipped.
TEST(WindowDestroyTest, InEveryPassNothingIsCalledOnADeadWindow) {
  const DestroyCase cases[] = {
      {"A destroys itself in Update; B still updates",
       [](Tree& t) { Once(t.a, "Update", [&t] { t.a->Destroy(1); }); },
       {},
       UpdateWindows,
       "C.Update A.Update A.Destroy C.Destroy B.Update",
       2},
      {"C destroys the next sibling-to-be-walked's parent A (an ancestor) in Update",
       [](Tree& t) { Once(t.c, "Update", [&t] { t.a->Destroy(1); }); },
       {},
       UpdateWindows,
       "C.Update A.Destroy C.Destroy B.Update",
       2},
      {"A destroys the pre-fetched next sibling B in Update",
       [](Tree& t) { Once(t.a, "Update", [&t] { t.b->Destroy(1); }); },
       {},
       UpdateWindows,
       "C.Update A.Update B.Destroy",
       1},
      {"A destroys itself on a click; the root still takes part",
       [](Tree& t) { Once(t.a, "LeftClick", [&t] { t.a->Destroy(1); }); },
       {{50, 80}, {50, 80, L}, {50, 80}},
       nullptr,
       "A.MouseEnter | A.LeftPress | A.LeftRelease A.LeftClick A.Destroy C.Destroy",
       2},
      {"C's click destroys its parent A: A is not hit-tested or called",
       [](Tree& t) { Once(t.c, "LeftClick", [&t] { t.a->Destroy(1); }); },
       {{40, 40}, {40, 40, L}, {40, 40}},
       nullptr,
       "C.MouseEnter | C.LeftPress | C.LeftRelease C.LeftClick A.Destroy C.Destroy",
       2},
      {"C's leave destroys B, which the walk fetched already",
       [](Tree& t) { Once(t.c, "MouseLeave", [&t] { t.b->Destroy(1); }); },
       {{40, 40}, {250, 80}},
       nullptr,
       "C.MouseEnter | C.MouseLeave B.Destroy",
       1},
      {"the source destroys the target between drag end and drop: no drop",
       [](Tree& t) { Once(t.a, "LeftDragEnd", [&t] { t.b->Destroy(1); }); },
       {{50, 80}, {50, 80, L}, {250, 80, L}, {250, 80}},
       nullptr,
       "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag B.LeftDragEnter(A) | "
       "A.LeftDrag A.LeftDragEnd(B) B.Destroy",
       1},
      {"the source destroys itself at its drag end: the target's drop still names it",
       [](Tree& t) { Once(t.a, "LeftDragEnd", [&t] { t.a->Destroy(1); }); },
       {{50, 80}, {50, 80, L}, {250, 80, L}, {250, 80}},
       nullptr,
       "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag B.LeftDragEnter(A) | "
       "A.LeftDrag A.LeftDragEnd(B) A.Destroy C.Destroy B.LeftDrop(A)",
       2},
      {"the target destroys the source on entering: the drag ends silently",
       [](Tree& t) { Once(t.b, "LeftDragEnter", [&t] { t.a->Destroy(1); }); },
       {{50, 80}, {50, 80, L}, {150, 80, L}, {250, 80, L}, {250, 80}},
       nullptr,
       // the covered root takes up the still-held button's drag (6b)
       "A.MouseEnter | A.LeftPress | A.LeftDragBegin A.LeftDrag | A.LeftDrag B.LeftDragEnter(A) A.Destroy "
       "C.Destroy | "
       "B.LeftDrop(root)",
       2},
      {"a handler destroys the whole tree",
       [](Tree& t) { Once(t.c, "LeftClick", [] { DestroyWindowRoot(); }); },
       {{40, 40}, {40, 40, L}, {40, 40}},
       nullptr,
       "C.MouseEnter | C.LeftPress | C.LeftRelease C.LeftClick A.Destroy C.Destroy B.Destroy",
       3},
      {"B destroys A while drawing",
       [](Tree& t) { Once(t.b, "Draw", [&t] { t.a->Destroy(1); }); },
       {},
       DrawWindows,
       "B.Draw A.Destroy C.Destroy",
       2},
      {"A destroys itself while drawing; its children are not drawn",
       [](Tree& t) { Once(t.a, "Draw", [&t] { t.a->Destroy(1); }); },
       {},
       DrawWindows,
       "B.Draw A.Draw A.Destroy C.Destroy",
       2},
      {"C destroys B while the tiles are marked",
       [](Tree& t) { Once(t.c, "MarkTile", [&t] { t.b->Destroy(1); }); },
       {},
       MarkAllTiles,
       "C.MarkTile B.Destroy A.MarkTile",
       1},
      {"A destroys B while the tiles are unmarked",
       [](Tree& t) { Once(t.a, "UnmarkTile", [&t] { t.b->Destroy(1); }); },
       {},
       UnmarkAllTiles,
       "C.UnmarkTile A.UnmarkTile B.Destroy",
       1},
  };
  for (const DestroyCase& c : cases) {
    // FreedWindows runs on from test to test, so only the difference counts. It is compared while
    // the tree is still alive, which keeps the survivors' teardown out of it.
    int freedBefore = vyktest::FreedWindows;
    {
      Tree t;
      c.arm(t);
      std::string last;
      if (!c.frames.empty()) {
        last = RunFrames(c.frames);
      } else {
        CallLog.clear();
        c.pass();
        last = Join(CallLog, " ");
      }
      EXPECT_EQ(last, c.calls) << c.what;
      EXPECT_EQ(DeadWindowCount(), 0) << c.what;
      EXPECT_EQ(vyktest::FreedWindows - freedBefore, c.freed) << c.what;
      EXPECT_EQ(LeftDragSource, nullptr) << c.what;
      EXPECT_EQ(LeftDragActive, 0) << c.what;
      // The survivors still work: another of each pass.
      vyktest::PollFrame({150, 80});
      // Nothing is compared here: the passes must simply get through the relinked lists, or
      // through no root at all after the case that destroys the whole tree. The hooks have already
      // run, so none fires again.
      DispatchWindowMouse();
      UpdateWindows();
      DrawWindows();
    }
  }
}

TEST(WindowDestroyTest, DeadWindowsAreUnlinkedAtOnceAndFreedAfterThePass) {
  Tree t;
  // Starting values the hook should not leave behind: -1 is no child count, and found is not null,
  // so the checks after the pass also prove that the hook ran.
  int32_t countInside = -1;
  Window* found = t.a;
  // Siblings update front to back, so A and C have had their turn when B destroys them.
  t.b->hooks["Update"] = [&] {
    t.a->Destroy(1);
    countInside = WindowRoot->childCount;
    found = WindowRoot->FindChild(1);
    // A and C are out of the lists, but their memory is kept until the pass ends, which is why the
    // calls through t.a below are allowed.
    EXPECT_EQ(DeadWindowCount(), 2);
    // A stale pointer to the dead window changes nothing.
    WindowRoot->RemoveChild(t.a);
    WindowRoot->BringToFront(t.a);
    // Destroying a dead window again must not queue it a second time: the count stays at 2.
    t.a->Destroy(1);
    EXPECT_EQ(WindowRoot->childCount, 1);
    EXPECT_EQ(WindowRoot->firstChild, t.b);
    EXPECT_EQ(DeadWindowCount(), 2);
  };
  UpdateWindows();
  EXPECT_EQ(countInside, 1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(DeadWindowCount(), 0);
  // Outside a pass the memory goes at once.
  int freed = vyktest::FreedWindows;
  t.b->Destroy(1);
  EXPECT_EQ(vyktest::FreedWindows, freed + 1);
  EXPECT_EQ(WindowRoot->childCount, 0);
}

}  // namespace
