// The real program's sound, headless: the capture of everything it played, and "/SAFE" starting nothing.
#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

using vyktest::FindLine;

TEST(SoundE2e, TheCaptureHoldsTheWholeRunAndSafeStartsNoSound) {
  vyktest::Sandbox box("e2e-sound");
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  std::string wav = box.root + "/out.wav";
  auto r = vyktest::RunGame(box, "at ms 3000 close\n", {}, {{"VYKRAN_AUDIO_CAPTURE", wav}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  std::string bytes = vyktest::ReadFile(wav);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
  // From the device's opening to the end: at least the two seconds of the title, 4 bytes a frame.
  EXPECT_GE(bytes.size() - 44, 2u * 22050 * 4);

  auto safe = vyktest::RunGame(box, "at ms 3000 close\n", {"/SAFE"});
  EXPECT_EQ(safe.exitCode, 0);
  EXPECT_EQ(FindLine(safe.trace, "timer-started"), -1);
  EXPECT_EQ(FindLine(safe.trace, "audio-gain"), -1);
  EXPECT_EQ(FindLine(safe.trace, "audio-device"), -1);
}

TEST(SoundE2e, TheStartVolumeIsBackAfterANormalExitAndAfterAltF4) {
  vyktest::Sandbox box("e2e-volume");
  vyktest::WriteFile(box.disc + "/vyk_win.cd1", "");
  for (const char* script : {"at ms 3000 close\n", "at ms 3000 key alt+F4 down\n"}) {
    auto r = vyktest::RunGame(box, script);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string last;
    for (const auto& line : r.trace) {
      if (line.rfind("audio-gain ", 0) == 0) last = line;
    }
    EXPECT_EQ(last, "audio-gain 65535") << script;
    EXPECT_GE(FindLine(r.trace, "audio-gain 31743"), 0) << script;  // the settings' volume while it ran
  }
}

}  // namespace
