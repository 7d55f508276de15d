// The dialogue commands' tests: a map loaded from a written map file (its message table and people), the
// people's and the leader's character files, portraits and masks in data archive 0, a window root with the
// skin's button sprites, and the frame the field runs (input, events, mouse, update, draw into a cleared back
// buffer). Text and frames are not drawn (their routines are swapped out); faces and buttons are.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "event/commands.h"
#include "event/events.h"
#include "event/flags.h"
#include "field/charbase.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/player.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "tests/field/fixture.h"
#include "tests/support/scoped_swap.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/sprites.h"
#include "ui/message.h"
#include "ui/uidraw.h"
#include "ui/wallpaper.h"
#include "ui/window.h"

namespace vyktest {

// The map's texts: 0 measures 100 x 40 alone, 1 and 2 are answers, 3 the last.
inline const std::vector<std::string> kTexts = {"ABCDEFGHIJ", "Yes", "No", "Maybe"};
inline constexpr int32_t kDoneFlag = 5;  // set by the FLAGSET after the SYNC behind the command under test

// A face of 8 x 6 direct-colour pixels; its mask covers the left half (alpha 255), not the right (0).
inline constexpr int kFaceWidth = 8, kFaceHeight = 6;

class DialogueTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    PixelFormat = 16;
    ClearEventTable();
    ResetEventOpcodes();
    EventRunner.Reset();
    std::memset(&MessageWindowTable, 0, sizeof MessageWindowTable);
    std::strcpy(MapState.zone, "02");
    // The leader: record 0, in party slot 0.
    std::strcpy(GameState.records[0].id, "00CYRA");
    std::strcpy(GameState.records[0].shortName, "Cyra");
    std::strcpy(MapState.partySlots[0], "00CYRA");

    WriteArchives();
    CreateWindowRoot(nullptr);
    draw_->outlinedText = [](int, int, const char* t) { return t + std::strlen(t); };
    draw_->outlinedTextRight = draw_->outlinedText;
    draw_->outlinedChar = [](int, int, const char*) {};
    draw_->sprite = [](int, int, int, int) {};
    window_.Set([](int32_t, int32_t, int32_t, int32_t, int32_t) {});
    WindowSkin.slot = LoadSpriteLibrary("tbtn._sp", "tbtn._pa");
    HideMouseCursor();
    Apply("mouse 300 300");
    PollInput();

    InitMapChipSet(&FieldGround);
    InitMapChipSet(&FieldBackdrop);
    FieldMap = FieldMapRecord{};
    LoadMapWith(People());
  }
  void TearDown() override {
    for (MessageWindow*& w : MessageWindowTable) {
      if (w) w->Destroy(1);
    }
    ClearEventTable();
    ResetEventOpcodes();
    if (player_) player_->Destroy(1);
    player_ = nullptr;
    FieldPlayerObject = nullptr;
    UnloadMap(&FieldMap);
    FreeMapChipSet(&FieldGround);
    FreeMapChipSet(&FieldBackdrop);
    SetCurrentMapChipSet(nullptr);
    DestroyWindowRoot();
    FieldTest::TearDown();
  }

  // Person 0 "00MERC1F" at map pixel (504, 208), person 1 "00O_IS1F" at (24, 16), person 2 "00CYRA2F" at
  // (216, 112): with the camera at (4, 8) their screen points are (500, 200), (20, 8) and (212, 104).
  static std::vector<writers::MapPerson> People() {
    return {{.name = "00MERC1F", .number = 1, .tileX = 10, .tileY = 6},
            {.name = "00O_IS1F", .number = 2, .tileX = 0, .tileY = 0},
            {.name = "00CYRA2F", .number = 3, .tileX = 4, .tileY = 3}};
  }

  void WriteArchives() {
    // Portraits and masks, and the skin's buttons (sprites 3, 4, 5 are 60 x 20).
    std::vector<writers::ArchiveItem> items;
    for (const char* name : {"lcyray", "lcyraj", "lmercy", "liscy", "lmerc", "lcyra", "lo_is"}) {
      items.push_back({std::string(name) + "._sp", Face(Pixel(name))});
      items.push_back({std::string(name) + "._iv", HalfMask()});
    }
    items.push_back({"other._iv", std::vector<uint8_t>(640 * kFaceHeight, 255)});
    std::vector<writers::SpriteImage> buttons(
        6, writers::SpriteImage{60, 20, 0, 0, std::vector<uint16_t>(1200, 1), {}});
    items.push_back({"tbtn._sp", writers::WriteSpriteFile(buttons, 1)});
    items.push_back({"tbtn._pa", writers::WritePaletteFile({})});
    Archive(0, items);
    // The characters: the sheet's short name is the display name.
    std::vector<writers::ArchiveItem> chars;
    const char* const files[][2] = {
        {"00cyra1f", "Cy1"}, {"00merc1f", "Merc"}, {"00o_is1f", "Isc"}, {"00cyra2f", "Cy2"}};
    for (const auto& f : files) {
      writers::CharacterSheet sheet;
      sheet.shortName = f[1];
      chars.push_back({std::string(f[0]) + "._ch", writers::CharacterFile(sheet)});
    }
    Archive(1, chars);
  }
  // The stored pixel of a portrait, different for each name.
  static uint16_t Pixel(const std::string& name) {
    return writers::StoredDirectPixel(static_cast<int>(name.size() * 3) & 31, static_cast<int>(name[2]) & 31, 7);
  }
  // The face's pixel as the screen shows it.
  static uint16_t Shown(const std::string& name) { return ConvertDirectPixel(Pixel(name)); }
  static std::vector<uint8_t> Face(uint16_t pixel) {
    writers::SpriteImage face{
        kFaceWidth, kFaceHeight, 0, 0, std::vector<uint16_t>(kFaceWidth * kFaceHeight, pixel), {}};
    return writers::WriteSpriteFile({face}, 2);
  }
  static std::vector<uint8_t> HalfMask() {
    std::vector<uint8_t> alpha(kFaceWidth * kFaceHeight, 0);
    for (int y = 0; y < kFaceHeight; ++y) {
      for (int x = 0; x < kFaceWidth / 2; ++x) alpha[static_cast<size_t>(y * kFaceWidth + x)] = 255;
    }
    return writers::WriteFaceMask(kFaceWidth, kFaceHeight, alpha);
  }

  // Loads a 12 x 8 map with the texts and the people, its camera at (4, 8); the people get their characters
  // and the leader stands at screen (200, 300) with the character "00CYRA1F".
  // The offsets, when given, are stored in place of the first texts' own (to break them).
  void LoadMapWith(const std::vector<writers::MapPerson>& people, const std::vector<std::string>& texts = kTexts,
                   const std::vector<uint32_t>& offsets = {}) {
    writers::MapChipImage set;
    set.tiles = {writers::NumberedTile(0)};
    set.width = 12;
    set.height = 8;
    set.ground.assign(96, 0);
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName("town01.arj"),
                                  writers::WriteMapChipArchive(set)));
    writers::MapFileContent m;
    m.groundTileSet = "town01.arj";
    m.width = 12;
    m.height = 8;
    m.people = people;
    m.messages = texts;
    m.messageOffsets = offsets;
    Archive(3, {{"FL01_S01._AC", writers::MapFile(m)}});
    LoadMap("FL01_S01._AC", 2, &FieldMap, &FieldGround, &FieldBackdrop, WindowRoot);
    SetCurrentMapChipSet(&FieldGround);
    FieldGround.scrollX = 4;
    FieldGround.scrollY = 8;
    for (int32_t i = 0; i < MapContents.peopleCount; ++i) {
      MapContents.people[i]->graphicsIndex = LoadCharFile(people[static_cast<size_t>(i)].name.c_str());
    }
    if (player_) player_->Destroy(1);
    player_ = new FieldObject(nullptr);
    player_->pixelX = 204;
    player_->pixelY = 308;
    player_->graphicsIndex = LoadCharFile("00CYRA1F");
    FieldPlayerObject = player_;
  }

  // An auto-start event: the command, SYNC, then FLAGSET kDoneFlag 1.
  template <typename F>
  void Run(F command) {
    writers::EventBlockWriter w;
    w.Event(1, 1).Cond(1);
    command(w);
    w.CmdN(EventOp::SYNC).CmdN(EventOp::FLAGSET, {kDoneFlag, 1});
    Load(w);
  }
  static void Load(const writers::EventBlockWriter& w) {
    std::vector<uint8_t> bytes = w.Bytes();
    LoadEventBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), "TEST._AC");
  }

  // One field frame: input, events, the window tree's passes, the draw into a cleared back buffer.
  void Frame() {
    PollInput();
    RunEvents();
    DispatchWindowMouse();
    UpdateWindows();
    ASSERT_TRUE(LockFrame());
    std::memset(BackBufferPixels, 0, 640 * 480 * sizeof(uint16_t));
    DrawWindows();
    UnlockFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the window in the table slot has typed its whole text (false after limit frames).
  bool RunToEnd(int32_t slot, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      MessageWindow* w = MessageWindowTable[slot];
      if (!w) return false;
      if (w->msgState == MessageWindowState::kWaiting && w->waitReason == WaitReason::kTextEnded) return true;
      Frame();
    }
    return false;
  }
  // The pointer to (x, y) for a frame, then a press and a release of the left button there, a frame each.
  void Click(int x = 300, int y = 300) {
    Apply("mouse " + std::to_string(x) + " " + std::to_string(y));
    Frame();
    Apply("button left down");
    Frame();
    Apply("button left up");
    Frame();
  }
  // Frames until the table slot is empty; how many (limit + 1 when it never is).
  int RunToClose(int32_t slot, int limit = 200) {
    int n = 0;
    while (MessageWindowTable[slot] && n <= limit) {
      Frame();
      ++n;
    }
    return n;
  }
  // The sprite-library loads of archive 0 the trace shows, in order.
  static std::vector<std::string> Loads(const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& l : plat::headless::TraceLines()) {
      if (l.rfind("archive-load 0 ", 0) != 0) continue;
      std::string name = l.substr(15, l.rfind(' ') - 15);
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(name);
      }
    }
    return out;
  }
  static int TakenSpriteSlots() {
    int n = 0;
    for (int s = 0; s < kSpriteSlots; ++s) n += SpriteSlot.count[s] != 0 || SpriteSlot.taken[s];
    return n;
  }

  FieldObject* player_ = nullptr;
  // The texts and windows are not drawn.
  ScopedSwap<UiDrawOps> draw_{UiDraw};
  ScopedSwap<DrawWindowProc> window_{WindowSkin.drawWindow};
};

}  // namespace vyktest
