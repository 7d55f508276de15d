// The field loop's tests: a recording harness for a frame's steps, a field with its screen files, and the field
// part of a saved game over a busy map.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/frame.h"
#include "data/placesets.h"
#include "data/saveslot.h"
#include "event/events.h"
#include "field/fieldsave.h"
#include "field/loading.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/zone.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/fieldmap.h"
#include "platform/input.h"
#include "tests/field/fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/save_slot.h"
#include "tools/writers/zone.h"
#include "ui/window.h"

namespace vyktest::loop {

using writers::MapFileContent;

// ---- the recording harness ----

inline std::vector<std::string> g_calls;
inline int g_frame = 0;
// The frame whose input poll sets the control mode to 2 (its events run, then the loop is left).
inline int g_lastFrame = 2;
inline bool g_playerLeaves = false;

inline void Rec(const char* name) { g_calls.push_back(name); }
inline FieldFrameCalls Recorders() {
  return {
      .pollInput =
          [] {
            Rec("poll");
            if (++g_frame == g_lastFrame) FieldScene.controlMode = 2;
          },
      .updatePlayTime = [] { Rec("time"); },
      .runEvents = [] { Rec("events"); },
      .cameraFollow = [] { Rec("camera"); },
      .dispatchMouse = [] { Rec("mouse"); },
      .updateWindows = [] { Rec("update"); },
      .playerStep =
          [] {
            Rec("player");
            if (g_playerLeaves) FieldScene.controlMode = 2;
          },
      .peopleSteps = [] { Rec("people"); },
      .walkerSteps = [] { Rec("walkers"); },
      .walkerMoves = [] { Rec("moves"); },
      .writeSave =
          [](int slot) {
            g_calls.push_back("save " + std::to_string(slot));
            return true;
          },
      .waitWhileMinimised = [] { Rec("minimised"); },
      .drawField = [] { Rec("draw"); },
      .waitFrame = []() -> uint32_t {
        Rec("wait");
        return 0;
      },
      .keyboardMouse = []() -> int {
        Rec("keys");
        return 0;
      },
  };
}

inline std::string Joined(const std::vector<std::string>& calls) {
  std::string s;
  for (const std::string& c : calls) s += (s.empty() ? "" : " ") + c;
  return s;
}

class LoopTest : public vyktest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    FieldScene.Reset();
    EventRunner.Reset();
    ZoneNumber = 0;
    ZoneDiscClass = 0;
    FieldMap = FieldMapRecord{};
    g_calls.clear();
    g_frame = 0;
    g_lastFrame = 2;
    g_playerLeaves = false;
  }
  // The frame's calls and the indicator's wait, the game's own unless a test puts its own there.
  vyktest::ScopedSwap<FieldFrameCalls> frame_{FieldFrame, kFieldFrameCalls};
  vyktest::ScopedSwap<LoadingIndicator::PauseFn> pause_{FieldLoadingIndicator.pause, nullptr};

  // A 14 x 10 town: the first map of zone "00".
  static MapFileContent Town() {
    MapFileContent m;
    m.width = 14;
    m.height = 10;
    m.worldCell = 12;
    return m;
  }
  // Zone "00" whose first map is fl00_s01, FL00_S01 green and FL00_S02 blue, and the screen files.
  void TwoMapZone() {
    writers::ZoneFileContent zone;
    zone.firstMap = "fl00_s01";
    zone.party[0] = "00CYRA1F";
    Archive(6, {{"00._zr", writers::ZoneFile(zone)}});
    FieldMaps({{"FL00_S01", Town(), kGreen555}, {"FL00_S02", Town(), kBlue555}});
    FieldScreenFiles();
  }
  static plat::Picture Screen() {
    plat::Picture p;
    EXPECT_TRUE(plat::headless::CaptureScreen(&p));
    return p;
  }
  static const uint8_t* At(const plat::Picture& p, int x, int y) {
    return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  }
  static bool AllBlack(const plat::Picture& p) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint8_t* c = At(p, x, y);
        if (c[0] || c[1] || c[2]) return false;
      }
    return true;
  }
  size_t Count(const std::string& prefix) { return Lines(prefix).size(); }

  static constexpr uint16_t kGreen555 = 20 << 5, kBlue555 = 24;
};

// ---- the field part of a saved game ----

class FieldStateTest : public LoopTest {
 protected:
  // A map with two people, one area of two walkers and three objects, entered.
  void EnterBusyMap() {
    MapFileContent m = Town();
    m.people = {{.name = "p1", .number = 1, .tileX = 2, .tileY = 2},
                {.name = "p2", .number = 2, .tileX = 4, .tileY = 4}};
    m.areas = {{.group = "E1", .startX = 9999, .x1 = 1, .y1 = 1, .x2 = 3, .y2 = 3, .walkers = 2}};
    m.objects = {{.name = "BWOOD", .number = 3, .tileX = 1, .tileY = 1},
                 {.name = "T1", .number = 4, .tileX = 2, .tileY = 1},
                 {.name = "D1", .number = 5, .tileX = 3, .tileY = 1}};
    writers::ZoneFileContent zone;
    zone.firstMap = "fl00_s01";
    Archive(6, {{"00._zr", writers::ZoneFile(zone)}});
    FieldMaps({{"FL00_S01", m, kGreen555}});
    FieldScreenFiles();
    // The people's graphics beside the leader's.
    writers::CharacterGraphics walker{writers::WalkingBank(24, 48), writers::WalkingAnimations(), {}};
    Archive(1, {{"00cyra1f._ch", writers::CharacterFile(writers::CharacterSheet{}, walker)},
                {"p1._ch", writers::CharacterFile(writers::CharacterSheet{}, walker)},
                {"p2._ch", writers::CharacterFile(writers::CharacterSheet{}, walker)}});
    std::strcpy(MapState.nextFieldMap, "fl00_s01");
    ZoneNumber = 1;
    ASSERT_TRUE(EnterField());
  }
  // Every value the field part holds, set to something of its own.
  void SetDistinctState() {
    for (int32_t i = 0; i < MapContents.objectCount; ++i) {
      FieldObject* o = MapContents.objects[i];
      o->tileX = 5 + i;
      o->tileY = 6;
      o->pixelX = 300 + i;
      o->pixelY = 200 - i;
      o->frame = 2 + i;
      o->state = WindowState::Hidden;
    }
    for (int i = 0; i < 140; ++i) FieldMap.terrain[i] = static_cast<uint8_t>(i * 37);
    FieldScene.controlMode = 1;
    FieldScene.fade = {2, 17};
    FieldMap.cameraLeft = 48;
    FieldMap.cameraTop = 64;
    FieldMap.cameraRight = 480;
    FieldMap.cameraBottom = 288;
    FieldScene.playerActive = 1;
    FieldScene.paused = 0;
    FieldScene.parallax = {2, 3, -40, 12, 1.25f, -0.5f};
    FieldScene.musicTrack = 36;
    std::memcpy(MapContents.ambientSound, "Z101\0\0\0\0\0", 10);
    MapContents.musicLevel = 20;
    MapContents.soundLevel = 7;
    FieldScene.battleSetupWords[0] = 11;
    FieldScene.battleSetupWords[1] = -3;
    FieldBackdrop.scrollX = 96;
    FieldBackdrop.scrollY = -32;
  }
  std::string Save(const std::string& name) {
    int32_t file = CreateForWrite(name.c_str());
    EXPECT_TRUE(SaveFieldState(file));
    CloseFile(file);
    return vyktest::ReadFile(Path(name));
  }
  bool Load(const std::string& name) {
    int32_t file = OpenForRead(name.c_str());
    bool ok = LoadFieldState(file);
    CloseFile(file);
    return ok;
  }
  // The stored file with the plain byte at `offset` of the scene words replaced by the word's bytes.
  void PatchScene(const std::string& from, const std::string& to, uint32_t offset, int32_t value) {
    std::string bytes = vyktest::ReadFile(Path(from));
    const size_t at = bytes.size() - kSceneBytes + offset;
    for (int i = 0; i < 4; ++i)
      bytes[at + i] =
          static_cast<char>(ScrambleByte(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i))));
    vyktest::WriteFile(Path(to), bytes);
  }
};

}  // namespace vyktest::loop
