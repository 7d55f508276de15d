// A written town for the map objects: open ground walled round, the player, the master tables with their
// treasure boxes, the sign and box sprite libraries (archive 0), door, object and effect files (archive 5), the
// sound effects (objs\), the sound device open, and frames run in the field loop's order.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/master.h"
#include "event/events.h"
#include "field/charbase.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/mapeffect.h"
#include "field/mapobject.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/drawqueue.h"
#include "gfx/shadow.h"
#include "platform/audio.h"
#include "platform/headless/control.h"
#include "sound/effects.h"
#include "tests/field/fixture.h"
#include "tests/support/field_teardown.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/effects.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"
#include "tools/writers/wave.h"
#include "ui/message.h"

namespace vyktest {

class ThingsTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    ClearShadowBanks();
    EventRunner.Reset();
    FieldScene.Reset();
    ReservedCell = {-1, -1};
    FieldEnemies = {nullptr, 0};
    SoundEnabled = 1;
    ClearEffectVoices();
    EffectVoices.counter = 0;
    ASSERT_TRUE(StartDirectSound());
    writers::CharacterGraphics g{writers::WalkingBank(24, 40), writers::WalkingAnimations(), {}};
    characters_ = {{"hero._ch", writers::CharacterFile(writers::CharacterSheet{}, g)}};
    // Four sign frames and the post's 7th, one box frame each (closed, opened, locked, unlocked-opened).
    std::vector<writers::SpriteImage> signs, boxes;
    for (int i = 1; i <= 7; ++i) signs.push_back(Box(40, 32, static_cast<uint16_t>(i), -20, -16));
    for (int i = 1; i <= 4; ++i) boxes.push_back(Box(48, 32, static_cast<uint16_t>(i), -24, -16));
    const std::vector<uint8_t> palette(768, 0);
    library_ = {{"sign._sp", writers::WriteSpriteFile(signs, 1)},
                {"sign._pa", palette},
                {"trbox._sp", writers::WriteSpriteFile(boxes, 1)},
                {"trbox._pa", palette}};
    items_ = {};
    items_.usable.emplace_back().id = "POTION";
    items_.usable.back().name = "薬草";
    items_.other.emplace_back().id = "UKEYER";
    items_.other.back().name = "万能鍵";
    items_.weapons.emplace_back().id = "0SWORD";
    items_.weapons.back().name = "剣";
    items_.weapons.back().durability = 30;
    objects5_ = {{"ELIGHT1._OB", writers::WriteFxDefinitionFile({{.type = 1, .name = "shine", .startFrame = 2}})}};
    Sound("light1", 10);
    Sound("shine", 20);
  }
  void TearDown() override {
    TearDownField();
    FreeMasterTables();
    StopAllEffects();
    CloseSoundDevice();
    FieldTest::TearDown();
  }

  // A door file: kind, frames per step and a bank of n frames.
  static std::vector<uint8_t> DoorFile(int32_t kind, int32_t framesPerStep, int n) {
    std::array<int32_t, 16> header{};
    header[0] = kind;
    header[1] = framesPerStep;
    return writers::WriteObjectSpriteFileNoSequence(header, Bank(n));
  }
  static std::vector<uint8_t> Bank(int n) {
    std::vector<writers::SpriteImage> frames;
    for (int i = 0; i < n; ++i) frames.push_back(Box(48, 32, static_cast<uint16_t>(i + 1), -24, -16));
    return writers::WriteSpriteBank({}, frames);
  }
  // An object file: updates per step, layer, solid, its sequence, a bank of n frames.
  static std::vector<uint8_t> ObjectFile(int32_t period, int32_t solid, const std::vector<uint32_t>& sequence,
                                         int n = 4) {
    std::array<int32_t, 16> header{};
    header[1] = period;
    header[2] = 1;
    header[3] = solid;
    return writers::WriteObjectSpriteFile(header, sequence, Bank(n));
  }
  // objs\NAME.sef of ms milliseconds: the size of the buffer that plays it tells which sound it was.
  void Sound(const std::string& name, int ms) {
    std::vector<uint8_t> samples(static_cast<size_t>(22050) * ms / 1000 * 4, 0);
    ASSERT_TRUE(writers::SaveFile(folder_ + "/objs/" + name + ".sef", writers::WaveFile(samples)));
  }
  static uint32_t SoundBytes(int ms) { return static_cast<uint32_t>(22050 * ms / 1000 * 4); }
  // The sounds started since the last call, as buffer sizes in the order they were played.
  std::vector<uint32_t> NewSounds() {
    std::vector<uint32_t> out;
    while (heard_ != EffectVoices.counter) {
      heard_ = (heard_ + 1) % 8;
      plat::SoundBuffer* b = EffectVoices.voices[heard_];
      out.push_back(b ? plat::SoundBufferSize(b) : 0);
    }
    return out;
  }

  // Writes everything and enters the map of the rows ('#' wall, '.' open) with the objects, the player at
  // the tile, in control.
  void Enter(std::vector<std::string> rows, const std::vector<writers::MapObject>& objects, int32_t tileX,
             int32_t tileY, const std::vector<std::string>& messages = {},
             const std::vector<uint32_t>& messageOffsets = {}) {
    for (std::string& r : rows) r.resize(std::max<size_t>(r.size(), 14), '#');
    while (rows.size() < 16) rows.push_back(std::string(rows[0].size(), '#'));
    writers::MapFileContent m;
    m.groundTileSet = "town01.arj";
    m.width = static_cast<int32_t>(rows[0].size());
    m.height = static_cast<int32_t>(rows.size());
    for (const std::string& r : rows) {
      for (char c : r) m.terrain.push_back(c == '#' ? 1 : 0);
    }
    m.objects = objects;
    m.messages = messages;
    m.messageOffsets = messageOffsets;
    writers::MapChipImage set;
    set.tiles = {std::vector<uint16_t>(writers::kChipTilePixels, 0x0200)};
    set.width = static_cast<uint32_t>(m.width);
    set.height = static_cast<uint32_t>(m.height);
    set.ground.assign(m.terrain.size(), 0);
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(m.groundTileSet),
                                  writers::WriteMapChipArchive(set)));
    Archive(0, library_);
    Archive(1, characters_);
    Archive(3, {{"FTOWN._AC", writers::MapFile(m)}});
    Archive(5, objects5_);
    ASSERT_TRUE(writers::WriteMasterTables(folder_, items_, {}));
    Load("FTOWN._AC", 2, "hero", tileX, tileY);
  }
  // Loads the master tables and the map entry of data archive archive + 1, and places the player (of that
  // character file) at the tile, in control.
  void Load(const char* entry, int32_t archive, const char* character, int32_t tileX, int32_t tileY) {
    LoadMasterTables();
    CreateWindowRoot([](int32_t, int32_t code, int32_t, int32_t) {
      if (code == kFieldReportClick) SetPlayerCommand(kPlayerWalkToTile);
    });
    InitField(&FieldMap);
    InitMapChipSet(&FieldGround);
    LoadMap(entry, archive, &FieldMap, &FieldGround, &FieldBackdrop, FieldRootWindow);
    SetCurrentMapChipSet(&FieldGround);
    width_ = FieldMap.header.width;
    AllocPathGrid(FieldMap.header.width, FieldMap.header.height, FieldMap.terrain);
    Player = new FieldPlayer(character, FieldMap.terrain, FieldMap.header.width, FieldMap.header.height,
                             FieldRootWindow);
    Player->tileX = tileX;
    Player->tileY = tileY;
    Player->pixelX = tileX * 48 + 24;
    Player->pixelY = tileY * 32 + 16;
    FieldScene.controlMode = 1;
    FieldScene.playerActive = 1;
    ResetInput();
    heard_ = EffectVoices.counter;
  }
  // The map's object i.
  template <class T>
  static T* Object(int i) {
    return static_cast<T*>(MapContents.objects[i]);
  }
  uint8_t At(int32_t x, int32_t y) const { return FieldMap.terrain[y * width_ + x]; }

  // One field frame in the loop's order.
  static void Frame() {
    plat::headless::AdvanceClock(33);
    ClearDrawQueue();
    PollInput();
    if (EventRunner.inputLock > 0) --EventRunner.inputLock;
    DispatchWindowMouse();
    UpdateWindows();
    if (!FieldScene.paused && FieldScene.playerActive) PlayerStep();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A click at the centre of a tile of the screen (the camera stays at 0, 0 on these maps).
  void ClickTile(int32_t x, int32_t y) {
    Apply("mouse " + std::to_string(x * 48 + 24 + 8) + " " + std::to_string(y * 32 + 16));
    Frame();
    Apply("button left down");
    Frame();
    Apply("button left up");
    Frame();
    Apply("mouse 630 470");  // off every object
  }
  // The mouse on a tile's centre, as the next frame's objects see it.
  void PointAt(int32_t x, int32_t y) {
    Apply("mouse " + std::to_string(x * 48 + 24 + 8) + " " + std::to_string(y * 32 + 16));
    PollInput();
  }
  // The open message windows' texts, front-most last.
  static std::vector<std::string> Windows() {
    std::vector<std::string> out;
    for (MessageWindow* w : MessageWindowTable) {
      if (w) out.push_back(w->textCopy.get());
    }
    return out;
  }
  // Answers the choice window the object opened (1 yes, 2 no) and closes it; false when it has none open.
  static bool Answer(const MapUsable* o, int32_t id) {
    if (!o->WindowOpen()) return false;
    auto* c = static_cast<ChoiceWindow*>(MessageWindowTable[o->windowSlot]);
    c->Notify(nullptr, id, 0, 0);
    c->Destroy(1);
    return true;
  }
  // Closes every open message window as a click at its end would.
  static void CloseWindows() {
    for (MessageWindow*& w : MessageWindowTable) {
      if (w) w->Destroy(1);
    }
  }

  std::vector<writers::ArchiveItem> characters_, library_, objects5_;
  writers::ItemMaster items_;
  int32_t width_ = 0;
  uint32_t heard_ = 0;
};

}  // namespace vyktest
