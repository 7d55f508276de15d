// A fresh headless platform for each test of the game's code: the in-memory registry, the program folder a
// temporary folder, input state cleared, the display up.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/winmain.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "platform/headless/control.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/support.h"

// Literals here are CP932 (as in the game); trace lines are UTF-8.
inline std::string Utf8(const char* cp932) { return plat::Cp932ToUtf8(cp932); }

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    plat::UseMemoryRegistry();
    folder_ = vyktest::MakeTempDir("app");
    ProgramFolder = folder_;
    plat::SetCurrentDirectory(folder_);
    InputState = {};
    WindowMinimised = 0;
    SoundEnabled = 1;
    // The retry screen draws through the real display.
    DisplayInit(640, 480, 16);
  }
  void TearDown() override {
    DisplayShutdown();
    plat::SetCurrentDirectory(VYK_BINARY_DIR);
  }

  // Loads a script; the test fails on a bad line.
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::headless::LoadScript(text, &error)) << error;
  }
  void Apply(const std::string& command) {
    std::string error;
    ASSERT_TRUE(plat::headless::Apply(command, &error)) << error;
  }
  // The trace lines that begin with the prefix.
  static std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : plat::headless::TraceLines()) {
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    }
    return out;
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};
