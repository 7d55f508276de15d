// Field people over a written map: the wander inside the rectangle, the marks on the terrain, talking by a
// click (the player walks up; the planted event runs, or the next balloon line opens), the balloon's place,
// the wait for a free message window, the walk to a tile, and the saved block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "event/flags.h"
#include "tests/field/actors_fixture.h"
#include "tools/writers/scrambled.h"

namespace {

using vyktest::ActorsTest;

// An open 12 x 8 field inside a wall (walled up to 14 x 16 by the fixture).
std::vector<std::string> OpenField() {
  std::vector<std::string> rows(8, "#..........#");
  rows[0] = rows[7] = "############";
  return rows;
}

writers::MapPerson Kana(int32_t x, int32_t y, std::array<int32_t, 3> messages = {0, 1, 2}) {
  return {.name = "kana", .number = 1, .tileX = x, .tileY = y, .messages = messages};
}

const std::vector<std::string> kLines = {"いらっしゃい", "北は森です。", "さようなら"};

// The characters' marks (bit 7) on the map.
std::vector<std::pair<int32_t, int32_t>> Marked(int32_t width, int32_t height) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (FieldMap.terrain[y * width + x] & 0x80) cells.emplace_back(x, y);
    }
  }
  return cells;
}

TEST_F(ActorsTest, APersonIsBuiltFromItsRecord) {
  writers::MapPerson p = Kana(4, 3);
  p.x1 = 6, p.y1 = 5, p.x2 = 2, p.y2 = 1;  // corners in either order
  Enter({.rows = OpenField(),
         .people = {p,
                    {.name = "kana", .number = 2, .tileX = 40, .tileY = 3},
                    {.name = "kana", .number = 3, .tileX = 9999, .tileY = 7}},
         .messages = kLines});
  const FieldNpc* n = Person(0);
  EXPECT_EQ(n->tileX, 4);
  EXPECT_EQ(n->pixelX, 4 * 48 + 24);
  EXPECT_EQ(n->pixelY, 3 * 32 + 16);
  EXPECT_EQ(n->rect.x1, 2);
  EXPECT_EQ(n->rect.y1, 1);
  EXPECT_EQ(n->rect.x2, 6);
  EXPECT_EQ(n->rect.y2, 5);
  EXPECT_EQ(n->facing, 2);
  EXPECT_EQ(n->state, kNpcIdle);
  EXPECT_EQ(n->countdown, 1);
  EXPECT_EQ(n->talkWindow, -1);
  EXPECT_EQ(n->eventNumber, -1);
  EXPECT_EQ(n->layer, 1);
  EXPECT_GT(n->frame, 0) << "standing, facing down";
  EXPECT_EQ(Person(1)->tileX, kNotPlaced) << "a record tile outside the map places nobody";
  // A record that places nobody keeps its tile y, and a saved game holds it.
  EXPECT_EQ(Person(2)->tileX, kNotPlaced);
  EXPECT_EQ(Person(2)->tileY, 7);
  EXPECT_EQ(Person(2)->pixelY, 7 * 32 + 16);
  const std::vector<uint8_t> plain = SavedPlain("npc.sav", [](int32_t file) { return SaveNpc(Person(2), file); });
  EXPECT_EQ(Get(plain, 4), 7);
}

TEST_F(ActorsTest, APersonWandersInsideItsRectangleAndMarksOnlyItsCells) {
  writers::MapPerson p = Kana(3, 3);
  p.x1 = 2, p.y1 = 2, p.x2 = 6, p.y2 = 4;
  Enter({.rows = OpenField(), .people = {p}, .messages = kLines});
  GameSrand(12345);
  std::set<std::pair<int32_t, int32_t>> visited;
  int walking = 0;
  for (int i = 0; i < 3000; ++i) {
    Frame();
    const FieldNpc* n = Person(0);
    ASSERT_GE(n->tileX, 2);
    ASSERT_LE(n->tileX, 6);
    ASSERT_GE(n->tileY, 2);
    ASSERT_LE(n->tileY, 4);
    visited.insert({n->tileX, n->tileY});
    walking += n->state == kNpcWalking;
    // Its own cell, and the next one while it walks: no trail of marks.
    const auto marks = Marked(width_, 16);
    ASSERT_GE(marks.size(), 1u);
    ASSERT_LE(marks.size(), 2u);
    for (auto [x, y] : marks) {
      ASSERT_LE(std::abs(x - n->tileX) + std::abs(y - n->tileY), 1);
    }
  }
  EXPECT_GE(visited.size(), 10u) << "it walks about the 15 tiles";
  EXPECT_GT(walking, 300);
}

TEST_F(ActorsTest, APersonWithoutARectangleNeverWalksButTurnsAndTalks) {
  Enter({.rows = OpenField(), .people = {Kana(4, 3)}, .messages = kLines, .playerX = 8, .playerY = 3});
  Frames(300);
  EXPECT_EQ(Person(0)->tileX, 4);
  EXPECT_EQ(Person(0)->state, kNpcIdle);
  ClickPerson(0);
  ASSERT_GT(Until([] { return Person(0)->talkWindow != -1; }), 0);
  EXPECT_EQ(Balloon(Person(0)), kLines[0]);
  EXPECT_EQ(Person(0)->tileX, 4);
  EXPECT_EQ(Person(0)->facing, 1) << "it turned to the player on its right";
  EXPECT_EQ(Player->tileX, 5) << "the player walked up beside it";
  EXPECT_EQ(Player->facing, 3);
  EXPECT_EQ(Player->walkState, kPlayerStanding);
}

// A click on a wandering person: the player walks up, and the balloon opens above the person with its first
// line once the player stands within reach; the player stops and they face each other.
TEST_F(ActorsTest, AClickSendsThePlayerAndTheFirstLineOpensWhenItArrives) {
  writers::MapPerson p = Kana(3, 3);
  p.x1 = 2, p.y1 = 2, p.x2 = 4, p.y2 = 4;
  Enter({.rows = OpenField(), .people = {p}, .messages = kLines, .playerX = 9, .playerY = 5});
  GameSrand(99);
  Frames(40);
  ClickPerson(0);
  EXPECT_NE(Player->command, kPlayerNoCommand);
  const int frames = Until([] { return Person(0)->talkWindow != -1; });
  ASSERT_GT(frames, 0);
  const FieldNpc* n = Person(0);
  EXPECT_EQ(n->state, kNpcTalking);
  EXPECT_EQ(Balloon(n), kLines[0]);
  EXPECT_EQ(n->messageCursor, 1);
  EXPECT_LE(std::abs(Player->tileX - n->tileX), 3);
  EXPECT_LE(std::abs(Player->tileY - n->tileY), 3);
  EXPECT_EQ(Player->walkState, kPlayerStanding);
  EXPECT_EQ(Player->targetX, n->tileX);
  EXPECT_EQ(Player->targetY, n->tileY);
  const MessageWindow* w = MessageWindowTable[n->talkWindow];
  EXPECT_EQ(w->speakerX, n->pixelX - FieldGround.scrollX + 8) << "the tail points at the person";
  EXPECT_EQ(w->tail, 1);
  EXPECT_EQ(w->waitForClick, 1);
  // While the balloon is open the person waits; once it has closed, the person is idle again.
  const int32_t tileX = n->tileX;
  Frames(50);
  EXPECT_EQ(Person(0)->state, kNpcTalking);
  EXPECT_EQ(Person(0)->tileX, tileX);
  CloseBalloon(n);
  Frame();
  EXPECT_EQ(Person(0)->talkWindow, -1);
  EXPECT_EQ(Person(0)->state, kNpcIdle);
}

// Lines 5, -1, 7 said three times: 5, 7, 5 (the skipped -1 moves the cursor itself); an index the table lacks
// is passed over as -1 is.
TEST_F(ActorsTest, BalloonLinesComeInOrderPassingOverMissingOnes) {
  struct Case {
    std::array<int32_t, 3> messages;
    std::vector<int32_t> said;
  } cases[] = {
      {{5, -1, 7}, {5, 7, 5, 7}},
      {{-1, 6, -1}, {6, 6}},
      {{99, 2, -5}, {2, 2}},
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 8; ++i) texts.push_back("line " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.messages[0]) + " " + std::to_string(c.messages[1]));
    Enter(
        {.rows = OpenField(), .people = {Kana(4, 3, c.messages)}, .messages = texts, .playerX = 6, .playerY = 3});
    for (int32_t expected : c.said) {
      ClickPerson(0);
      ASSERT_GT(Until([] { return Person(0)->talkWindow != -1; }), 0);
      EXPECT_EQ(Balloon(Person(0)), texts[expected]);
      CloseBalloon(Person(0));
      ASSERT_GT(Until([] { return Person(0)->state == kNpcIdle; }), 0);
    }
  }
}

// A line whose offset lies at or past the end of the map's text is no text: the person passes over it as over
// -1, and its map loads (the offsets are tested where a text is used).
TEST_F(ActorsTest, ALineWhoseOffsetLiesPastTheTextIsPassedOver) {
  const std::vector<std::string> texts = {"一", "二", "三"};  // 2 bytes and a NUL each: 9 bytes of text
  Enter({.rows = OpenField(),
         .people = {Kana(4, 3, {0, 1, 2})},
         .messages = texts,
         .messageOffsets = {9, 3, 0xFFFFFFFFu},
         .playerX = 6,
         .playerY = 3});
  for (int k = 0; k < 2; ++k) {
    ClickPerson(0);
    ASSERT_GT(Until([] { return Person(0)->talkWindow != -1; }), 0);
    EXPECT_EQ(Balloon(Person(0)), texts[1]);
    CloseBalloon(Person(0));
    ASSERT_GT(Until([] { return Person(0)->state == kNpcIdle; }), 0);
  }
}

TEST_F(ActorsTest, APersonWithNoLinesAndNoEventOnlyLetsThePlayerWalkUp) {
  Enter(
      {.rows = OpenField(), .people = {Kana(4, 3, {-1, -1, -1})}, .messages = kLines, .playerX = 8, .playerY = 3});
  ClickPerson(0);
  Frames(120);
  EXPECT_EQ(CountMessageWindows(), 0);
  EXPECT_EQ(Player->tileX, 5);
  EXPECT_EQ(Person(0)->state, kNpcIdle);
}

// With all 20 message windows in use the balloon waits, the cursor unmoved, and opens in the first slot that
// comes free on a later frame.
TEST_F(ActorsTest, WithEveryMessageWindowInUseTheBalloonWaitsForAFreeOne) {
  Enter({.rows = OpenField(), .people = {Kana(4, 3)}, .messages = kLines, .playerX = 6, .playerY = 3});
  for (int i = 0; i < kMessageWindowSlots; ++i) {
    ASSERT_EQ(OpenMessageWindow(0, 0, 0, 0, 40, 40, "x", 0, 30, -1, 0, 0, kNoColourOverride), i);
  }
  ClickPerson(0);
  Frames(60);
  const FieldNpc* n = Person(0);
  EXPECT_EQ(n->state, kNpcTalking);
  EXPECT_EQ(n->talkWindow, -1);
  EXPECT_EQ(n->messageCursor, 0);
  MessageWindowTable[13]->Destroy(1);
  Frame();
  EXPECT_EQ(n->talkWindow, 13);
  EXPECT_EQ(Balloon(n), kLines[0]);
  EXPECT_EQ(n->messageCursor, 1);
}

// The balloon goes to the person's right below screen x 400 and to its left from 400 on, kept inside the
// screen; it stands 72 pixels above the person, not above the screen's top.
TEST_F(ActorsTest, TheBalloonsPlaceFollowsThePersonsScreenPosition) {
  // Boxes of 6, 12 and 21 wide characters, 17 pixels each: + 20, + 16 wide (138, 240, and 20 characters on the
  // first of two lines of the third: 376); 40 high, the third 64.
  const std::vector<std::string> lines = {"いらっしゃい", "いらっしゃいいらっしゃい",
                                          "いらっしゃいいらっしゃいいらっしゃいいらっし"};
  struct Case {
    int32_t line, screenX, screenY;
    int32_t x, y;  // the box, play-area
  } cases[] = {
      {0, 399, 200, 399 + 24, 200 - 40 - 72},  // right of the person
      {0, 400, 200, 400 - 138 - 24, 88},       // left of it
      {0, 100, 112, 124, 0},                   // at the top
      {0, 100, 111, 124, 0},                   // not above it
      {1, 355, 200, 379, 88},                  // 379 + 240 = 619
      {1, 356, 200, 380, 88},                  // held at 620 - 240
      {1, 399, 200, 380, 88},
      {2, 406, 200, 6, 64},
      {2, 405, 200, 5, 64},
      {2, 404, 200, 5, 64},  // held at 5
  };
  Enter({.rows = OpenField(), .people = {Kana(4, 3)}, .messages = lines, .playerX = 5, .playerY = 3});
  FieldNpc* n = Person(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " at " + std::to_string(c.screenX) + "," + std::to_string(c.screenY));
    n->messages[0] = c.line;
    n->messageCursor = 0;
    n->state = kNpcTalking;
    n->talkWindow = -1;
    Player->command = kPlayerWalkToTile;
    Player->walkState = kPlayerStanding;
    Player->targetX = 4;
    Player->targetY = 3;
    FieldGround.scrollX = n->pixelX - c.screenX;
    FieldGround.scrollY = n->pixelY - c.screenY;
    NpcTalkStep(n);
    ASSERT_NE(n->talkWindow, -1);
    const MessageWindow* w = MessageWindowTable[n->talkWindow];
    EXPECT_EQ(w->boxX - 8, c.x);
    EXPECT_EQ(w->boxY, c.y);
    EXPECT_EQ(w->speakerX - 8, c.screenX);
    EXPECT_EQ(w->speakerY, c.screenY);
    CloseBalloon(n);
  }
}

// A talk condition plants its event on the talking person; once the player stands near, the event runs, once,
// and the person forgets it.
TEST_F(ActorsTest, APlantedEventRunsOnceThePlayerComesNear) {
  writers::EventBlockWriter events;
  events.Event(7, 1000).Cond(13, {0}).CmdN(72, {30, 1}).CmdN(52).CmdN(54);
  Enter({.rows = OpenField(),
         .people = {Kana(4, 3)},
         .messages = kLines,
         .events = events.Bytes(),
         .playerX = 9,
         .playerY = 3});
  ClickPerson(0);
  ASSERT_GT(Until([] { return FlagBankA[30] != 0; }), 0);
  EXPECT_EQ(FlagBankA[30], 1) << "the event ran once";
  EXPECT_EQ(Person(0)->eventNumber, -1);
  EXPECT_EQ(Person(0)->state, kNpcIdle);
  EXPECT_EQ(CountMessageWindows(), 0) << "no balloon instead of the event";
  Frames(60);
  EXPECT_EQ(FlagBankA[30], 1);
}

// While the world map is shown a click on a person is a click on the ground: the player walks to the tile.
TEST_F(ActorsTest, WhileTheWorldMapIsShownClicksDoNotReachPeople) {
  Enter({.rows = OpenField(), .people = {Kana(4, 3)}, .messages = kLines, .playerX = 8, .playerY = 3});
  WorldMapShown = 1;
  ClickPerson(0);
  EXPECT_EQ(Person(0)->talkRequest, 0);
  EXPECT_EQ(Player->targetX, 4) << "the tile under the click";
  WorldMapShown = 0;
  Frames(100);
  EXPECT_EQ(CountMessageWindows(), 0);
  EXPECT_EQ(Person(0)->state, kNpcIdle);
}

// In a corridor whose far end another character blocks, a person waits and plans again three times, then
// picks a new destination.
TEST_F(ActorsTest, ThreeFailedReplansLeadToANewWander) {
  std::vector<std::string> rows = {"############", "#.....c....#", "############"};
  writers::MapPerson p = Kana(1, 1);
  p.x1 = 1, p.y1 = 1, p.x2 = 10, p.y2 = 1;
  Enter({.rows = rows, .people = {p}, .messages = kLines});
  FieldNpc* n = Person(0);
  n->state = kNpcWaiting;  // no wander of its own before the walk
  n->countdown = 1000;
  NpcWalkTo(n, 9, 1);
  ASSERT_EQ(n->state, kNpcWalking);
  std::vector<int32_t> retries;
  const int frames = Until([&] {
    if (retries.empty() || retries.back() != n->retries) retries.push_back(n->retries);
    return n->retries == 0 && retries.size() > 1;
  });
  ASSERT_GT(frames, 0);
  EXPECT_EQ(retries, (std::vector<int32_t>{0, 1, 2, 3, 0}));
  EXPECT_NE(n->route.destinationX, 9) << "a new destination";
  EXPECT_EQ(At(6, 1) & 0x01, 0) << "the blocking character's mark taken back";
}

// The characters beside a planning person count as walls for the plan; afterwards exactly those marks are
// taken back, and a character standing on a real wall keeps it.
TEST_F(ActorsTest, TerrainMarksAreUndoneExactlyAsSet) {
  std::vector<std::string> rows = {"############", "#.k.#......#", "#.c.#......#", "#...#......#", "############"};
  writers::MapPerson p = Kana(1, 2);
  p.x1 = 1, p.y1 = 1, p.x2 = 3, p.y2 = 3;
  Enter({.rows = rows, .people = {p}, .messages = kLines});
  GameSrand(5);
  for (int i = 0; i < 400; ++i) {
    Frame();
    ASSERT_EQ(At(2, 1) & 0x01, 0x01) << "the keeper's wall";
    ASSERT_EQ(At(2, 2) & 0x01, 0) << "the character's cell is no wall";
    ASSERT_NE(At(2, 2) & 0x80, 0);
  }
}

// ---- the saved block ----

class NpcSaveTest : public ActorsTest {
 protected:
  std::vector<uint8_t> Saved(const FieldNpc* n) {
    return SavedPlain("npc.sav", [n](int32_t file) { return SaveNpc(n, file); });
  }
  bool Load(FieldNpc* n, const std::vector<uint8_t>& plain) {
    return LoadPlain("npc.sav", plain, [n](int32_t file) { return LoadNpc(n, file); });
  }
  // The object's six words, the rectangle, the route (268 bytes), then the ten words.
  static constexpr size_t kRect = 24, kWords = 24 + 16 + 268;
};

TEST_F(NpcSaveTest, TheBlockIs348BytesAndComesBackWhole) {
  writers::EventBlockWriter events;
  events.Event(7, 1000).Cond(13, {0}).CmdN(72, {30, 1}).CmdN(52).CmdN(54);
  writers::MapPerson p = Kana(3, 3);
  p.x1 = 2, p.y1 = 2, p.x2 = 6, p.y2 = 4;
  Enter({.rows = OpenField(), .people = {p}, .messages = kLines, .events = events.Bytes()});
  GameSrand(3);
  ASSERT_GT(Until([] { return Person(0)->state == kNpcWalking && Person(0)->pixelX % 48 != 24; }), 0);
  FieldNpc* n = Person(0);
  n->messageCursor = 4;
  n->eventNumber = 7;
  const std::vector<uint8_t> plain = Saved(n);
  ASSERT_EQ(plain.size(), 348u);
  EXPECT_EQ(Get(plain, 0), n->tileX);
  EXPECT_EQ(Get(plain, 8), n->pixelX);
  EXPECT_EQ(Get(plain, kRect), 2);
  EXPECT_EQ(Get(plain, kRect + 12), 4);
  EXPECT_EQ(Get(plain, kRect + 16), n->route.destinationX);
  const int32_t words[10] = {n->facing,  n->step,       n->messageCursor, n->state, n->countdown,
                             n->retries, n->talkWindow, n->talkRequest,   7,        n->currentAnimation};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Get(plain, kWords + 4 * i), words[i]) << i;

  const int32_t pixelX = n->pixelX, facing = n->facing, destination = n->route.destinationX;
  Leave();
  Enter({.rows = OpenField(), .people = {p}, .messages = kLines, .events = events.Bytes()});
  n = Person(0);
  ASSERT_TRUE(Load(n, plain));
  EXPECT_EQ(n->pixelX, pixelX);
  EXPECT_EQ(n->facing, facing);
  EXPECT_EQ(n->state, kNpcWalking);
  EXPECT_EQ(n->messageCursor, 4);
  EXPECT_EQ(n->eventNumber, 7);
  EXPECT_EQ(n->route.destinationX, destination);
  EXPECT_EQ(Saved(n), plain);
}

TEST_F(NpcSaveTest, EachLoadedIndexIsCheckedAndABadBlockChangesNothing) {
  writers::EventBlockWriter events;
  events.Event(7, 1000).Cond(13, {0}).CmdN(72, {30, 1}).CmdN(52).CmdN(54);
  Enter({.rows = OpenField(), .people = {Kana(3, 3)}, .messages = kLines, .events = events.Bytes()});
  const std::vector<uint8_t> good = Saved(Person(0));
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
    bool loads;
  } cases[] = {
      // Any tile and pixel, as a warp or a pixel move may leave them (only cells of the map are marked).
      {"tile x 13", 0, 13, true},
      {"tile x 14, off the map", 0, 14, true},
      {"tile x -1", 0, -1, true},
      {"tile x 9999 (not placed)", 0, 9999, true},
      {"tile y 16, off the map", 4, 16, true},
      {"pixel x on the next tile", 8, 4 * 48, true},
      {"pixel x -24", 8, -24, true},
      {"window state 4", 20, 4, false},
      {"rectangle x1 past x2", kRect, 10000, false},
      {"rectangle x1 9999 past x2 (stopped)", kRect, 9999, true},
      {"facing 7", kWords + 0, 7, true},
      {"facing 8", kWords + 0, 8, false},
      {"facing -1", kWords + 0, -1, false},
      {"step 9", kWords + 4, 9, true},
      {"step 10", kWords + 4, 10, false},
      {"message cursor -1", kWords + 8, -1, false},
      {"message cursor 1000", kWords + 8, 1000, true},
      {"state 3", kWords + 12, 3, true},
      {"state 4", kWords + 12, 4, false},
      {"retries 3", kWords + 20, 3, true},
      {"retries 4", kWords + 20, 4, false},
      {"talk window 19", kWords + 24, 19, true},
      {"talk window 20", kWords + 24, 20, false},
      {"talk window -2", kWords + 24, -2, false},
      {"talk request 2", kWords + 28, 2, false},
      {"event 7 (the map's)", kWords + 32, 7, true},
      {"event 8 (no event of the map)", kWords + 32, 8, false},
      {"animation 255", kWords + 36, 255, true},
      {"animation 256", kWords + 36, 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldNpc* n = Person(0);
    n->tileX = 3;
    n->facing = 2;
    n->state = kNpcIdle;
    std::vector<uint8_t> bad = good;
    Put(bad, c.offset, c.value);
    EXPECT_EQ(Load(n, bad), c.loads);
    if (!c.loads) {
      EXPECT_EQ(n->tileX, 3);
      EXPECT_EQ(n->facing, 2);
      EXPECT_EQ(n->state, kNpcIdle);
    }
  }
  std::vector<uint8_t> shortBlock(good.begin(), good.end() - 1);
  EXPECT_FALSE(Load(Person(0), shortBlock));
}

}  // namespace
