// The map file: a written map loaded whole, each check of a broken map, and the display list for a view.
#include "field/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "event/events.h"
#include "field/charbase.h"
#include "field/mapeffect.h"
#include "field/mapobject.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/spritebank.h"
#include "tests/field/fixture.h"
#include "tests/support/sprite_images.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/effects.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/objects.h"

namespace {

using writers::MapFileContent;

// A 4 x 3 map on the tile set "town01.arj", with no people, events, messages, areas or objects.
MapFileContent Small() {
  MapFileContent m;
  m.groundTileSet = "town01.arj";
  m.width = 4;
  m.height = 3;
  m.worldCell = 759;
  return m;
}

writers::MapChipImage Tiles(uint32_t w, uint32_t h) {
  writers::MapChipImage set;
  set.tiles = {writers::NumberedTile(0), writers::NumberedTile(1)};
  set.width = w;
  set.height = h;
  set.ground.assign(static_cast<size_t>(w) * h, 1);
  return set;
}

std::array<uint8_t, 44> Item(uint8_t first) {
  std::array<uint8_t, 44> b{};
  b[0] = first;
  return b;
}

class MapTest : public vyktest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    root_ = new RootWindow();
    FieldMap = FieldMapRecord{};
    ClearCharBase();
    InitMapChipSet(&ground_);
    InitMapChipSet(&backdrop_);
    TileSet("town01.arj", 4, 3);
    ClearMapObjectTables();
  }
  void TearDown() override {
    UnloadMap(&FieldMap);
    FreeMapObjectTables();
    FreeAllShadowBanks();  // as the field's exit frees them
    root_->Destroy(1);
    FreeMapChipSet(&ground_);
    FreeMapChipSet(&backdrop_);
    SetCurrentMapChipSet(nullptr);
    FieldTest::TearDown();
  }
  void TileSet(const std::string& name, uint32_t w, uint32_t h) {
    ASSERT_TRUE(writers::SaveFile(disc_ + "/maps/" + writers::MapChipFileName(name),
                                  writers::WriteMapChipArchive(Tiles(w, h))));
  }
  // The graphics the map objects load: object files (a sequence of sprite 1 on layer 1) and door files under
  // the names given, the effect definitions (no rows), and the sign and box sprite libraries.
  void ObjectGraphics(const std::vector<std::string>& objects, const std::vector<std::string>& doors = {},
                      const std::vector<std::string>& effects = {}) {
    const std::vector<uint8_t> bank = writers::WriteSpriteBank({}, {vyktest::Box(20, 10, 1, -10, -10)});
    std::array<int32_t, 16> header{};
    header[1] = 1;
    header[2] = 1;
    std::vector<writers::ArchiveItem> items;
    for (const std::string& n : objects)
      items.push_back({n + "._OB", writers::WriteObjectSpriteFile(header, {1}, bank)});
    for (const std::string& n : doors)
      items.push_back({n + "._OB", writers::WriteObjectSpriteFileNoSequence(header, bank)});
    for (const std::string& n : effects) items.push_back({n + "._OB", writers::WriteFxDefinitionFile({})});
    Archive(5, items);
    const std::vector<uint8_t> sprites =
        writers::WriteSpriteFile(std::vector<writers::SpriteImage>(7, vyktest::Box(4, 4, 1)), 1);
    Archive(0, {{"sign._sp", sprites},
                {"sign._pa", std::vector<uint8_t>(768, 0)},
                {"trbox._sp", sprites},
                {"trbox._pa", std::vector<uint8_t>(768, 0)}});
  }
  // Writes the map as FL01_S01._AC of data archive 3 (disc class 1) and loads it.
  void Load(const MapFileContent& m) {
    Archive(3, {{"FL01_S01._AC", writers::MapFile(m)}});
    LoadMap("FL01_S01._AC", 2, &FieldMap, &ground_, &backdrop_, root_);
  }

  Window* root_ = nullptr;
  MapChipSet ground_{}, backdrop_{};
};

TEST_F(MapTest, AWrittenMapLoadsWithEverythingItPlaces) {
  MapFileContent m = Small();
  m.weather = 2;
  m.shadowStyle = 6;
  m.shadowLength = 7;
  m.people = {{.name = "00kana1f", .number = 7, .tileX = 1, .tileY = 2},
              {.name = "00bors1f", .number = 8, .tileX = 3, .tileY = 0}};
  // The people's graphics.
  Archive(1, {{"00kana1f._ch", writers::CharacterFile(writers::CharacterSheet{})},
              {"00bors1f._ch", writers::CharacterFile(writers::CharacterSheet{})}});
  m.events = writers::EventBlock(
      {{.number = 0, .maxRuns = 1, .conditions = {Item(1)}, .commands = {Item(7), Item(54)}}, {.number = 1}});
  m.terrain = {0x7F, 0xC1, 0x00, 0x01, 0x40, 0x80, 0x3F, 0x02, 0, 0, 0, 0xFF};
  m.messages = {"いらっしゃい", "", "さようなら"};
  m.areas = {{.group = "E01", .x1 = 0, .y1 = 0, .x2 = 3, .y2 = 2, .walkers = 3},
             {.group = "E02", .walkers = 2, .respawn = 1}};
  m.objects = {{.name = "BWOOD", .number = 1, .tileX = 1, .tileY = 1, .extra = 2},
               {.name = "D001", .number = 2, .tileX = 2, .tileY = 1, .dx = -4, .dy = 6},
               {.name = "E001", .number = 3},
               {.name = "H001", .number = 4},
               {.name = "h002", .number = 5},
               {.name = "O001", .number = 6},
               {.name = "t001", .number = 7},
               {.name = "T002", .number = 8}};
  ObjectGraphics({"O001"}, {"D001"}, {"E001", "ELIGHT1"});
  Load(m);
  EXPECT_EQ(FieldMap.mapLoaded, 1);
  EXPECT_STREQ(FieldMap.header.groundTileSet, "town01.arj");
  EXPECT_EQ(FieldMap.header.weather, 2);
  EXPECT_EQ(FieldMap.header.shadowLength, 7);
  EXPECT_EQ(FieldMap.header.worldCell, 759);
  EXPECT_EQ(ground_.width, 4);  // the tile set was loaded
  EXPECT_EQ(backdrop_.state, 0);
  EXPECT_EQ(FieldMap.cameraLeft, 48);
  EXPECT_EQ(FieldMap.cameraTop, 32);
  EXPECT_EQ(FieldMap.cameraRight, 3 * 48);
  EXPECT_EQ(FieldMap.cameraBottom, 2 * 32);
  // Only the terrain's low six bits are kept; the sign blocks its cell (1, 1).
  const uint8_t terrain[] = {0x3F, 0x01, 0x00, 0x01, 0x00, 0x01, 0x3F, 0x02, 0, 0, 0, 0x3F};
  EXPECT_EQ(std::memcmp(FieldMap.terrain, terrain, sizeof terrain), 0);
  EXPECT_EQ(FieldMap.terrain[12], 0);  // past the map
  // The people and objects stand where their records put them.
  ASSERT_EQ(MapContents.peopleCount, 2);
  EXPECT_EQ(MapContents.people[0]->pixelX, 1 * 48 + 24);
  EXPECT_EQ(MapContents.people[0]->pixelY, 2 * 32 + 16);
  EXPECT_EQ(MapContents.people[1]->recordNumber, 8);
  EXPECT_EQ(MapContents.people[0]->parent, root_);
  ASSERT_EQ(MapContents.objectCount, 8);
  EXPECT_EQ(MapContents.objects[1]->pixelX, 2 * 48 + 24 - 4);
  EXPECT_EQ(MapContents.objects[1]->pixelY, 1 * 32 + 16 + 6);
  EXPECT_EQ(MapContents.treasureBoxCount, 2);  // "t001" is a box as "T002" is
  // Two light posts, one light effect, in the slot after the objects.
  EXPECT_EQ(MapContents.lightPosts, 1);
  EXPECT_EQ(MapContents.lightEffect, 8);
  ASSERT_NE(MapContents.objects[8], nullptr);
  // Each record made its kind: the sign's and posts' frames, the effects' frame that keeps them unlisted, the
  // named light not placed.
  EXPECT_EQ(MapContents.objects[0]->frame, 3);
  EXPECT_EQ(MapContents.objects[3]->frame, 7);
  EXPECT_EQ(MapContents.objects[4]->frame, 7);
  EXPECT_EQ(MapContents.objects[2]->frame, kMapEffectFrame);
  EXPECT_EQ(MapContents.objects[8]->frame, kMapEffectFrame);
  EXPECT_EQ(MapContents.objects[8]->tileX, kNotPlaced);
  EXPECT_EQ(MapDoorBase.count, 1);
  EXPECT_EQ(MapGObjBase.count, 1);
  EXPECT_EQ(MapEffectBase.count, 2);
  EXPECT_EQ(root_->childCount, 2 + 8 + 1);
  EXPECT_EQ(MapContents.walkerCount, 5);
  ASSERT_EQ(MapContents.areaCount, 2);
  EXPECT_EQ(MapContents.areas[1].respawn, 1);
  // The messages, each ending inside the table.
  ASSERT_EQ(MapContents.messageCount, 3);
  EXPECT_STREQ(MapMessage(0), "いらっしゃい");
  EXPECT_STREQ(MapMessage(1), "");
  EXPECT_STREQ(MapMessage(2), "さようなら");
  EXPECT_EQ(MapMessage(3), nullptr);
  EXPECT_EQ(MapMessage(-1), nullptr);
  // The event block lies in the map's own image, which later loads into the work block do not touch.
  ASSERT_EQ(MapContents.eventBlockSize, m.events.size());
  std::memset(FileBuffer, 0xEE, kWorkHalfSize);
  std::memset(PackedBuffer, 0xEE, kWorkHalfSize);
  EXPECT_EQ(std::memcmp(MapContents.eventBlock, m.events.data(), m.events.size()), 0);
  // The event runner's table holds the event with commands.
  ASSERT_EQ(EventTable.count, 1);
  EXPECT_EQ(EventTable.events[0].commandCount, 2);
  EXPECT_EQ(EventTable.events[0].commands[1].opcode, 54);
  EXPECT_EQ(MapContents.musicLevel, 31);
  EXPECT_EQ(MapContents.soundLevel, 31);
  EXPECT_EQ(Lines("archive-load 3 FL01_S01._AC").size(), 1u);

  UnloadMap(&FieldMap);
  EXPECT_EQ(FieldMap.mapLoaded, 0);
  EXPECT_EQ(root_->childCount, 0);
  EXPECT_EQ(MapMessage(0), nullptr);
}

// Without a backdrop the messages follow the terrain; with one, its grid lies between them.
TEST_F(MapTest, TheBackdropGridIsThereOnlyWithItsFlag) {
  for (int32_t flag : {0, 1}) {
    MapFileContent m = Small();
    m.backdropFlag = flag;
    m.backdropTileSet = "sky01.arj";
    m.backdropWidth = 2;
    m.backdropHeight = 3;
    m.backdrop = {1, 2, 3, 4, 5, 6};
    m.messages = {"A"};
    TileSet("sky01.arj", 2, 3);
    writers::MapFileSections at;
    writers::Bytes plain = writers::MapFilePlain(m, &at);
    EXPECT_EQ(at.messages - at.terrain, flag ? 12u + 6u : 12u);
    Load(m);
    EXPECT_STREQ(MapMessage(0), "A") << flag;
    EXPECT_EQ(backdrop_.state, flag) << flag;
    EXPECT_EQ(FieldMap.backdropGrid[5], flag ? 6 : 0) << flag;
  }
  // No messages: the section is its count alone.
  MapFileContent m = Small();
  writers::MapFileSections at;
  writers::MapFilePlain(m, &at);
  EXPECT_EQ(at.areas - at.messages, 4u);
}

// Each rule a map must keep, at its limit and one past it.
TEST_F(MapTest, EveryCheckOfTheMapFile) {
  auto plainOf = [](const MapFileContent& m) { return writers::MapFilePlain(m).data(); };
  auto patched = [&](MapFileContent m, size_t offset, uint32_t v) {
    std::vector<uint8_t> b = plainOf(m);
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto with = [&](auto change) {
    MapFileContent m = Small();
    change(m);
    return plainOf(m);
  };
  writers::MapFileSections at;
  MapFileContent withMessages = Small();
  withMessages.messages = {"ab", "c"};  // offsets 0 and 3, text size 5
  writers::MapFilePlain(withMessages, &at);
  const size_t secondOffset = at.messages + 8, textSize = at.messages + 12;
  MapFileContent withBackdrop = Small();
  withBackdrop.backdropFlag = 1, withBackdrop.backdropTileSet = "b.arj";
  withBackdrop.backdropWidth = 2, withBackdrop.backdropHeight = 2, withBackdrop.backdrop = {1, 2, 3, 4};
  const std::vector<uint8_t> backdropPlain = writers::MapFilePlain(withBackdrop).data();
  const std::vector<uint8_t> smallPlain = writers::MapFilePlain(Small(), &at).data();
  const struct {
    const char* name;
    std::vector<uint8_t> plain;
    const char* why;  // null: accepted
  } cases[] = {
      {"as written", plainOf(Small()), nullptr},
      {"header cut", std::vector<uint8_t>(127, 0), "header"},
      {"ground name fills its field", with([](MapFileContent& m) { m.groundTileSet = "abcdefghijklmnop"; }),
       "ground tile-set name"},
      {"ground name of 15", with([](MapFileContent& m) { m.groundTileSet = "abcdefghijklmno"; }), nullptr},
      {"ground name a path", with([](MapFileContent& m) { m.groundTileSet = "..\\..\\x"; }),
       "ground tile-set name"},
      {"no ground name", with([](MapFileContent& m) { m.groundTileSet = ""; }), "ground tile-set name"},
      {"backdrop name a path", with([](MapFileContent& m) { m.backdropFlag = 1, m.backdropTileSet = "a/b"; }),
       "backdrop tile-set name"},
      {"25,600 cells", with([](MapFileContent& m) { m.width = 25600, m.height = 1; }), nullptr},
      {"25,601 cells", with([](MapFileContent& m) { m.width = 25601, m.height = 1; }), "map size"},
      {"160 x 161", with([](MapFileContent& m) { m.width = 160, m.height = 161; }), "map size"},
      {"no width", with([](MapFileContent& m) { m.width = 0; }), "map size"},
      {"negative size", patched(Small(), 36, 0xFFFFFFFFu), "map size"},
      {"backdrop of 25,600", with([](MapFileContent& m) {
         m.backdropFlag = 1, m.backdropTileSet = "b.arj", m.backdropWidth = 160, m.backdropHeight = 160;
         m.backdrop.assign(25600, 0);
       }),
       nullptr},
      {"backdrop of 25,601", with([](MapFileContent& m) {
         m.backdropFlag = 1, m.backdropTileSet = "b.arj", m.backdropWidth = 25601, m.backdropHeight = 1;
         m.backdrop.assign(25601, 0);
       }),
       "backdrop size"},
      {"backdrop grid cut",
       std::vector<uint8_t>(backdropPlain.begin(), backdropPlain.begin() + at.terrain + 12 + 3), "backdrop grid"},
      {"weather 3", with([](MapFileContent& m) { m.weather = 3; }), nullptr},
      {"weather -1", with([](MapFileContent& m) { m.weather = -1; }), nullptr},
      {"shadow style 7", with([](MapFileContent& m) { m.shadowStyle = 7; }), "shadow style"},
      {"shadow style -1", with([](MapFileContent& m) { m.shadowStyle = -1; }), "shadow style"},
      {"world cell 760", with([](MapFileContent& m) { m.worldCell = 760; }), "world cell"},
      {"people past the end", patched(Small(), at.people, 1), "people"},
      {"an event's commands past the end", with([](MapFileContent& m) {
         m.events = writers::EventBlock({{.commands = {Item(7)}}}), m.events[16] = 9;
       }),
       "event block"},
      {"a negative condition count",
       with([](MapFileContent& m) { m.events = writers::EventBlock({{.number = 3}}), m.events[12] = 0xFF; }),
       "event block"},
      {"no end of the events", with([](MapFileContent& m) {
         m.events = {0, 0, 0, 0};
       }),
       "event block"},
      {"an event of 10 conditions", with([](MapFileContent& m) {
         writers::EventBlockWriter w;
         w.Event(1, 1);
         for (int i = 0; i < 10; ++i) w.Cond(1);
         m.events = w.CmdN(54).Bytes();
       }),
       nullptr},
      {"an event of 11 conditions", with([](MapFileContent& m) {
         writers::EventBlockWriter w;
         w.Event(1, 1);
         for (int i = 0; i < 11; ++i) w.Cond(1);
         m.events = w.CmdN(54).Bytes();
       }),
       "event block"},
      {"201 events", with([](MapFileContent& m) {
         writers::EventBlockWriter w;
         for (int i = 0; i < 201; ++i) w.Event(i, 1).CmdN(54);
         m.events = w.Bytes();
       }),
       "event block"},
      {"terrain cut", std::vector<uint8_t>(smallPlain.begin(), smallPlain.begin() + at.terrain + 11), "terrain"},
      {"offset at the text's end", patched(withMessages, secondOffset, 5), nullptr},
      {"offset far past the text", patched(withMessages, secondOffset, 0xFFFFFFFFu), nullptr},
      {"offset at its last byte", patched(withMessages, secondOffset, 4), nullptr},
      {"text past the end", patched(withMessages, textSize, 1000), "message table"},
      {"message count past the end", patched(Small(), at.messages, 0x40000000), "message table"},
      {"25,600 walkers", with([](MapFileContent& m) {
         m.areas = {{.walkers = 25599}, {.walkers = 1}};
       }),
       nullptr},
      {"25,601 walkers", with([](MapFileContent& m) {
         m.areas = {{.walkers = 25600}, {.walkers = 1}};
       }),
       "walkers"},
      {"walkers that wrap", with([](MapFileContent& m) {
         m.areas = {{.walkers = 0xFFFFFFFFu}, {.walkers = 1}};
       }),
       "walkers"},
      {"areas past the end", patched(Small(), at.areas, 1), "enemy areas"},
      {"objects past the end", patched(Small(), at.objects, 1), "map objects"},
      {"an object of no class", with([](MapFileContent& m) { m.objects = {{.name = "X001"}}; }),
       "Invalid Object ID"},
      {"an object with no name", with([](MapFileContent& m) { m.objects = {{.name = ""}}; }), "Invalid Object ID"},
      {"a byte after the objects", with([](MapFileContent& m) { m.trailing = {0}; }), nullptr},
  };
  for (const auto& c : cases) {
    MapFileView view;
    const char* why = ParseMapFile(c.plain.data(), static_cast<uint32_t>(c.plain.size()), &view);
    if (c.why) {
      EXPECT_STREQ(why, c.why) << c.name;
    } else {
      EXPECT_EQ(why, nullptr) << c.name << ": " << why;
    }
  }
}

// What the format leaves open loads: a weather of no kind (kept as read; only 1 and 2 draw), message offsets at
// or past the text's end (no text for those indexes, the others as stored), bytes after the last object.
TEST_F(MapTest, AMapWithWhatItsFormatLeavesOpenLoads) {
  MapFileContent m = Small();
  m.weather = 7;
  m.messages = {"ab", "c", "de", "f"};  // offsets 0, 3, 5, 8; 10 bytes of text
  m.messageOffsets = {0, 10, 4, 0xFFFFFFF0u};
  m.objects = {{.name = "BWOOD", .tileX = 1, .tileY = 1, .extra = 1}};
  m.trailing = std::vector<uint8_t>(33, 0x99);
  ObjectGraphics({});
  Load(m);
  EXPECT_EQ(FieldMap.mapLoaded, 1);
  EXPECT_EQ(FieldMap.header.weather, 7);
  ASSERT_EQ(MapContents.messageCount, 4);
  EXPECT_STREQ(MapMessage(0), "ab");
  EXPECT_EQ(MapMessage(1), nullptr);  // at the text's end
  EXPECT_STREQ(MapMessage(2), "");    // the NUL that ends "c"
  EXPECT_EQ(MapMessage(3), nullptr);
  ASSERT_EQ(MapContents.objectCount, 1);  // the sign, whose text is the missing one
  EXPECT_EQ(MapContents.objects[0]->frame, 3);
}

// The loader turns a refusal into the fatal error naming the map (an object of no class has the game's own
// words).
TEST_F(MapTest, ABrokenMapIsTheFatalErrorNamingIt) {
  MapFileContent tooLarge = Small();
  tooLarge.width = 161, tooLarge.height = 160;
  MapFileContent noClass = Small();
  noClass.objects = {{.name = "Z9"}};
  MapFileContent negativeCommands = Small();
  negativeCommands.events = writers::EventBlockWriter().Event(1, 1).CmdN(54).Bytes();
  negativeCommands.events[16] = 0xFF, negativeCommands.events[19] = 0xFF;
  const struct {
    MapFileContent map;
    const char* box;
  } cases[] = {{tooLarge, "Broken File : FL01_S01._AC (map size)"},
               {noClass, "Invalid Object ID"},
               {negativeCommands, "Broken File : FL01_S01._AC (event block)"}};
  for (const auto& c : cases) {
    Archive(3, {{"FL01_S01._AC", writers::MapFile(c.map)}});
    Window* root = root_;
    MapChipSet* ground = &ground_;
    MapChipSet* backdrop = &backdrop_;
    std::string box = FatalBox([&] {
      AllocWorkBlock();
      LoadMap("FL01_S01._AC", 2, &FieldMap, ground, backdrop, root);
    });
    EXPECT_NE(box.find(c.box), std::string::npos) << box;
  }
}

// The display list of a loaded map for a view: what the view shows, layer by layer, lowest on the screen first.
TEST_F(MapTest, TheDisplayListSortsWhatTheViewShows) {
  MapFileContent m = Small();
  m.width = 30, m.height = 20;
  m.objects = {{.name = "O1", .tileX = 5, .tileY = 5},   {.name = "O2", .tileX = 6, .tileY = 7},
               {.name = "O3", .tileX = 7, .tileY = 5},   {.name = "O4", .tileX = 8, .tileY = 3},
               {.name = "O5", .tileX = 29, .tileY = 19}, {.name = "O6", .tileX = 9, .tileY = 7}};
  TileSet("town01.arj", 30, 20);
  ObjectGraphics({"O1", "O2", "O3", "O4", "O5", "O6"});
  Load(m);
  // A 20 x 10 sprite whose base point is its bottom centre.
  std::vector<uint8_t> bank = writers::WriteSpriteBank({}, {vyktest::Box(20, 10, 1, -10, -10)});
  const int slot = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "bank");
  for (int i = 0; i < 6; ++i) {
    MapContents.objects[i]->spriteSlot = slot;
    MapContents.objects[i]->frame = 1;
  }
  MapContents.objects[3]->layer = 0;
  ground_.scrollX = 96;
  ground_.scrollY = 64;
  SetCurrentMapChipSet(&ground_);
  ClearDisplayList();
  for (int i = 0; i < 6; ++i) AddToDisplayList(MapContents.objects[i]);
  EXPECT_EQ(DisplayList.count, 5);  // O5 at the map's far corner is out of view
  auto layer = [](int n) {
    std::vector<uint16_t> numbers;
    for (int32_t e = DisplayList.head[n]; e != kDisplayListEnd; e = DisplayList.entries[e].next) {
      numbers.push_back(DisplayList.entries[e].object->recordNumber);
    }
    return numbers;
  };
  for (int i = 0; i < 6; ++i) MapContents.objects[i]->recordNumber = static_cast<uint16_t>(i + 1);
  // O2 and O6 share a y: the one added first stays in front; then O1 and O3.
  EXPECT_EQ(layer(1), (std::vector<uint16_t>{2, 6, 1, 3}));
  EXPECT_EQ(layer(0), (std::vector<uint16_t>{4}));
  const DisplayListEntry& first = DisplayList.entries[DisplayList.head[1]];
  EXPECT_EQ(first.x, 6 * 48 + 24 - 96 + 8);
  EXPECT_EQ(first.y, 7 * 32 + 16 - 64);
}

// The edges of the view, the frames an object may show, and the list's size, each at its limit.
TEST_F(MapTest, TheDisplayListKeepsToTheViewAndItsSize) {
  std::vector<uint8_t> bank =
      writers::WriteSpriteBank({}, {vyktest::Box(20, 10, 1, 0, 0), vyktest::Box(20, 10, 1, 0, 0)});
  const int slot = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "bank");
  SetCurrentMapChipSet(nullptr);
  auto added = [&](int32_t x, int32_t y, int32_t frame, int32_t layer) {
    FieldObject* o = new FieldObject(root_);
    o->spriteSlot = slot, o->frame = frame, o->layer = layer;
    o->pixelX = x, o->pixelY = y;  // screen x = x + 8
    return AddToDisplayList(o) != kDisplayListEnd;
  };
  const struct {
    const char* name;
    int32_t x, y, frame, layer;
    bool added;
  } cases[] = {
      {"ends at screen x 0", -28, 100, 1, 1, true},
      {"ends at screen x -1", -29, 100, 1, 1, false},
      {"starts at screen x 623", 615, 100, 1, 1, true},
      {"starts at screen x 624", 616, 100, 1, 1, false},
      {"ends at y 0", 0, -10, 1, 1, true},
      {"ends at y -1", 0, -11, 1, 1, false},
      {"starts at y 479", 0, 479, 1, 1, true},
      {"starts at y 480", 0, 480, 1, 1, false},
      {"frame 0", 0, 100, 0, 1, false},
      {"frame 2 of 2", 0, 100, 2, 1, true},
      {"frame 3 of 2", 0, 100, 3, 1, false},
      {"layer 15", 0, 100, 1, 15, true},
      {"layer 16", 0, 100, 1, 16, false},
  };
  for (const auto& c : cases) {
    ClearDisplayList();
    EXPECT_EQ(added(c.x, c.y, c.frame, c.layer), c.added) << c.name;
  }
  ClearDisplayList();
  for (int i = 0; i < kDisplayListCapacity; ++i) ASSERT_TRUE(added(0, 100, 1, 1)) << i;
  EXPECT_FALSE(added(0, 100, 1, 1));
  EXPECT_EQ(DisplayList.count, 999);
  ClearDisplayList();
  EXPECT_EQ(DisplayList.count, 0);
  for (int32_t head : DisplayList.head) EXPECT_EQ(head, kDisplayListEnd);
}

}  // namespace
