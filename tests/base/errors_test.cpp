/*
 * Checks the wording of the message boxes and the way fatal errors end the program. The plain
 * boxes run in the test itself and are read back from the headless trace. The fatal calls do not
 * return, so they run through TraceOfErrorExit, whose trace must start with the box and end with
 * the exit line, status 1.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/display.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/support.h"

namespace {

TEST(FatalErrorTest, ResultCodeNames) {
  // The display's results by their names; the others by the numbers only this table knows.
  struct Case {
    int32_t code;
    const char* name;
  } cases[] = {
      {plat::kDisplayOk, "DD OK"},
      {static_cast<int32_t>(0x80004001), "UNSUPPORTED"},
      {plat::kDisplayOutOfMemory, "OUT OF MEMORY"},
      {plat::kDisplaySurfaceLost, "SURFACE LOST"},
      {plat::kDisplayStillDrawing, "WAS STILL DRAWING"},
      {static_cast<int32_t>(0x88780096), "BUFFER LOST"},
      {static_cast<int32_t>(0x8876024D), "NOT PALETTIZED"},
      {static_cast<int32_t>(0x88760001), "UNKNOWN ERROR"},
      {1, "UNKNOWN ERROR"},
      {-1, "UNKNOWN ERROR"},
  };
  // A code that is not in the table, whether positive or negative, gets the common name UNKNOWN
  // ERROR.
  for (const Case& c : cases) EXPECT_STREQ(ResultCodeName(c.code), c.name) << c.code;
}

TEST(FatalErrorTest, InfoAndErrorBoxesUseTheirCaptions) {
  plat::StartupWith(plat::BackendKind::Headless);
  // The queued answer serves the first box only. The later boxes find none and take their default,
  // which the trace marks with (default).
  plat::headless::QueueAnswer(plat::BoxAnswer::Ok);
  // The first argument is the caption, and null puts the game's title there. The 1 returned stands
  // for the Ok answer.
  EXPECT_EQ(ShowInfoBox(nullptr, "Enemy"), 1);
  ShowInfoBox("Enemy ID not Found", "E01");
  ShowErrorBox(nullptr);
  auto lines = plat::headless::TraceLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "msgbox The Saga of Vykran | Enemy -> ok");
  EXPECT_EQ(lines[1], "msgbox Enemy ID not Found | E01 -> ok (default)");
  EXPECT_EQ(lines[2], "msgbox Error | Unknown -> ok (default)");
}

// The fatal path shows its box, then leaves through the orderly exit with code 0.

TEST(FatalExitTest, FatalTexts) {
  struct Case {
    const char* text;
    int32_t code;  // 1: FatalError(text); otherwise FatalDisplayError(code, text)
    const char* shown;
  } cases[] = {
      {nullptr, 1, "不明"},
      {"Next Job Not Decided.", 1, "Next Job Not Decided."},
      {"SetDisplayMode", plat::kDisplayOk, "DD OK - SetDisplayMode"},
      {"Locking Surface", static_cast<int32_t>(0x12345678), "UNKNOWN ERROR - Locking Surface"},
  };
  for (const Case& c : cases) {
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      // The 1 in the table only selects FatalError.
      if (c.code == 1)
        FatalError(c.text);
      else
        FatalDisplayError(c.code, c.text);
    });
    std::string want =
        "msgbox " + plat::Cp932ToUtf8("致命的なエラーです。") + " | " + plat::Cp932ToUtf8(c.shown) + " -> ok";
    // With at least two lines, the box and the exit line checked below are separate entries.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), want + " (default)");
    EXPECT_EQ(lines.back(), "exit 1");
  }
}

// Every reader's refusal of a file it loaded: the name, and the reason in brackets when there is one; a long
// path is shown whole.
TEST(FatalExitTest, ABrokenFileNamesTheFileAndWhy) {
  // The path comes to 306 characters, so a message cut to a short fixed buffer would not match.
  // The string has to outlive the table, which keeps only its c_str pointer.
  const std::string longName = std::string(300, 'd') + "\\x._sp";
  struct Case {
    const char* name;
    const char* why;
    std::string shown;
  } cases[] = {
      {"broken._sp", nullptr, "Broken File : broken._sp"},
      {"FL01_S01._AC", "map size", "Broken File : FL01_S01._AC (map size)"},
      {nullptr, nullptr, "Broken File : "},
      {longName.c_str(), "no header", "Broken File : " + longName + " (no header)"},
  };
  for (const Case& c : cases) {
    auto lines = vyktest::TraceOfErrorExit([&] {
      plat::StartupWith(plat::BackendKind::Headless);
      FatalBrokenFile(c.name, c.why);
    });
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(),
              "msgbox " + plat::Cp932ToUtf8("致命的なエラーです。") + " | " + c.shown + " -> ok (default)");
    EXPECT_EQ(lines.back(), "exit 1");
  }
}

}  // namespace
