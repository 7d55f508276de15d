// A saved game restored against a loaded map, as the field enters a map to restore a slot: the map state and
// the game state before the map is loaded, then the field part, the place sets, the player and the event state
// against the people, walkers, objects and events that map built. The map is the target's own (written once
// by the writers: two people, an enemy area of two walkers, an object of each class, two events); the slot is
// the game's own save of it, taken once a few frames after entering it. The first input byte chooses how the
// rest changes that save (modulo 3): 0 the rest replaces everything after the game state (the blocks that need
// the map), 1 the rest is edits of that part, 2 edits from the game state on (the map state names the files to
// load: another name is a missing file, whose retry screen is the game's right answer); an edit is three bytes, a
// u16 offset (modulo the part's length) and a value XORed into the byte there. The trailer is written anew as the
// sum of the other bytes. The map is then entered with the slot armed: the restore must either end in order (the
// slot disarmed, no way back to the title) or go back to the title with the slot disarmed; a restored field then
// runs a few frames (its walkers held still: a touch would start a battle this program has no files for) and
// is left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytereader.h"
#include "base/program.h"
#include "data/mapstate.h"
#include "data/master.h"
#include "data/roster.h"
#include "data/saveslot.h"
#include "field/loop.h"
#include "field/zone.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "menu/savegame.h"
#include "platform/headless/control.h"
#include "tests/support/camp_files.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/sprites.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the restore %s\n", what);
  std::abort();
}

constexpr int kFramesToRun = 3;
int g_frames = 0;

// The frames a restored field runs: input as ever until the last, which leaves the map.
void CountedInput() {
  PollInput();
  if (++g_frames >= kFramesToRun) FieldScene.controlMode = 2;
}
void Still() {}
uint32_t NoWait() { return 0; }

// The field's files: the leader and a person (archive 1), the screen's sprites (archive 0, beside the objects'
// libraries), the objects' graphics, the tile set on the disc, the master tables (no boxes: the game state
// block has its fixed length) and the map itself (archive 2, disc class 0).
void PutField() {
  const std::string& maps = fuzz::UseDisc();
  fuzz::PutObjectFiles();
  writers::SpriteImage box;
  box.width = 8, box.height = 8;
  box.pixels.assign(64, 1);
  box.covered.assign(64, 1);
  const std::vector<uint8_t> one = writers::WriteSpriteFile({box}, 1), palette(768, 0);
  const std::vector<uint8_t> frames = writers::WriteSpriteFile(std::vector<writers::SpriteImage>(10, box), 1);
  const std::vector<uint8_t> signs = writers::WriteSpriteFile(std::vector<writers::SpriteImage>(8, box), 1);
  // The camp menu is built on every map entry: its pictures and the leader's portrait beside the screen's.
  std::vector<writers::ArchiveItem> screen = vyktest::CampMenuFiles({"00CYRA1F"});
  for (auto& item : std::vector<writers::ArchiveItem>{{"loading._sp", frames},
                                                      {"loading._pa", palette},
                                                      {"snfont._sp", one},
                                                      {"snfont._pa", palette},
                                                      {"tbtn._sp", one},
                                                      {"tbtn._pa", palette},
                                                      {"sign._sp", signs},
                                                      {"sign._pa", palette},
                                                      {"trbox._sp", signs},
                                                      {"trbox._pa", palette}}) {
    screen.push_back(std::move(item));
  }
  fuzz::PutArchive(0, screen);
  const writers::CharacterGraphics walker{writers::WalkingBank(24, 40), writers::WalkingAnimations(), {}};
  const std::vector<uint8_t> character = writers::CharacterFile(writers::CharacterSheet{}, walker);
  fuzz::PutArchive(1, {{"00cyra1f._ch", character}, {"00kana1f._ch", character}});
  if (!writers::WriteMasterTables(fuzz::UseProgramFolder(), {}, {})) Finding("found no place for its tables");

  writers::MapFileContent m;
  m.groundTileSet = "town01.arj";
  m.width = 16, m.height = 14;
  m.terrain.assign(static_cast<size_t>(m.width) * m.height, 0);
  for (int x = 0; x < m.width; ++x) m.terrain[static_cast<size_t>(x)] = 1;  // a wall along the top
  m.shadowStyle = 4, m.shadowLength = 5;
  m.people = {{.name = "00kana1f", .number = 1, .tileX = 3, .tileY = 3, .messages = {0, 1, -1}},
              {.name = "00kana1f", .number = 2, .tileX = 8, .tileY = 5, .x1 = 6, .y1 = 4, .x2 = 10, .y2 = 8}};
  m.messages = {"いらっしゃい", "北は森です。"};
  m.areas = {{.group = "E0001", .x1 = 10, .y1 = 9, .x2 = 14, .y2 = 12, .walkers = 2, .respawn = 1}};
  m.objects = {{.name = "BWOOD", .number = 1, .tileX = 5, .tileY = 1, .extra = 0},
               {.name = "D1", .number = 2, .tileX = 7, .tileY = 1},
               {.name = "E1", .number = 3, .tileX = 2, .tileY = 8},
               {.name = "H1", .number = 4, .tileX = 12, .tileY = 2},
               {.name = "O1", .number = 5, .tileX = 13, .tileY = 6},
               {.name = "T1", .number = 0, .tileX = 1, .tileY = 12}};
  writers::EventBlockWriter events;
  events.Event(1, 1).Cond(1).CmdN(53, {1000}).CmdN(71, {10, 1});  // a WAIT the save is taken in
  events.Event(2, 1000).Cond(51, {10, 1}).CmdN(71, {11, 1});
  m.events = events.Bytes();
  writers::MapChipImage set;
  set.tiles = {writers::NumberedTile(0), writers::NumberedTile(1, true)};
  set.width = static_cast<uint32_t>(m.width), set.height = static_cast<uint32_t>(m.height);
  set.ground.assign(set.width * set.height, 0);
  if (!writers::SaveFile(maps + "/" + writers::MapChipFileName(m.groundTileSet),
                         writers::WriteMapChipArchive(set)))
    Finding("found no place for its tile set");
  fuzz::PutArchive(2, {{"FL00_S01._AC", writers::MapFile(m)}});
}

// Enters the map as a zone's first map (the slot armed or not), the loading indicator not wanted.
bool Enter(int32_t slot) {
  ForgetCheckedSlotImage();  // the slot is checked as the restore opens it, from this input's file
  std::memset(&MapState, 0, sizeof MapState);
  std::strcpy(MapState.zone, "00");
  std::strcpy(MapState.nextFieldMap, "fl00_s01");
  std::strcpy(MapState.partySlots[0], "00CYRA1F");
  MapState.startEvent = -1;
  ZoneNumber = 0;
  ZoneDiscClass = 0;
  FieldScene.fade = {2, 0};
  NextJob = kJobNone;
  FieldScene.restoreSlot = slot;
  g_frames = 0;
  return EnterField();
}

struct Saved {
  std::vector<uint8_t> file;  // the game's own save of the map, trailer included
  size_t gamePart = 0;        // where the game state begins (after the header and the map state)
  size_t mapPart = 0;         // where the blocks that need the map begin
};

const Saved& TheSave() {
  static const Saved* saved = [] {
    fuzz::UseProgramFolder();
    PutField();
    LoadMasterTables();
    std::memset(&GameState, 0, sizeof GameState);
    std::strcpy(GameState.records[0].id, "00CYRA");
    GameState.records[0].level = 1;
    DisplayInit(640, 480, 16);
    FieldFrame = kFieldFrameCalls;
    FieldFrame.pollInput = CountedInput;
    FieldFrame.walkerSteps = Still;
    FieldFrame.walkerMoves = Still;
    FieldFrame.waitFrame = NoWait;
    if (!Enter(0)) Finding("could not enter its own map");
    RunFieldFrames();
    if (!WriteSaveSlot(1)) Finding("could not save its own map");
    LeaveField();
    auto* s = new Saved;
    const std::string path = fuzz::UseProgramFolder() + "/save/Vykran01.sav";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    for (int c; f && (c = std::fgetc(f)) != EOF;) s->file.push_back(static_cast<uint8_t>(c));
    if (f) std::fclose(f);
    s->gamePart = sizeof(SaveHeader) + sizeof(MapStateRecord);
    s->mapPart = s->gamePart + sizeof(GameStateBlock);
    if (s->file.size() <= s->mapPart + 1) Finding("made a save without the map's blocks");
    return s;
  }();
  return *saved;
}

void Edit(std::vector<uint8_t>* bytes, size_t from, size_t to, ByteReader& edits) {
  const size_t n = to - from;
  if (n == 0) return;
  for (;;) {
    const uint32_t at = edits.U16();
    const uint8_t value = edits.U8();
    if (!edits.ok()) return;
    (*bytes)[from + at % n] ^= value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Saved& saved = TheSave();
  if (size < 1 || size > (1u << 20)) return 0;
  std::vector<uint8_t> file = saved.file;
  ByteReader edits(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      file.resize(saved.mapPart);
      file.insert(file.end(), data + 1, data + size);
      file.push_back(0);
      break;
    case 1:
      Edit(&file, saved.mapPart, file.size() - 1, edits);
      break;
    default:
      Edit(&file, saved.gamePart, file.size() - 1, edits);
      break;
  }
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < file.size(); ++i) sum = static_cast<uint8_t>(sum + file[i]);
  file.back() = sum;
  fuzz::PutFile("save/Vykran01.sav", file.data(), file.size());
  if (VerifySaveSlot(1, nullptr) != SlotCheck::kPassed) return 0;

  const bool entered = Enter(1);
  if (FieldScene.restoreSlot != 0) Finding("left the slot armed");
  if (entered && NextJob == kJobNone) {
    RunFieldFrames();
  } else if (NextJob != kJobTitle) {
    Finding("neither restored the map nor went back to the title");
  }
  if (entered) LeaveField();
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
