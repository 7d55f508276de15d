// The field root: its reports for clicks, holds, right clicks and the walking keys, the direction cursor, and
// the mouse reaching field objects through the display list, frame by frame with scripted input.
#include "field/root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/events.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/player.h"
#include "gfx/cursor.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "platform/headless/control.h"
#include "tests/support/field_teardown.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/objects.h"
#include "ui/message.h"

namespace {

// The root's report codes in the order they came. SetUp clears them, and each test that loops over
// cases clears them again per case, so one comparison checks both which codes came and how many.
std::vector<int32_t> Codes;
// SetUp hands this to CreateWindowRoot to receive the reports. A report with an id other than 0
// fails the test that caused it; the last two arguments are not looked at.
void RecordCode(int32_t id, int32_t code, int32_t, int32_t) {
  EXPECT_EQ(id, 0);
  Codes.push_back(code);
}

// One list shared by all the objects, so it also fixes the order of calls between them, such as
// one object's enter before another's leave.
std::vector<std::string> Log;

// An object hit over its 48 x 32 sprite (or everywhere), logging what it gets; it may destroy itself or
// another object when a call comes.
class LoggingObject : public FieldObject {
 public:
  LoggingObject(Window* parent, std::string name) : FieldObject(parent), name(std::move(name)) {}
  int32_t HitTest() override {
    // Adding the scroll turns the pointer's field position into map pixels, the unit of pixelX and
    // pixelY. The box is half open: an object at x 292 is hit from 268 to 315.
    const int32_t x = InputState.fieldX + FieldGround.scrollX, y = InputState.fieldY + FieldGround.scrollY;
    return everywhere || (x >= pixelX - 24 && x < pixelX + 24 && y >= pixelY - 16 && y < pixelY + 16);
  }
  void OnLeftPress() override { Note("LeftPress"); }
  void OnLeftRelease() override { Note("LeftRelease"); }
  void OnLeftClick() override { Note("LeftClick"); }
  void OnMouseEnter() override { Note("MouseEnter"); }
  void OnMouseLeave() override { Note("MouseLeave"); }
  void OnLeftDragEnter(Window*) override { Note("LeftDragEnter"); }
  // The source is told apart only for the field root, which is the source when a drag began on the
  // ground.
  void OnLeftDrop(Window* source) override { Note(source == FieldRootWindow ? "LeftDrop(root)" : "LeftDrop"); }
  // The entry is logged before the Destroy, so the call that triggers it still shows. No member is
  // used afterwards, because the object destroyed may be this one.
  void Note(const std::string& what) {
    Log.push_back(name + "." + what);
    if (what == destroyOn) (victim ? victim : this)->Destroy(1);
  }
  std::string name;
  bool everywhere = false;
  // The bare call name, such as LeftPress, without the object's name in front.
  std::string destroyOn;
  // Null makes the object destroy itself.
  Window* victim = nullptr;
};

class FieldRootTest : public HeadlessTest {
 protected:
  // These globals outlive a test, so each one is put back here. The order matters: the window root
  // must exist before the field root is made as its child, and the slots are reset before the bank
  // is read into one.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetSpriteSlots();
    Codes.clear();
    Log.clear();
    CreateWindowRoot(RecordCode);
    FieldRootWindow = new FieldRoot(WindowRoot);
    FieldScene.Reset();
    FieldScene.controlMode = 1;
    EventRunner.Reset();
    // No direction is pending.
    WalkKeyDirection = -1;
    KeyboardLayout = 0;
    FieldGround = MapChipSet{};
    SetCurrentMapChipSet(&FieldGround);
    // Two boxes, each offset by half its size so that it is centred on the object's pixel. The
    // case with frame 3 relies on the slot holding no more than these.
    std::vector<uint8_t> bank =
        writers::WriteSpriteBank({}, {vyktest::Box(48, 32, 1, -24, -16), vyktest::Box(48, 32, 2, -24, -16)});
    slot_ = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "objects");
    // Screen x 300 is field x 292, the centre many tests give their objects. The frame after it
    // lets the pointer settle before a test adds objects or presses a button.
    Mouse(300, 200);
    Frame();
  }
  void TearDown() override {
    vyktest::TearDownField();
    FreeAllSpriteSlots();
    HeadlessTest::TearDown();
  }

  // One field frame as the loop runs it: the poll, the mouse pass, the update pass.
  static void Frame() {
    // All input applied since the last frame is taken up by this one poll, so a move and a release
    // scripted together arrive in the same frame.
    plat::headless::AdvanceClock(33);
    PollInput();
    DispatchWindowMouse();
    UpdateWindows();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Screen pixels (the field x is 8 less).
  void Mouse(int x, int y) { Apply("mouse " + std::to_string(x) + " " + std::to_string(y)); }
  void Left(bool down) { Apply(std::string("button left ") + (down ? "down" : "up")); }
  void Key(const char* name, bool down) { Apply(std::string("key ") + name + (down ? " down" : " up")); }

  // An object whose 48 x 32 sprite is centred on map pixel (x, y) (the camera at 0: screen x is x + 8).
  LoggingObject* Object(const std::string& name, int32_t x, int32_t y, int32_t layer = 1, int32_t frame = 1) {
    // The tests hold only a borrowed pointer to this child of the field root: they end an object
    // early with Destroy(1) and do not delete it.
    LoggingObject* o = new LoggingObject(FieldRootWindow, name);
    o->tileX = x / 48;
    o->tileY = y / 32;
    o->pixelX = x;
    o->pixelY = y;
    o->layer = layer;
    o->spriteSlot = slot_;
    o->frame = frame;
    return o;
  }
  // Presses the left button, holds it for the frames after the press frame, then releases it.
  void Click(int heldFrames) {
    Left(true);
    Frame();
    Frames(heldFrames);
    Left(false);
    Frame();
  }

  int slot_ = -1;
};

// Frames the button is down counting the press frame, and the reports of the whole click. The press sets the
// hold to 1 and that frame's update counts it, so the hold is one more than the frames down: the release
// after 9 frames (a hold of 10) reports 6 then 2, after 10 frames 6 then 1.
TEST_F(FieldRootTest, ClicksAndHoldsOnTheGroundReportByTheirLength) {
  struct Case {
    int downFrames;
    std::vector<int32_t> codes;
  } cases[] = {
      {1, {2}}, {8, {2}}, {9, {6, 2}}, {10, {6, 1}}, {40, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.downFrames);
    Codes.clear();
    Click(c.downFrames - 1);
    EXPECT_EQ(Codes, c.codes);
    EXPECT_EQ(FieldRootWindow->holdCounter, 0);
    Frames(3);
    EXPECT_EQ(Codes, c.codes) << "nothing more once released";
  }
}

TEST_F(FieldRootTest, TheHoldReportComesOnItsTenthCountAndTheReleaseResetsTheCursor) {
  Left(true);
  Frame();
  EXPECT_EQ(FieldRootWindow->holdCounter, 2) << "the press sets 1 and the same frame's update counts";
  // Eight frames down make a hold of 9, one short of the report; the next frame brings it to 10.
  Frames(7);
  EXPECT_TRUE(Codes.empty());
  Frame();
  EXPECT_EQ(Codes, std::vector<int32_t>{6});
  EXPECT_EQ(FieldRootWindow->holdCounter, 10);
  // The tenth frame down, which makes the release report 1 instead of 2.
  Frame();
  SetMouseCursorShape(5);
  Left(false);
  Frame();
  EXPECT_EQ(Codes, (std::vector<int32_t>{6, 1}));
  EXPECT_EQ(MouseCursor.shape, 0);
}

TEST_F(FieldRootTest, AnOpenMessageWindowOrTheInputLockResetsTheHold) {
  for (int lockCase = 0; lockCase < 2; ++lockCase) {
    SCOPED_TRACE(lockCase ? "input lock" : "message window");
    Codes.clear();
    Left(true);
    Frame();
    // The hold stands at 5 by now, so the 0 expected below can only come from a reset.
    Frames(3);
    int32_t slot = -1;
    if (lockCase) {
      EventRunner.inputLock = 1;
    } else {
      slot = OpenMessageWindow(400, 400, 400, 400, 100, 40, "A", 1, 5, -1, 0, 0, kNoColourOverride);
      ASSERT_GE(slot, 0);
    }
    Frame();
    EXPECT_EQ(FieldRootWindow->holdCounter, 0);
    EventRunner.inputLock = 0;
    if (slot >= 0) MessageWindowTable[slot]->Destroy(1);
    // The button is still down, for longer than a fresh hold would need to report 6.
    Frames(12);
    EXPECT_EQ(FieldRootWindow->holdCounter, 0) << "a hold starts only at a press";
    Left(false);
    Frame();
    EXPECT_TRUE(Codes.empty());
  }
}

TEST_F(FieldRootTest, OutsidePlayerControlNothingOnTheFieldTakesTheMouse) {
  Object("person", 300 - 8, 200);
  FieldScene.controlMode = 0;
  Click(0);
  Apply("button right down");
  Frame();
  Apply("button right up");
  Frame();
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(Codes.empty());
  FieldScene.controlMode = 1;
  Frame();
  Click(0);
  EXPECT_EQ(Log, (std::vector<std::string>{"person.MouseEnter", "person.LeftPress", "person.LeftRelease",
                                           "person.LeftClick"}));
  EXPECT_TRUE(Codes.empty()) << "a press that an object took starts no hold";
}

TEST_F(FieldRootTest, ARightClickOnTheGroundOrOnAnObjectReportsFive) {
  Object("person", 100, 100);
  // Screen x 300 is bare ground; 108 is field x 100, the centre of the person.
  for (int x : {300, 108}) {
    SCOPED_TRACE(x);
    Codes.clear();
    Mouse(x, 100);
    Frame();
    Apply("button right down");
    Frame();
    Apply("button right up");
    Frame();
    EXPECT_EQ(Codes, std::vector<int32_t>{5});
  }
  // A right drag from the object that ends on the ground counts as a right click too.
  Codes.clear();
  Apply("button right down");
  Frame();
  Mouse(300, 200);
  Frame();
  Apply("button right up");
  Frame();
  EXPECT_EQ(Codes, std::vector<int32_t>{5});
}

TEST_F(FieldRootTest, OnlyObjectsThatShowASpriteOnTheViewTakeTheMouse) {
  // Screen x is field x + 8 and the sprite reaches 24 to each side: a centre at 623 - 8 + 24 = 639
  // has its left edge at field 615, screen 623. In y there is no such shift, only the half height
  // of 16.
  struct Case {
    const char* what;
    int32_t x, y, frame;
    bool taken;
  } cases[] = {
      {"on the view", 292, 200, 1, true},
      {"frame 0", 292, 200, 0, false},
      {"frame past the slot's sprites", 292, 200, 3, false},
      {"left edge at x 623", 623 - 8 + 24, 200, 1, true},
      {"left edge at x 624", 624 - 8 + 24, 200, 1, false},
      {"ends at x 0", -8 - 24, 200, 1, true},
      {"ends at x -1", -8 - 25, 200, 1, false},
      {"top at y 479", 292, 479 + 16, 1, true},
      {"top at y 480", 292, 480 + 16, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingObject* o = Object("o", c.x, c.y, 1, c.frame);
    // The object's own hit test now accepts any point, so only the root's check of the sprite and
    // the view decides.
    o->everywhere = true;
    Log.clear();
    Codes.clear();
    Click(0);
    EXPECT_EQ(!Log.empty(), c.taken);
    EXPECT_EQ(Codes, c.taken ? std::vector<int32_t>{} : std::vector<int32_t>{2});
    // It would otherwise take the clicks of the later cases as well.
    o->Destroy(1);
  }
}

TEST_F(FieldRootTest, LowerLayersAndThenLowerObjectsTakeTheMouseFirst) {
  Object("back", 292, 195, 1);
  Object("front", 292, 205, 1);
  Frame();
  EXPECT_EQ(Log, std::vector<std::string>{"front.MouseEnter"}) << "the larger screen y first";
  // All three sprites cover the pointer at y 200. This one has the smallest y, so only its layer
  // can put it first.
  Object("ground", 292, 190, 0);
  Log.clear();
  Frame();
  EXPECT_EQ(Log, (std::vector<std::string>{"ground.MouseEnter", "front.MouseLeave"})) << "layer 0 before layer 1";
}

TEST_F(FieldRootTest, ObjectsThatDestroyThemselvesDuringTheWalkGetNothingMore) {
  LoggingObject* front = Object("front", 292, 205);
  Object("back", 292, 195);
  Frame();
  front->destroyOn = "LeftPress";
  Left(true);
  Frame();
  EXPECT_EQ(Log, (std::vector<std::string>{"front.MouseEnter", "front.LeftPress"}));
  EXPECT_EQ(FieldRootWindow->childCount, 1);
  Left(false);
  Frame();
  EXPECT_EQ(Log, (std::vector<std::string>{"front.MouseEnter", "front.LeftPress", "back.MouseEnter",
                                           "back.LeftRelease"}))
      << "the press was not seen on the one behind: no click";
}

TEST_F(FieldRootTest, AnObjectDestroyedByAnotherDuringTheWalkGetsNothing) {
  LoggingObject* front = Object("front", 292, 205);
  LoggingObject* back = Object("back", 292, 195);
  // This gives the back object the pointer at screen (100, 100), far outside the front one's box,
  // so it has an enter to be followed by a leave.
  back->everywhere = true;
  Mouse(100, 100);
  Frame();
  front->destroyOn = "MouseEnter";
  front->victim = back;
  Mouse(300, 205);
  Frame();
  EXPECT_EQ(Log, (std::vector<std::string>{"back.MouseEnter", "front.MouseEnter"}))
      << "covered by the front one, the back one would have had its leave";
  EXPECT_EQ(FieldRootWindow->childCount, 1);
}

TEST_F(FieldRootTest, ADragFromTheGroundEndsLikeAReleaseWhereverItEnds) {
  Object("person", 100, 100);
  struct Case {
    int heldFrames;
    int endX;
    std::vector<std::string> log;
    int32_t code;
  } cases[] = {
      {3, 108, {"person.LeftDragEnter", "person.LeftDrop(root)"}, 2},
      {15, 108, {"person.LeftDragEnter", "person.LeftDrop(root)"}, 1},
      {3, 400, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heldFrames);
    Mouse(300, 200);
    Frame();
    // Cleared after the pointer is back on the ground, so that leaving the person of the case
    // before is not counted.
    Log.clear();
    Codes.clear();
    Left(true);
    Frame();
    Mouse(301, 200);  // a held move begins the root's drag
    Frame();
    EXPECT_EQ(LeftDragSource, FieldRootWindow);
    // The press frame and the move frame are already two of the held frames.
    Frames(c.heldFrames - 2);
    Mouse(c.endX, c.endX == 108 ? 100 : 200);
    Left(false);
    Frame();
    EXPECT_EQ(Log, c.log);
    // Calling back() on an empty vector is undefined, so the test must stop here. Only the last
    // code is compared, since the long hold reports 6 before its 1.
    ASSERT_FALSE(Codes.empty());
    EXPECT_EQ(Codes.back(), c.code);
    EXPECT_EQ(LeftDragActive, 0);
  }
}

// Keys down together and the direction the root reports with code 8 (a later key of Up, Right, Down, Left
// wins); with Control held (layout 0) the arrows move the cursor instead.
TEST_F(FieldRootTest, TheWalkingKeysSetTheDirectionALaterKeyWinning) {
  // Keys are pressed in the order listed. RIGHT then UP still gives 1, so the place in the root's
  // order decides, not which key went down last.
  struct Case {
    std::vector<const char*> keys;
    int32_t direction;
  } cases[] = {
      {{"UP"}, 0},         {{"RIGHT"}, 1},      {{"DOWN"}, 2},        {{"LEFT"}, 3},
      {{"UP", "LEFT"}, 3}, {{"UP", "DOWN"}, 2}, {{"RIGHT", "UP"}, 1}, {{"CONTROL", "UP"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    // The direction of the case before is still pending, and the Control case must show that it
    // stays at -1.
    WalkKeyDirection = -1;
    Codes.clear();
    for (const char* k : c.keys) Key(k, true);
    Frame();
    EXPECT_EQ(WalkKeyDirection, c.direction);
    EXPECT_EQ(Codes, c.direction < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{8});
    for (const char* k : c.keys) Key(k, false);
    Frame();
    EXPECT_EQ(WalkKeyDirection, c.direction) << "the direction stays pending until the player takes it";
  }
  WalkKeyDirection = 2;
  EventRunner.inputLock = 1;
  Codes.clear();
  Frame();
  EXPECT_TRUE(Codes.empty()) << "no key reports under the input lock";
}

TEST_F(FieldRootTest, WhileThePausedFieldShowsTheMenusTheRootOnlyResetsTheCursor) {
  FieldScene.paused = 1;
  SetMouseCursorShape(7);
  // A pending direction other than the 0 that UP would set, so an unchanged 1 shows the key was
  // not taken.
  WalkKeyDirection = 1;
  Key("UP", true);
  Left(true);
  Frame();
  Frames(12);
  EXPECT_EQ(MouseCursor.shape, 0);
  EXPECT_EQ(WalkKeyDirection, 1);
  EXPECT_EQ(Codes, std::vector<int32_t>{}) << "no hold counts while paused";
  Key("UP", false);
  Left(false);
  Frame();
  // Unlike the input lock, which resets the hold and leaves the release silent, the pause lets the
  // press end in a report. It is 2 even after 13 frames down, because none of them counted.
  EXPECT_EQ(Codes, std::vector<int32_t>{2}) << "a click on the ground (it closes the camp windows)";
  FieldScene.paused = 0;
}

}  // namespace
