// The field map file on any bytes, through the data archive of a disc class as the field reads it. The first
// byte chooses the disc class (its value modulo 3: archive 2, 3 or 4), the next four the view (the ground's
// scroll, two i16); the rest is the plain map file, which the target scrambles as the map writer does and
// stores as the packed entry "FL01_S01._AC". A map the check accepts is loaded under a root window, with the
// tile sets it names written to the disc's maps folder (one small set made by the tile-set writer, under each
// name), and must then hold the file's terrain, people, objects and texts. Each object keeps its class (the
// first letter of its name) under one name the target gives every object of that class, whose graphics (and
// the light post's effect) it provides: the object kinds' own files are the objects target's. Each placed object
// is then given a frame of a two-frame bank (its record number's low two bits; 3 lies past the bank) and a layer
// (the next bits, modulo 17; 16 lies past the layers), and the display list is built for the view: at most its
// capacity, each layer ordered by screen y, largest first, and nothing on it outside the play area.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytereader.h"
#include "base/disc.h"
#include "base/program.h"
#include "field/charbase.h"
#include "field/map.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "gfx/spritebank.h"
#include "platform/drives.h"
#include "platform/headless/control.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/effects.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/objects.h"
#include "tools/writers/scrambled.h"
#include "tools/writers/sprites.h"
#include "ui/window.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the map loader %s\n", what);
  std::abort();
}

struct Scene {
  std::string maps;              // the disc's maps folder
  std::vector<uint8_t> tileSet;  // one tile set's archive
  Window* root = nullptr;
  MapChipSet ground{}, backdrop{};
  int slot = -1;                   // two 20 x 10 frames, their base point at the bottom centre
  std::vector<uint8_t> character;  // the character file every person loads, as a packed entry
};

// The name every object of a class goes by here (by the class's letter), "" for a letter of no class.
const char* ObjectNameOfClass(char letter) {
  switch (letter) {
    case 'B':
    case 'b':
      return "BWOOD";  // a sign's name is its kind
    case 'D':
    case 'd':
      return "D1";
    case 'E':
    case 'e':
      return "E1";
    case 'H':
    case 'h':
      return "H1";
    case 'O':
    case 'o':
      return "O1";
    case 'T':
    case 't':
      return "T1";
    default:
      return "";
  }
}

Scene& TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    s->maps = fuzz::UseDisc();
    writers::MapChipImage set;
    set.tiles = {writers::NumberedTile(0), writers::NumberedTile(1, true)};
    set.width = 2, set.height = 1;
    set.ground = {0, 1};
    s->tileSet = writers::WriteMapChipArchive(set);
    s->root = new RootWindow();
    InitMapChipSet(&s->ground);
    InitMapChipSet(&s->backdrop);
    writers::SpriteImage frame;
    frame.width = 20, frame.height = 10, frame.xOffset = -10, frame.yOffset = -10;
    frame.pixels.assign(200, 1);
    frame.covered.assign(200, 1);
    const std::vector<uint8_t> bank = writers::WriteSpriteBank({}, {frame, frame});
    PixelFormat = 16;
    s->slot = ReadSpriteBankFromImage(bank.data(), static_cast<uint32_t>(bank.size()), "fuzz");
    fuzz::PutObjectFiles();
    s->character = fuzz::PackedAsLiterals(writers::CharacterFile(
        writers::CharacterSheet{}, {writers::WalkingBank(8, 8), writers::WalkingAnimations(), {}}));
    return s;
  }();
  return *scene;
}

// The host file the game opens for a tile-set name the check accepted (its last letter becomes 'k').
std::string TileSetPath(const Scene& s, const char* name) { return s.maps + "/" + writers::MapChipFileName(name); }

void CheckDisplayList(int32_t added) {
  if (DisplayList.count != added || DisplayList.count > kDisplayListCapacity) Finding("miscounted its list");
  int32_t chained = 0;
  for (int32_t layer = 0; layer < kDisplayLayers; ++layer) {
    int32_t lastY = 0x7FFFFFFF;
    for (int32_t e = DisplayList.head[layer]; e != kDisplayListEnd; e = DisplayList.entries[e].next) {
      if (e < 0 || e >= DisplayList.count || ++chained > DisplayList.count) Finding("broke a layer's chain");
      const DisplayListEntry& entry = DisplayList.entries[e];
      if (entry.y > lastY) Finding("put a layer out of its order");
      lastY = entry.y;
      if (entry.object->layer != layer) Finding("put an object on another layer");
      const SpriteRecord& sprite = SpriteSlot.records[entry.object->spriteSlot][entry.object->frame - 1];
      const int32_t left = entry.x + sprite.xOffset, top = entry.y + sprite.yOffset;
      if (left >= kDisplayCullRight || left + sprite.width < 0 || top >= kDisplayCullBottom ||
          top + sprite.height < 0) {
        Finding("listed an object outside the play area");
      }
    }
  }
  if (chained != DisplayList.count) Finding("listed an entry on no layer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& s = TheScene();
  if (size < 5 || size > (256u << 10)) return 0;
  const int32_t discClass = data[0] % 3;
  const int16_t scrollX = static_cast<int16_t>(LoadU16LE(data + 1)),
                scrollY = static_cast<int16_t>(LoadU16LE(data + 3));
  std::vector<uint8_t> file(data + 5, data + size);
  MapFileView view;
  if (ParseMapFile(file.data(), static_cast<uint32_t>(file.size()), &view)) return 0;
  for (uint32_t i = 0; i < view.objectCount; ++i) {
    uint8_t* name = file.data() + (view.objects - file.data()) + i * sizeof(MapObjectRecord);
    const char* given = ObjectNameOfClass(static_cast<char>(name[0]));
    // A letter of no class is the game's own fatal error ("Unkown Map Object ID"), not a finding.
    if (!*given) return 0;
    std::memset(name, 0, kMapRecordNameSize);
    std::memcpy(name, given, std::strlen(given));
  }
  if (ParseMapFile(file.data(), static_cast<uint32_t>(file.size()), &view)) Finding("refused the map it took");
  // The people's graphics: one small character file under each name the people give, as the character table
  // names its entries (the name's first bytes, ASCII letters lower-cased). More names than the table holds is
  // the game's own fatal error for such a map, not a finding.
  std::vector<std::string> characterNames;
  for (uint32_t i = 0; i < view.peopleCount; ++i) {
    char key[kCharNameSize] = {};
    std::strncpy(key, reinterpret_cast<const char*>(view.people + i * sizeof(NpcRecord)), kMapRecordNameSize);
    std::string entry = std::string(key) + "._ch";
    for (char& c : entry) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (std::find(characterNames.begin(), characterNames.end(), entry) == characterNames.end()) {
      characterNames.push_back(entry);
    }
  }
  if (characterNames.size() > static_cast<size_t>(kCharBaseSize)) return 0;
  std::vector<writers::ArchiveItem> characters;
  for (const std::string& name : characterNames)
    characters.push_back({name, {}, writers::Pack::kAuto, s.character});
  fuzz::PutArchive(1, characters);
  fuzz::PutArchive(2 + discClass,
                   {{"FL01_S01._AC", {}, writers::Pack::kAuto, fuzz::PackedAsLiterals(writers::Scramble(file))}});
  std::vector<std::string> written;
  const char* names[] = {view.header.groundTileSet, view.header.backdropFlag ? view.header.backdropTileSet : ""};
  for (const char* name : names) {
    if (!*name) continue;
    written.push_back(TileSetPath(s, name));
    if (!writers::SaveFile(written.back(), s.tileSet)) Finding("found no place for a tile set");
  }
  PixelFormat = 16;
  FieldMap = FieldMapRecord{};
  ClearCharBase();
  LoadMap("FL01_S01._AC", discClass + 1, &FieldMap, &s.ground, &s.backdrop, s.root);

  const int32_t w = view.header.width, h = view.header.height;
  if (!FieldMap.mapLoaded || FieldMap.header.width != w || FieldMap.header.height != h)
    Finding("kept another header");
  for (int32_t i = 0; i < w * h; ++i) {
    // Six bits of the file's terrain; placed objects may add the blocked bit 0 on their cells, never take it.
    const uint8_t loaded = FieldMap.terrain[i], given = view.terrain[i];
    if ((loaded & 62) != (given & 62) || ((given & 1) && !(loaded & 1))) Finding("kept another terrain");
  }
  if (MapContents.peopleCount != static_cast<int32_t>(view.peopleCount) ||
      MapContents.objectCount != static_cast<int32_t>(view.objectCount) ||
      MapContents.areaCount != static_cast<int32_t>(view.areaCount)) {
    Finding("placed another number of people, objects or areas");
  }
  for (int32_t i = 0; i < MapContents.messageCount; ++i) {
    // A text whose offset lies inside the stored text is there; any other is none (tested at use).
    const char* text = MapMessage(i);
    const bool inside = LoadU32LE(view.messageOffsets + 4 * i) < view.textSize;
    if (inside != (text != nullptr)) Finding(inside ? "lost a text" : "gave a text from outside the table");
    if (text) (void)std::strlen(text);  // each ends inside the map's own table
  }

  // The display list for the view, over everything the map placed (the light effect included).
  std::vector<FieldObject*> placed(MapContents.people, MapContents.people + MapContents.peopleCount);
  for (int32_t i = 0; MapContents.objects && i <= MapContents.objectCount; ++i) {
    if (MapContents.objects[i]) placed.push_back(MapContents.objects[i]);
  }
  for (FieldObject* o : placed) {
    if (!o) Finding("placed nothing for a record");
    o->spriteSlot = s.slot;
    o->frame = o->recordNumber & 3;
    o->layer = (o->recordNumber >> 2) % (kDisplayLayers + 1);
  }
  s.ground.scrollX = scrollX;
  s.ground.scrollY = scrollY;
  SetCurrentMapChipSet(&s.ground);
  ClearDisplayList();
  int32_t added = 0;
  for (FieldObject* o : placed) added += AddToDisplayList(o) != kDisplayListEnd;
  CheckDisplayList(added);
  SetCurrentMapChipSet(nullptr);

  UnloadMap(&FieldMap);
  if (s.root->childCount != 0) Finding("left objects behind");
  for (int32_t i = 0; i < CharBase.count; ++i) FreeSpriteSlot(CharBase.entries[i].spriteSlot);
  ClearCharBase();
  FreeMapChipSet(&s.ground);
  FreeMapChipSet(&s.backdrop);
  for (const std::string& path : written) std::filesystem::remove(path);
  plat::headless::ClearTrace();  // the trace's lines of this input (kept, they would read as a leak)
  return 0;
}
