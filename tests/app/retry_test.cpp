// The retry screen: which press answers it, what it leaves behind, how its lines are laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_swap.h"
#include "ui/window.h"

namespace {

int g_reports = 0;
// Does nothing that the tests read back; its address only has to be recognisable when
// WindowCallback is compared after the screen.
void CountReport(int, int, int, int) { ++g_reports; }

// The notice draws into the display's back buffer: each test has a headless display.
class RetryTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // SetUp is also called again inside a test, once per case, so a display may still be open here
    // and is closed before the new one is made.
    DisplayShutdown();
    DisplayInit(640, 480, 16);
  }
  void TearDown() override {
    DisplayShutdown();
    HeadlessTest::TearDown();
  }
  // The third line is empty on purpose: the drawing test checks that it leaves no ink while the
  // fourth still lands in its own place.
  bool Show() { return RetryScreen("line one", "line two", "", "line four"); }
};

// The screen first waits until both buttons are up, and only the next press counts: left retries,
// right gives up. In the last case left is held from the start, right goes down at 1100, both are
// up at 1160, and the left press at 1300 is the answer.
TEST_F(RetryTest, AnswersByMouseButtonAfterBothAreUp) {
  struct Case {
    const char* name;
    const char* before;  // a command applied before the screen comes up ("" for none)
    const char* script;
    bool retry;
    uint32_t answeredAt;  // the virtual time of the answer, at least
  };
  const Case cases[] = {
      {"left retries", "", "at ms 1100 button left down\n", true, 1100},
      {"right gives up", "", "at ms 1100 button right down\n", false, 1100},
      {"keys do not answer", "",
       "at ms 1100 key SPACE down\nat ms 1110 key RETURN down\nat ms 1120 key ESCAPE down\n"
       "at ms 1200 button right down\n",
       false, 1200},
      {"a held left click does not retry", "button left down",
       "at ms 1100 button left up\nat ms 1200 button right down\n", false, 1200},
      {"a held right click does not give up", "button right down",
       "at ms 1100 button right up\nat ms 1200 button left down\n", true, 1200},
      {"a new press while the other is held waits for both up", "button left down",
       "at ms 1100 button right down\nat ms 1150 button left up\nat ms 1160 button right up\n"
       "at ms 1300 button left down\n",
       true, 1300},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh SetUp, because its script counts in absolute virtual
    // milliseconds and the case before ended with a button down.
    SetUp();
    if (*c.before) Apply(c.before);
    Script(c.script);
    EXPECT_EQ(Show(), c.retry) << c.name;
    // This catches an answer that came too early. With a click held from before, something taken
    // as a press at 1100 would end the screen before the expected 1200.
    EXPECT_GE(plat::Millis(), c.answeredAt) << c.name;
    // The answering button still reads as newly pressed when the screen returns; the next
    // PollInput is what turns it into held.
    EXPECT_EQ(c.retry ? InputState.left : InputState.right, kButtonPressed) << c.name;
    EXPECT_EQ(Lines("retry-screen-answer ").back(),
              c.retry ? "retry-screen-answer retry" : "retry-screen-answer give-up")
        << c.name;
  }
}

TEST_F(RetryTest, TheAnsweringClickReadsAsHeldThenReleasedNeverAsANewPress) {
  Script("at ms 1100 button left down\nat ms 1300 button left up\n");
  ASSERT_TRUE(Show());
  PollInput();
  EXPECT_EQ(InputState.left, kButtonHeld);
  // The answer came at 1100 or later, so 300 ms more reaches at least 1400, past the release
  // scripted for 1300.
  plat::headless::AdvanceClock(300);
  PollInput();
  EXPECT_EQ(InputState.left, kButtonReleased);
}

// The back buffer cleared, the text colour white.
// The back buffer filled with one colour (black unless given).
void ClearedDisplay(uint16_t colour = 0) {
  // ASSERT_EQ leaves by a plain return, so this helper has to stay void. The pixels are written
  // only between LockFrame and UnlockFrame.
  ASSERT_EQ(LockFrame(), 1);
  std::fill(BackBufferPixels, BackBufferPixels + 640 * 480, colour);
  UnlockFrame();
  SetTextColor(0xFFFF);
}

// Pixels of the text colour in each of the notice's four lines (rows 200 + 20 i .. + 15).
std::vector<int> InkPerLine() {
  // Four zeros are also the result when the frame can't be locked. Every white pixel counts as
  // ink, so the background must have another colour, as the black and grey fills do.
  std::vector<int> ink(4, 0);
  if (LockFrame() != 1) return ink;
  for (int line = 0; line < 4; ++line)
    for (int i = 640 * (200 + 20 * line); i < 640 * (216 + 20 * line); ++i)
      ink[line] += BackBufferPixels[i] == 0xFFFF;
  UnlockFrame();
  return ink;
}

TEST_F(RetryTest, DrawsTheNoticeAndPutsEverythingBack) {
  // The screen has to leave the callback it found. A function of the test's own makes a lost or
  // replaced callback show up.
  vyktest::ScopedSwap callback(WindowCallback, CountReport);
  ShowMouseCursor();
  Script("at ms 1100 button left down\n");
  ClearedDisplay(0x8410);  // mid grey: 16, 32, 16 in 5-6-5
  // Counted beforehand, so that the check below sees only the presents of the notice itself:
  // exactly one more.
  size_t presents = Lines("present ").size();
  ASSERT_TRUE(Show());
  EXPECT_EQ(WindowCallback, &CountReport);
  EXPECT_TRUE(MouseCursorShown());
  EXPECT_EQ(RetryScreenActive, 0);
  // The play area behind the lines is darkened to half; the two 8-pixel side columns are left as they were.
  ASSERT_EQ(LockFrame(), 1);
  // Halving 16, 32, 16 gives 8, 16, 8, which packs to 0x4000 + 0x0200 + 0x0008 = 0x4208. Columns 8
  // and 631 are the first and last darkened ones, 7 and 632 their untouched neighbours.
  EXPECT_EQ(BackBufferPixels[640 * 100 + 8], 0x4208);
  EXPECT_EQ(BackBufferPixels[640 * 479 + 631], 0x4208);
  EXPECT_EQ(BackBufferPixels[640 * 100 + 7], 0x8410);
  EXPECT_EQ(BackBufferPixels[640 * 100 + 632], 0x8410);
  // Released before InkPerLine, which takes the lock itself.
  UnlockFrame();
  std::vector<int> ink = InkPerLine();
  for (int line = 0; line < 4; ++line) EXPECT_EQ(ink[line] > 0, line != 2) << "the empty third line draws nothing";
  EXPECT_EQ(Lines("present ").size(), presents + 1);
  EXPECT_EQ(FrameLocked, 0);
  EXPECT_EQ(Lines("retry-screen ").front(), "retry-screen line one | line two |  | line four");
}

TEST_F(RetryTest, WhileMinimisedNothingIsDrawnButAClickAnswers) {
  Script("at ms 1100 button right down\n");
  ClearedDisplay();
  size_t presents = Lines("present ").size();
  WindowMinimised = 1;
  EXPECT_FALSE(Show());
  EXPECT_EQ(Lines("present ").size(), presents);
  // The flag is global and would keep later drawing switched off, so it is cleared before the test
  // ends.
  WindowMinimised = 0;
  EXPECT_EQ(InkPerLine(), std::vector<int>(4, 0));  // nothing drawn, nothing darkened (the buffer stays black)
}

TEST_F(RetryTest, LinesAreCentredAndCutToTheScreen) {
  // A byte is 8 pixels wide and the screen 640, so x = (640 - 8 * length) / 2: 80 bytes start at
  // 0, one byte at 316, and an empty line at the middle, 320.
  EXPECT_EQ(RetryLineX(80), 0);
  EXPECT_EQ(RetryLineX(1), 316);
  EXPECT_EQ(RetryLineX(0), 320);
  struct Case {
    std::string text;
    size_t kept;
  };
  const Case cases[] = {
      {std::string(80, 'a'), 80},        {std::string(81, 'a'), 80},
      {std::string(79, 'a') + "あ", 79},  // a double-byte character is never split
      {std::string(78, 'a') + "あ", 80}, {"", 0},
  };
  for (const Case& c : cases) {
    // One byte more than the longest line, for the terminating NUL. With 79 letters and a
    // double-byte character the text has 81 bytes; cutting at 80 would halve the character, so 79
    // are kept.
    char out[kRetryLineMax + 1];
    FitRetryLine(out, sizeof out, c.text.c_str());
    EXPECT_EQ(std::strlen(out), c.kept) << c.text;
    EXPECT_EQ(std::string(out), c.text.substr(0, c.kept));
  }
}

// When a line is too long, the start of the folder is replaced by the two-byte cut mark, while the
// text before the bracket, the file name and the text after it stay. In the second case 9 + 1 + 62
// + 6 + 3 = 81 bytes are one too many, so 60 folder letters are kept: 9 + 2 + 60 + 6 + 3 = 80. If
// there is no folder, or the rest alone doesn't fit, the line is simply cut at its end.
TEST_F(RetryTest, APathInBracketsKeepsItsFileNameWholeAndGivesUpTheFolder) {
  EXPECT_EQ(std::string(kRetryCutMark), "\x81\x63");    // "…" in CP932
  const std::string open = "ファイル[", close = "]の";  // 9 and 3 bytes
  const std::string a = std::string(80, 'a'), b = std::string(80, 'b'), n = std::string(80, 'n');
  // With this folder, 80 - 9 - 2 - 7 - 3 leaves room for 59 bytes. That would split a character,
  // so 58 are kept and the line ends up at 79 bytes.
  std::string wide;  // 40 double-byte characters
  for (int i = 0; i < 40; ++i) wide += "あ";
  struct Case {
    const char* what;
    std::string text;
    size_t size;  // the output buffer
    std::string shown;
  } cases[] = {
      {"80 bytes stay whole", open + "/" + a.substr(0, 61) + "\\x.avi" + close, 81,
       open + "/" + a.substr(0, 61) + "\\x.avi" + close},
      {"81 bytes: the folder gives way from its start", open + "/" + a.substr(0, 62) + "\\x.avi" + close, 81,
       open + "…" + a.substr(0, 60) + "\\x.avi" + close},
      {"a buffer of 80 holds 79", open + "/" + a.substr(0, 62) + "\\x.avi" + close, 80,
       open + "…" + a.substr(0, 59) + "\\x.avi" + close},
      {"the movie's path: host folders, then the game's separator",
       open + "/" + b.substr(0, 70) + "/movies\\missing.avi" + close, 81,
       open + "…" + b.substr(0, 47) + "/movies\\missing.avi" + close},
      {"a double-byte character at the cut is left out whole", open + "/" + wide + "\\xy.avi" + close, 81,
       open + "…" + wide.substr(0, 58) + "\\xy.avi" + close},
      {"a trail byte 0x5C is no separator", open + a + "\\表.avi" + close, 81,
       open + "…" + a.substr(0, 59) + "\\表.avi" + close},
      {"a name too long for the line keeps the line's start", open + "/d\\" + n.substr(0, 70) + close, 81,
       (open + "/d\\" + n).substr(0, 80)},
      {"a name without a folder keeps the line's start", open + n.substr(0, 75) + close, 81,
       (open + n).substr(0, 80)},
      {"text after the bracket too long keeps the line's start", open + "/a\\b" + close + std::string(80, 'z'), 81,
       (open + "/a\\b" + close + std::string(80, 'z')).substr(0, 80)},
  };
  for (const Case& c : cases) {
    char out[kRetryLineMax + 1];
    // Filled with a visible letter, so a missing terminator would show as trailing Z's instead of
    // being hidden by a zero byte.
    std::memset(out, 'Z', sizeof out);
    // The size passed is the case's own, not that of the array: a size of 80 must leave room for
    // the NUL and so holds 79 bytes.
    FitRetryLine(out, c.size, c.text.c_str());
    EXPECT_EQ(std::string(out), c.shown) << c.what;
    EXPECT_LE(std::strlen(out), c.size - 1) << c.what;
  }
}

TEST_F(RetryTest, OpenFileRetryingNamesTheFileAndGivesUpOnRightClick) {
  // The first left press retries, the open fails again and a second screen comes up. The release
  // at 1150 is needed because that screen waits for both buttons to be up before it takes the
  // right press at 1200.
  Script("at ms 1100 button left down\nat ms 1150 button left up\nat ms 1200 button right down\n");
  FileHandle file;
  std::string longName = std::string(100, 'x') + ".dat";
  EXPECT_FALSE(OpenFileRetrying(&file, longName.c_str()));
  std::vector<std::string> shown = Lines("retry-screen ");
  // One screen for each failed open. The trailing space in the prefix keeps the
  // "retry-screen-answer" lines out of the count.
  ASSERT_EQ(shown.size(), 2u);
  // The name line is cut to the screen's 80 bytes.
  std::string nameLine = shown[0].substr(std::strlen("retry-screen "), shown[0].find(" | ") - 13);
  // The trace is UTF-8 but the limit counts CP932 bytes, so the text is converted back before it
  // is measured. The 13 above is the length of "retry-screen ".
  EXPECT_EQ(plat::Utf8ToCp932(nameLine).size(), 80u);
  EXPECT_NE(shown[0].find(Utf8(" | ファイルのオープンに失敗しました | ")), std::string::npos);
}

}  // namespace
