// The talk, narration and question commands: each to its window and back, the balloon rule, portraits and
// their masks, full window tables, people out of view, answers into flags, and broken message indexes.
#include "event/dialogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/archive.h"
#include "tests/event/dialogue_fixture.h"

namespace {

using vyktest::kDoneFlag;
using writers::EventBlockWriter;

class TalkTest : public vyktest::DialogueTest {
 protected:
  using Command = std::function<void(EventBlockWriter&)>;
  // The command, run alone, ends the program with "メッセージ異常 " and its name.
  void ExpectMessageError(const Command& command, const char* name) {
    std::string box = FatalBox([&] {
      ClearEventTable();
      Run(command);
      Frame();
    });
    EXPECT_NE(box.find(Utf8("メッセージ異常 ") + name + " "), std::string::npos) << name << ": " << box;
  }
  // Answers the window's text wait: a click for a click window, else frames until it closes by itself.
  void Close(int32_t slot) {
    MessageWindow* w = MessageWindowTable[slot];
    if (w->waitForClick) {
      ASSERT_TRUE(RunToEnd(slot));
      Click();
    }
    EXPECT_LE(RunToClose(slot), 100);
  }
};

struct Placement {
  int32_t speakerX, speakerY, left, top, width, height;
};

// Every member of the three families: the window it opens (the leader stands at screen (200, 300), person 0 at
// (500, 200), text 0 measures 100 x 40 alone), how it closes, and that its event goes on only after that.
TEST_F(TalkTest, EachCommandOpensItsWindowWaitsForItAndComesBack) {
  const std::string withName = "[Cyra]\nABCDEFGHIJ", merc = "[Merc]\nABCDEFGHIJ", alone = "ABCDEFGHIJ";
  const struct {
    int32_t opcode;
    std::vector<int32_t> params;
    Placement at;
    int32_t click, hold;
    bool tail, face;
    std::string text;
  } cases[] = {
      {401, {0}, {200, 300, 224, 164, 116, 64}, 1, 30, true, false, withName},
      {402, {0, 7}, {200, 300, 224, 164, 100, 64}, 0, 7, true, false, withName},
      {403, {0}, {200, 300, 5, 362, 614, 112}, 1, 30, false, true, withName},
      {404, {0, 99, 7}, {200, 300, 5, 362, 614, 112}, 0, 7, false, true, withName},
      {405, {0}, {200, 300, 224, 188, 116, 40}, 1, 30, true, false, alone},
      {406, {0, 7}, {200, 300, 224, 188, 100, 40}, 0, 7, true, false, alone},
      {411, {0, 0}, {500, 200, 360, 64, 116, 64}, 1, 30, true, false, merc},
      {412, {0, 0, 7}, {500, 200, 376, 64, 100, 64}, 0, 7, true, false, merc},
      {413, {0, 0}, {500, 200, 5, 362, 614, 112}, 1, 30, false, true, merc},
      {414, {0, 0, 99, 7}, {500, 200, 5, 362, 614, 112}, 0, 7, false, true, merc},
      {415, {0, 0}, {500, 200, 360, 88, 116, 40}, 1, 30, true, false, alone},
      {416, {0, 0, 7}, {500, 200, 376, 88, 100, 40}, 0, 7, true, false, alone},
      {451, {0}, {312, 30, 5, 10, 614, 40}, 1, 30, false, false, alone},
      {452, {0, 7}, {312, 30, 5, 10, 614, 40}, 0, 7, false, false, alone},
      {453, {0}, {312, 440, 5, 362, 614, 112}, 1, 30, false, false, alone},
      {454, {0, 7}, {312, 440, 5, 362, 614, 112}, 0, 7, false, false, alone},
      {455, {0, 10, 100, 300, 150}, {155, 125, 10, 100, 291, 64}, 1, 30, false, false, alone},
      {456, {0, 300, 150, 10, 100, 7}, {155, 125, 10, 100, 291, 64}, 0, 7, false, false, alone},
  };
  const int baseline = TakenSpriteSlots();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opcode);
    ClearEventTable();
    FlagBankA[kDoneFlag] = 0;
    Run([&](EventBlockWriter& w) {
      if (c.params.size() == 1) w.CmdN(c.opcode, {c.params[0]});
      if (c.params.size() == 2) w.CmdN(c.opcode, {c.params[0], c.params[1]});
      if (c.params.size() == 3) w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2]});
      if (c.params.size() == 4) w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3]});
      if (c.params.size() == 5)
        w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3], c.params[4]});
      if (c.params.size() == 6) {
        w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3], c.params[4], c.params[5]});
      }
    });
    Frame();
    const MessageWindow* w = MessageWindowTable[0];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(
        (std::vector<int32_t>{w->speakerX - 8, w->speakerY, w->boxX - 8, w->boxY, w->boxWidth, w->boxHeight}),
        (std::vector<int32_t>{c.at.speakerX, c.at.speakerY, c.at.left, c.at.top, c.at.width, c.at.height}));
    EXPECT_EQ(w->waitForClick, c.click);
    EXPECT_EQ(w->holdFrames, c.hold);
    EXPECT_EQ(w->tail, c.tail ? 1 : 0);
    EXPECT_EQ(w->faceBank != -1, c.face);
    EXPECT_EQ(std::string(w->textCopy.get()), c.text);
    EXPECT_EQ(CommandSlotTable.slots[0].step, 1);
    Frames(3);
    EXPECT_EQ(FlagBankA[kDoneFlag], 0) << "the event waits for the reader";
    Close(0);
    Frames(2);
    EXPECT_EQ(FlagBankA[kDoneFlag], 1);
    EXPECT_EQ(CommandSlotTable.occupied, 0);
    EXPECT_EQ(TakenSpriteSlots(), baseline) << "the portrait is freed with its window";
  }
}

// The balloon opens beside its speaker: to the right up to x 399, to the left from 400 (never closer than 5 to
// the edge), pulled back near the right edge, and at the top of the screen for a speaker near it.
TEST_F(TalkTest, TheBalloonRule) {
  const struct {
    int32_t sx, sy, width, height, left, top;
  } cases[] = {
      {399, 300, 116, 64, 423, 164}, {400, 300, 116, 64, 260, 164},
      {100, 300, 116, 64, 124, 164}, {428, 300, 400, 64, 5, 164},  // 428 - 400 - 24 = 4: held at 5
      {430, 300, 400, 64, 6, 164},   {480, 300, 500, 64, 5, 164},
      {390, 300, 220, 64, 400, 164},  // 414 > 619 - 220: pulled back to 620 - 220
      {390, 300, 206, 64, 414, 164},  // 414 > 413: pulled back to 620 - 206, the same place
      {390, 300, 205, 64, 414, 164},  // 414 = 619 - 205: stays
      {200, 136, 100, 64, 224, 0},   {200, 135, 100, 64, 224, 0},
      {200, 137, 100, 64, 224, 1},
  };
  for (const auto& c : cases) {
    int32_t left = -1, top = -1;
    PlaceBalloon(c.sx, c.sy, c.width, c.height, &left, &top);
    EXPECT_EQ((std::vector<int32_t>{left, top}), (std::vector<int32_t>{c.left, c.top})) << c.sx << "," << c.sy;
  }
}

// MSGMID's window holds as many 24-pixel lines as the rectangle's height plus 3 has whole 24s (a rectangle 20
// high gets none), and is that many lines and 16 high.
TEST_F(TalkTest, TheRectangleWindowHoldsItsWholeLines) {
  const struct {
    int32_t y1, y2;
    int32_t height;
  } cases[] = {{100, 120, 16}, {100, 121, 40}, {100, 144, 40}, {145, 100, 64},
               {100, 150, 64}, {100, 168, 64}, {100, 169, 88}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y1) + "-" + std::to_string(c.y2));
    ClearEventTable();
    Run([&](EventBlockWriter& w) { w.CmdN(455, {0, 10, c.y1, 300, c.y2}); });
    Frame();
    MessageWindow* w = MessageWindowTable[0];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->boxY, 100);
    EXPECT_EQ(w->boxHeight, c.height);
    w->Destroy(1);
  }
  ClearEventTable();
}

// The portrait's name by speaker, code and zone, and the two files a portrait command reads for it.
TEST_F(TalkTest, PortraitNamesByZone) {
  const struct {
    bool leader;
    const char* code;
    int32_t zone;
    const char* name;
  } cases[] = {
      {true, "CYRA", 1, "lcyray"}, {true, "MERC", 1, "lcyray"},  {true, "CYRA", 0, "lCYRA"},
      {true, "CYRA", 2, "lCYRA"},  {false, "CYRA", 0, "lcyraj"}, {false, "CYRA", 1, "lcyray"},
      {false, "CYRA", 2, "lCYRA"}, {false, "MERC", 1, "lmercy"}, {false, "MERC", 0, "lMERC"},
      {false, "O_IS", 1, "liscy"}, {false, "O_IS", 2, "lO_IS"},  {false, "KANA", 1, "lKANA"},
  };
  for (const auto& c : cases) {
    char name[16];
    PortraitName(c.leader, c.code, c.zone, name);
    EXPECT_STREQ(name, c.name) << c.leader << " " << c.code << " " << c.zone;
  }
  // Through the commands: the speaker's code is characters 3 to 6 of its character's name.
  const struct {
    const char* zone;
    int32_t opcode, person;
    const char* library;
    const char* mask;
  } runs[] = {
      {"01", 403, 0, "lcyray._sp", "lcyray._iv"}, {"02", 403, 0, "lcyra._sp", "lcyra._iv"},
      {"01", 413, 0, "lmercy._sp", "lmercy._iv"}, {"00", 413, 0, "lmerc._sp", "lmerc._iv"},
      {"01", 413, 1, "liscy._sp", "liscy._iv"},   {"00", 413, 2, "lcyraj._sp", "lcyraj._iv"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.zone) + " " + std::to_string(r.opcode) + " " + r.library);
    ClearEventTable();
    std::strcpy(MapState.zone, r.zone);
    // Person 1 stands at screen (20, 8), person 2 at (212, 104): both in view.
    Run([&](EventBlockWriter& w) {
      if (r.opcode == 403)
        w.CmdN(403, {0});
      else
        w.CmdN(413, {r.person, 0});
    });
    plat::headless::ClearTrace();
    Frame();
    EXPECT_EQ(Loads("._sp"), (std::vector<std::string>{r.library}));
    EXPECT_EQ(Loads("._iv"), (std::vector<std::string>{r.mask}));
    Close(0);
  }
}

// Two portrait windows of the same kind at once: each draws its own face through its own mask and frees its own
// portrait, whichever closes first; a later load into the file buffer changes neither face.
TEST_F(TalkTest, PortraitWindowsKeepTheirOwnFaceAndMask) {
  const int baseline = TakenSpriteSlots();
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(413, {0, 0});  // MERC in zone 02: lmerc
  w.Event(2, 1).Cond(1).CmdN(413, {2, 3});  // CYRA in zone 02: lcyra
  Load(w);
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr);
  ASSERT_NE(MessageWindowTable[1], nullptr);
  const int32_t merc = MessageWindowTable[0]->faceBank, cyra = MessageWindowTable[1]->faceBank;
  ASSERT_NE(merc, cyra);
  EXPECT_EQ(TakenSpriteSlots(), baseline + 2);
  ASSERT_TRUE(RunToEnd(1));
  // The face rests at the right edge: its left half shows, its right half is masked out.
  auto faceAt = [&](int32_t slot, int column) {
    const MessageWindow* m = MessageWindowTable[slot];
    return BackBufferPixels[(m->faceY + 2) * 640 + m->faceX + column];
  };
  ArchiveFile other;
  LoadArchiveEntry(&other, "other._iv", 0);  // every byte 255 in the file buffer now
  Frame();
  EXPECT_EQ(faceAt(1, 1), Shown("lcyra"));  // the front window's face is drawn last
  EXPECT_EQ(faceAt(1, 6), 0) << "the mask is the window's own copy";
  // The front window (lcyra) closes first: its portrait goes, lmerc's stays and is still drawn.
  Click();
  EXPECT_LE(RunToClose(1), 100);
  EXPECT_EQ(SpriteSlot.count[cyra], 0);
  EXPECT_GT(SpriteSlot.count[merc], 0);
  ASSERT_TRUE(RunToEnd(0));
  Frame();
  EXPECT_EQ(faceAt(0, 1), Shown("lmerc"));
  EXPECT_EQ(faceAt(0, 6), 0);
  Click();
  EXPECT_LE(RunToClose(0), 100);
  Frames(2);
  EXPECT_EQ(TakenSpriteSlots(), baseline);
  EXPECT_EQ(CommandSlotTable.occupied, 0);
}

// With all 20 windows open a command waits, loading nothing, for as long as it takes (here past the 254 sprite
// slots a load each frame would use up); the first window freed is its own in the next frame.
TEST_F(TalkTest, AFullWindowTableMakesTheCommandWaitWithoutLoading) {
  const struct {
    const char* name;
    std::function<void(EventBlockWriter&)> command;
    int portraits;
  } cases[] = {
      {"portrait talk", [](EventBlockWriter& w) { w.CmdN(403, {0}); }, 1},
      {"a balloon",
       [](EventBlockWriter& w) {
         w.CmdN(411, {0, 0});
       },
       0},
      {"narration",
       [](EventBlockWriter& w) {
         w.CmdN(456, {0, 10, 100, 300, 150, 5});
       },
       0},
      {"a question",
       [](EventBlockWriter& w) {
         w.CmdN(481, {0, 1, 2, 40});
       },
       0},
  };
  const int baseline = TakenSpriteSlots();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEventTable();
    for (int i = 0; i < kMessageWindowSlots; ++i) {
      ASSERT_EQ(OpenMessageWindow(0, 0, 0, 0, 100, 40, "x", 1, 30, -1, 0, 0, kNoColourOverride), i);
    }
    Run(c.command);
    plat::headless::ClearTrace();
    Frames(300);
    EXPECT_TRUE(Loads("._sp").empty());
    EXPECT_EQ(TakenSpriteSlots(), baseline);
    EXPECT_EQ(CommandSlotTable.slots[0].step, 0);
    MessageWindowTable[7]->Destroy(1);
    Frame();
    ASSERT_NE(MessageWindowTable[7], nullptr);
    EXPECT_EQ(CommandSlotTable.slots[0].step, 8);
    EXPECT_EQ(static_cast<int>(Loads("._sp").size()), c.portraits);
    EXPECT_EQ(TakenSpriteSlots(), baseline + c.portraits);
    for (MessageWindow*& m : MessageWindowTable) {
      if (m) m->Destroy(1);
    }
    Frames(2);
    EXPECT_EQ(CommandSlotTable.occupied, 0);
    EXPECT_EQ(TakenSpriteSlots(), baseline);
  }
}

// A person must stand in the view (screen x 0..623, y 0..479) in every frame of its talk; otherwise the warning
// box, and the command ends at once, leaving its window (if any) to close on its own click.
TEST_F(TalkTest, APersonOutOfViewIsWarnedAboutAndTheCommandEnds) {
  const struct {
    int32_t person, sx, sy;
    bool opens;
  } cases[] = {
      {1, 0, 0, true},      {1, 623, 479, true}, {1, 624, 200, false}, {1, -1, 200, false},
      {1, 200, 480, false}, {1, 200, -1, false}, {7, 0, 0, false},  // person 7: the map has three
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.person) + " at " + std::to_string(c.sx) + "," + std::to_string(c.sy));
    ClearEventTable();
    FlagBankA[kDoneFlag] = 0;
    if (c.person < MapContents.peopleCount) {
      MapContents.people[c.person]->pixelX = c.sx + 4;
      MapContents.people[c.person]->pixelY = c.sy + 8;
    }
    Run([&](EventBlockWriter& w) { w.CmdN(411, {c.person, 3}); });
    plat::headless::ClearTrace();
    Frames(2);
    EXPECT_EQ(MessageWindowTable[0] != nullptr, c.opens);
    EXPECT_EQ(Lines("msgbox Warning | Invalid Event Parameter... ").size(), c.opens ? 0u : 1u);
    EXPECT_EQ(FlagBankA[kDoneFlag], c.opens ? 0 : 1);
    if (c.opens) Close(0);
  }
  // A person who walks out of view while the window is open: the warning, the event goes on, the window stays.
  ClearEventTable();
  FlagBankA[kDoneFlag] = 0;
  MapContents.people[1]->pixelX = 24;
  MapContents.people[1]->pixelY = 16;
  Run([&](EventBlockWriter& w) { w.CmdN(413, {1, 0}); });
  Frames(3);
  ASSERT_NE(MessageWindowTable[0], nullptr);
  plat::headless::ClearTrace();
  MapContents.people[1]->pixelX = 4 + 624;
  Frames(2);
  EXPECT_EQ(Lines("msgbox Warning").size(), 1u);
  EXPECT_EQ(FlagBankA[kDoneFlag], 1);
  ASSERT_NE(MessageWindowTable[0], nullptr);
  const int32_t face = MessageWindowTable[0]->faceBank;
  Close(0);
  EXPECT_EQ(SpriteSlot.count[face], 0) << "the portrait goes with its window";
}

// The last text of the table opens; an index past it (or below 0), in any command of the three families, is
// broken script data with the family's words.
TEST_F(TalkTest, AMessageIndexOutsideTheTableIsFatal) {
  Run([](EventBlockWriter& w) { w.CmdN(405, {3}); });
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr);
  EXPECT_EQ(std::string(MessageWindowTable[0]->textCopy.get()), "Maybe");
  const struct {
    Command command;
    const char* name;
  } cases[] = {
      {[](EventBlockWriter& w) { w.CmdN(401, {4}); }, "MPCTALK"},
      {[](EventBlockWriter& w) {
         w.CmdN(404, {-1, 0, 5});
       },
       "MPCTALKF2"},
      {[](EventBlockWriter& w) {
         w.CmdN(414, {0, 4, 0, 5});
       },
       "NPCTALKF2"},
      {[](EventBlockWriter& w) { w.CmdN(453, {4}); }, "MSGBTM"},
      {[](EventBlockWriter& w) {
         w.CmdN(456, {9, 10, 100, 300, 150, 5});
       },
       "MSGMID2"},
      {[](EventBlockWriter& w) {
         w.CmdN(482, {0, 1, 2, 4, 30});
       },
       "ASK3"},
      {[](EventBlockWriter& w) {
         w.CmdN(483, {4, 0, 1, 2, 3, 30});
       },
       "ASK4"},
  };
  for (const auto& c : cases) ExpectMessageError(c.command, c.name);
}

// A map whose text offset lies at or past the end of its text loads; the command that shows that text ends
// with the family's words when it runs, and a good text of the same map opens as ever.
TEST_F(TalkTest, AMessageOffsetPastTheTextIsFatalWhenShown) {
  // "ABCDEFGHIJ", "Yes", "No", "Maybe": 24 bytes of text.
  LoadMapWith(People(), vyktest::kTexts, {24, 15, 0x7FFFFFFFu});
  Run([](EventBlockWriter& w) { w.CmdN(405, {1}); });
  Frame();
  ASSERT_NE(MessageWindowTable[0], nullptr);
  EXPECT_EQ(std::string(MessageWindowTable[0]->textCopy.get()), "No");  // text 1 at text 2's offset
  const struct {
    Command command;
    const char* name;
  } cases[] = {
      {[](EventBlockWriter& w) { w.CmdN(401, {0}); }, "MPCTALK"},
      {[](EventBlockWriter& w) {
         w.CmdN(411, {0, 2});
       },
       "NPCTALK"},
      {[](EventBlockWriter& w) { w.CmdN(451, {2}); }, "MSGTOP"},
  };
  for (const auto& c : cases) ExpectMessageError(c.command, c.name);
}

class QuestionTest : public vyktest::DialogueTest {};

// The window of each question, its answers chosen by the mouse or by the keys, and the answer's place: flags
// below 256 in FlagBankA, 256 and above in FlagBankB.
TEST_F(QuestionTest, AnswersGoIntoFlagsByMouseAndKeys) {
  const struct {
    int32_t opcode;
    std::vector<int32_t> params;  // question, answers, flag
    int32_t top, height;
    int answer;  // 1-based
    bool keys;
    int32_t flag;
  } cases[] = {
      {481, {0, 1, 2, 20}, 163, 154, 1, true, 20},
      {482, {0, 1, 2, 3, 300}, 147, 186, 2, false, 300},
      {482, {0, 1, 2, 3, 20}, 147, 186, 2, true, 20},
      {483, {0, 1, 2, 3, 0, 399}, 131, 218, 4, false, 399},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.opcode) + " answer " + std::to_string(c.answer) + " flag " +
                 std::to_string(c.flag));
    ClearEventTable();
    FlagBankA[kDoneFlag] = 0;
    *GeneralFlagByte(c.flag) = 0x55;
    Run([&](EventBlockWriter& w) {
      if (c.params.size() == 4) w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3]});
      if (c.params.size() == 5)
        w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3], c.params[4]});
      if (c.params.size() == 6) {
        w.CmdN(c.opcode, {c.params[0], c.params[1], c.params[2], c.params[3], c.params[4], c.params[5]});
      }
    });
    Frame();
    auto* q = static_cast<ChoiceWindow*>(MessageWindowTable[0]);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(
        (std::vector<int32_t>{q->speakerX - 8, q->speakerY, q->boxX - 8, q->boxY, q->boxWidth, q->boxHeight}),
        (std::vector<int32_t>{312, 240, 87, c.top, 450, c.height}));
    const int answers = c.opcode - 479;
    ASSERT_EQ(q->choiceCount, answers);
    for (int i = 0; i < answers; ++i) {
      EXPECT_EQ((std::vector<int32_t>{q->choices[i]->x, q->choices[i]->y}),
                (std::vector<int32_t>{156, c.top + 40 + 30 + 35 * i}));
    }
    ASSERT_TRUE(RunToEnd(0));
    if (c.opcode == 481) {
      EXPECT_EQ(EventRunner.inputLock, 5);
    }
    // The pointer over the answer's button (screen x is play-area x + 8).
    const int x = 156 + 8 + 10, y = c.top + 40 + 30 + 35 * (c.answer - 1) + 5;
    if (c.keys) {
      Apply("mouse " + std::to_string(x) + " " + std::to_string(y));
      Frame();
      Apply("key RETURN down");
      Frame();
      Apply("key RETURN up");
      Frame();
    } else {
      Click(x, y);
    }
    EXPECT_EQ(*GeneralFlagByte(c.flag), 0x55) << "stored once the window has gone";
    EXPECT_LE(RunToClose(0), 20);
    Frames(2);
    EXPECT_EQ(*GeneralFlagByte(c.flag), c.answer);
    EXPECT_EQ(FlagBankA[kDoneFlag], 1);
  }
}

// A question that starts while another's answered window is still closing does not touch the other's answer.
TEST_F(QuestionTest, QuestionsOpenAtOnceKeepTheirOwnAnswers) {
  EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(482, {0, 1, 2, 3, 30});
  w.Event(2, 1).Cond(51, {40, 1}).CmdN(482, {0, 1, 2, 3, 31});
  Load(w);
  Frame();
  ASSERT_TRUE(RunToEnd(0));
  Click(174, 147 + 70 + 35 + 5);  // the second answer
  ASSERT_NE(MessageWindowTable[0], nullptr) << "still shrinking";
  FlagBankA[40] = 1;  // the second question starts now
  Frame();
  ASSERT_NE(MessageWindowTable[1], nullptr);
  EXPECT_LE(RunToClose(0), 20);
  Frames(2);
  EXPECT_EQ(FlagBankA[30], 2);
  ASSERT_TRUE(RunToEnd(1));
  Click(174, 147 + 70 + 70 + 5);  // the third
  EXPECT_LE(RunToClose(1), 20);
  Frames(2);
  EXPECT_EQ(FlagBankA[30], 2);
  EXPECT_EQ(FlagBankA[31], 3);
}

}  // namespace
