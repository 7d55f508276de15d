// What the demo's replays share: the real program on a fresh copy of the demo data set, played through a
// headless script, its snapshots compared with the golden pictures beside this file, and the script's clicks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"

namespace vyktest {

inline const std::string kReplayGolden = std::string(VYK_SOURCE_DIR) + "/tests/replay/golden/";

// The opening movie skipped, the title's LOAD clicked and slot 1 chosen on the load screen: the saved game stands
// in the town from about 10 s on.
inline constexpr const char* kSavedGameLoaded =
    "at ms 1500 key ESCAPE down\n"
    "at ms 1600 key ESCAPE up\n"
    "at ms 3500 mouse 280 357\n"
    "at ms 4100 button left down\n"
    "at ms 4200 button left up\n"
    "at ms 9600 mouse 200 165\n"
    "at ms 9700 button left down\n"
    "at ms 9800 button left up\n";

// A click of the left or the right button at (x, y) at time t (ms), pressed 50 ms after the move and let go 50 ms
// later.
inline std::string ClickWith(const char* button, int t, int x, int y) {
  return "at ms " + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\nat ms " +
         std::to_string(t + 50) + " button " + button + " down\nat ms " + std::to_string(t + 100) + " button " +
         button + " up\n";
}
inline std::string Click(int t, int x, int y) { return ClickWith("left", t, x, y); }
// A right click: the camp menu opens beside the pointer, or the window on top steps back.
inline std::string RightClick(int t, int x, int y) { return ClickWith("right", t, x, y); }

// The opening movie skipped and the title's NEW GAME clicked: the new game's party stands in the town from about
// 6 s on.
inline std::string NewGameStarted() {
  return "at ms 1500 key ESCAPE down\nat ms 1600 key ESCAPE up\n" + Click(3000, 250, 290);
}

class DemoReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = box_.root + "/demo";
    ToolResult built = CopyDemoDataSet(demo_);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    shots_ = box_.root + "/shots";
    MakeDirs(shots_);
  }
  RunResult Play(const std::string& script) {
    return RunGame(box_, script, {},
                   {{"VYKRAN_HOME", demo_ + "/install"},
                    {"VYKRAN_DRIVES", "Q=" + demo_ + "/disc:cdrom"},
                    {"TZ", "UTC"},
                    {"VYKRAN_AUDIO_CAPTURE", box_.root + "/audio.wav"}});
  }
  // Compares the snapshot with its golden picture.
  void ExpectFrame(const std::string& name) {
    plat::Picture shot;
    ASSERT_TRUE(plat::ReadPng(shots_ + "/" + name, &shot)) << name << " was not written";
    EXPECT_TRUE(MatchesGolden(kReplayGolden + name, shot));
  }
  // The loudest sample of the captured sound between two times (seconds from the device's opening).
  int Loudest(double from, double to) const {
    std::string wav = ReadFile(box_.root + "/audio.wav");
    size_t data = wav.find("data");
    if (data == std::string::npos) return -1;
    const size_t start = data + 8, frameBytes = 4, rate = 22050;
    int loudest = 0;
    for (size_t i = start + static_cast<size_t>(from * rate) * frameBytes;
         i + 1 < wav.size() && i < start + static_cast<size_t>(to * rate) * frameBytes; i += 2) {
      int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
      loudest = std::max(loudest, v < 0 ? -v : v);
    }
    return loudest;
  }
  // The script's snapshot command for a picture of that name, and the same as a line of its own at time t.
  std::string Snap(const std::string& name) const { return "snap " + shots_ + "/" + name; }
  std::string SnapAt(int t, const std::string& name) const {
    return "at ms " + std::to_string(t) + " " + Snap(name) + "\n";
  }

  Sandbox box_{"replay"};
  std::string demo_, shots_;
};

}  // namespace vyktest
