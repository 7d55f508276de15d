// People and roaming enemies over a written map, frame by frame in the field loop's order: the input poll, the
// events, the camera, the window tree's mouse and update passes, the player's step, every person's step, every
// walker's step, then every walker's move.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rand.h"
#include "event/events.h"
#include "field/charbase.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/npc.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "gfx/shadow.h"
#include "platform/headless/control.h"
#include "tests/field/fixture.h"
#include "tests/support/field_teardown.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "ui/message.h"

namespace vyktest {

// The rows of a map: '#' a wall, '.' open ground, 'k' a character standing on a wall (bits 7 and 0), 'c' a
// character's cell (bit 7).
inline std::vector<uint8_t> ActorTerrain(const std::vector<std::string>& rows) {
  std::vector<uint8_t> t;
  for (const std::string& r : rows) {
    for (char c : r) t.push_back(c == '#' ? 0x01 : c == 'k' ? 0x81 : c == 'c' ? 0x80 : 0);
  }
  return t;
}

inline void ActorReports(int32_t, int32_t code, int32_t, int32_t) {
  if (code == kFieldReportClick) SetPlayerCommand(kPlayerWalkToTile);
}

class ActorsTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    ClearShadowBanks();
    EventRunner.Reset();
    FieldScene.Reset();
    WorldMapShown = 0;
    KeyboardLayout = 0;
    ReservedCell = {-1, -1};
    GameSrand(1);
    writers::CharacterGraphics g{writers::WalkingBank(24, 40), writers::WalkingAnimations(), {}};
    Archive(1, {{"hero._ch", writers::CharacterFile(writers::CharacterSheet{}, g)},
                {"kana._ch", writers::CharacterFile(writers::CharacterSheet{}, g)}});
  }
  void TearDown() override {
    Leave();
    FieldTest::TearDown();
  }
  static void Leave() { TearDownField(); }

  // A map of the rows (walled up to a screen's 14 x 16 tiles, so the camera stays at 0, 0), with its people,
  // messages, areas, objects and events; the player stands at the tile (x 9999: no player).
  struct MapPlan {
    std::vector<std::string> rows;
    std::vector<writers::MapPerson> people{};
    std::vector<std::string> messages{};
    std::vector<uint32_t> messageOffsets{};  // in place of the first texts' own (to break them)
    std::vector<writers::MapEnemyArea> areas{};
    std::vector<writers::MapObject> objects{};
    std::vector<uint8_t> events = writers::EventBlockWriter().Bytes();
    int32_t playerX = kNotPlaced, playerY = 0;
  };
  void Enter(MapPlan s) {
    Leave();
    for (std::string& r : s.rows) r.resize(std::max<size_t>(r.size(), 14), '#');
    while (s.rows.size() < 16) s.rows.push_back(std::string(s.rows[0].size(), '#'));
    writers::MapFileContent m;
    m.groundTileSet = "field01.arj";
    m.width = static_cast<int32_t>(s.rows[0].size());
    m.height = static_cast<int32_t>(s.rows.size());
    m.terrain = ActorTerrain(s.rows);
    m.people = s.people;
    m.messages = s.messages;
    m.messageOffsets = s.messageOffsets;
    m.areas = s.areas;
    m.objects = s.objects;
    m.events = s.events;
    writers::MapChipImage set;
    set.tiles = {std::vector<uint16_t>(writers::kChipTilePixels, 0x0200),
                 std::vector<uint16_t>(writers::kChipTilePixels, 0x4210)};
    set.width = static_cast<uint32_t>(m.width);
    set.height = static_cast<uint32_t>(m.height);
    for (uint8_t cell : m.terrain) set.ground.push_back(cell & 1);
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(m.groundTileSet),
                                  writers::WriteMapChipArchive(set)));
    Archive(3, {{"FACTORS._AC", writers::MapFile(m)}});
    width_ = m.width;
    CreateWindowRoot(ActorReports);
    InitField(&FieldMap);
    InitMapChipSet(&FieldGround);
    // The walkers draw their start cells from the terrain as the map gives it (the loader keeps six bits).
    LoadMap("FACTORS._AC", 2, &FieldMap, &FieldGround, &FieldBackdrop, FieldRootWindow);
    SetCurrentMapChipSet(&FieldGround);
    // The characters the rows mark stand there (the loader keeps only six bits of the map's own).
    for (size_t i = 0; i < m.terrain.size(); ++i) FieldMap.terrain[i] |= m.terrain[i] & 0x80;
    AllocPathGrid(m.width, m.height, FieldMap.terrain);
    if (s.playerX != kNotPlaced) {
      Player = new FieldPlayer("hero", FieldMap.terrain, m.width, m.height, FieldRootWindow);
      Player->tileX = s.playerX;
      Player->tileY = s.playerY;
      Player->pixelX = s.playerX * 48 + 24;
      Player->pixelY = s.playerY * 32 + 16;
    }
    FieldScene.controlMode = 1;
    FieldScene.playerActive = 1;
    ResetInput();
  }
  static FieldNpc* Person(int i) { return static_cast<FieldNpc*>(MapContents.people[i]); }
  uint8_t At(int32_t x, int32_t y) const { return FieldMap.terrain[y * width_ + x]; }

  static void Frame() {
    plat::headless::AdvanceClock(33);
    ClearDrawQueue();
    PollInput();
    if (EventRunner.inputLock > 0) --EventRunner.inputLock;
    if (!FieldScene.paused) RunEvents();
    if (!FieldScene.paused) CameraFollow();
    DispatchWindowMouse();
    UpdateWindows();
    if (FieldScene.paused) return;
    if (FieldScene.playerActive) PlayerStep();
    for (int32_t i = 0; i < MapContents.peopleCount; ++i) NpcStep(MapContents.people[i]);
    for (int32_t i = 0; i < FieldEnemies.count; ++i) WalkerStep(i);
    for (int32_t i = 0; i < FieldEnemies.count; ++i) WalkerMove(i);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A click (press, then release on the next frame) at a field position.
  void Click(int32_t fieldX, int32_t fieldY) {
    Apply("mouse " + std::to_string(fieldX + 8) + " " + std::to_string(fieldY));
    Frame();
    Apply("button left down");
    Frame();
    Apply("button left up");
    Frame();
  }
  // A click on the person's body (a little above its feet).
  void ClickPerson(int i) {
    Click(Person(i)->pixelX - FieldGround.scrollX, Person(i)->pixelY - FieldGround.scrollY - 10);
  }
  // Frames until the condition holds (at most limit); the frames taken, -1 when it never did.
  template <typename F>
  static int Until(F done, int limit = 600) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (done()) return n;
    }
    return -1;
  }
  // The open balloon's text, or "" for none.
  static std::string Balloon(const FieldNpc* p) {
    if (p->talkWindow < 0 || !MessageWindowTable[p->talkWindow]) return "";
    return MessageWindowTable[p->talkWindow]->textCopy.get();
  }
  static void CloseBalloon(const FieldNpc* p) {
    if (p->talkWindow >= 0 && MessageWindowTable[p->talkWindow]) MessageWindowTable[p->talkWindow]->Destroy(1);
  }

  int32_t width_ = 0;
};

}  // namespace vyktest
