// A program folder with its objs and bgm folders, the headless device open, the work block allocated.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/winmain.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "tests/support/scoped_swap.h"
#include "tests/support/support.h"
#include "tools/writers/bytes.h"
#include "tools/writers/wave.h"

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    SoundEnabled = 1;
    SoundDeviceOpen = false;
    ClearEffectVoices();
    AmbientBuffer = nullptr;
    EffectVoices.counter = 0;
    CurrentBgmTrack = -1;
    QueuedBgmTrack = 255;
    InstallKind = 1;
    folder_ = vyktest::MakeTempDir("sound");
    ProgramFolder = folder_;
    plat::SetCurrentDirectory(folder_);
    if (!PackedBuffer) AllocWorkBlock();
    ASSERT_TRUE(StartDirectSound());
    plat::SetMasterGain(65535);
    DisplayInit(640, 480, 16);  // the retry screen of a missing file draws through the real display
  }
  void TearDown() override {
    SoundEnabled = 1;
    MusicStreamer.Shutdown();
    StopAllEffects();
    StopAmbientLoop();
    CloseSoundDevice();
    DisplayShutdown();
  }
  // The music driver a test starts is put back (the clock driver).
  vyktest::ScopedSwap<SoundDriver*> driver_{CurrentMusicDriver};
  // Writes objs/<name>.sef (or any program-relative file).
  void Effect(const std::string& name, const std::vector<uint8_t>& samples, const writers::WaveSpec& spec = {}) {
    writers::SaveFile(folder_ + "/objs/" + name + ".sef", writers::WaveFile(samples, spec));
  }
  void Track(int track, const std::vector<uint8_t>& samples) {
    char name[32];
    std::snprintf(name, sizeof name, "/bgm/Z%03d.wav", track);
    writers::SaveFile(folder_ + name, writers::WaveFile(samples));
  }
  // A file that cannot be opened brings up the retry screen: a right click gives up.
  static void GiveUpRetries() {
    uint32_t now = plat::Millis();
    std::string script;
    for (int i = 0; i < 4; ++i) {
      script += "at ms " + std::to_string(now + 20 + 40 * i) + " button right down\n";
      script += "at ms " + std::to_string(now + 40 + 40 * i) + " button right up\n";
    }
    ASSERT_TRUE(plat::headless::LoadScript(script, nullptr));
  }
  bool Traced(const std::string& prefix) { return vyktest::FindLine(plat::headless::TraceLines(), prefix) >= 0; }

  std::string folder_;
};
