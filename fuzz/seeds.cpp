// The seed maker: for every fuzz target, valid inputs made by the project's writers, in the target's own
// input layout (the first bytes that choose a path, then the file), written into CORPUS/<target>/seed-*.
//   fuzz_seeds CORPUS [DEMO]
// With DEMO (a data set vykdemo made), the demo's own files seed the targets that read them. scripts/fuzz.sh runs
// it before the targets.
#include <strings.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "base/unpack.h"
#include "data/saveslot.h"
#include "platform/system.h"
#include "tools/writers/archive.h"
#include "tools/writers/arj.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/effects.h"
#include "tools/writers/enemy_group.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/master_tables.h"
#include "tools/writers/objects.h"
#include "tools/writers/picture.h"
#include "tools/writers/registry.h"
#include "tools/writers/samples.h"
#include "tools/writers/save_slot.h"
#include "tools/writers/sprites.h"
#include "tools/writers/wallpaper.h"
#include "tools/writers/wave.h"
#include "tools/writers/world_cells.h"
#include "tools/writers/zone.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_corpus;
int g_written = 0;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  if (!writers::SaveFile(g_corpus + "/" + target + "/seed-" + name, bytes)) {
    std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    std::exit(1);
  }
  ++g_written;
}

// Selector bytes, then the file.
Bytes With(std::initializer_list<uint8_t> front, const Bytes& file) {
  Bytes out(front);
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

Bytes U16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::array<writers::Rgb6, 256> Palette(int shift) {
  std::array<writers::Rgb6, 256> p{};
  for (int i = 0; i < 256; ++i) {
    p[i] = {static_cast<uint8_t>((i + shift) & 63), static_cast<uint8_t>((i * 3) & 63),
            static_cast<uint8_t>((i * 7 + shift) & 63)};
  }
  return p;
}

// A w x h sprite of varied values, with a transparent hole when holes.
writers::SpriteImage Sprite(int w, int h, int xOffset, int yOffset, bool holes, int pixelBytes) {
  writers::SpriteImage s;
  s.width = w, s.height = h, s.xOffset = xOffset, s.yOffset = yOffset;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s.pixels.push_back(pixelBytes == 1 ? static_cast<uint16_t>(1 + (x + y) % 255)
                                         : writers::StoredDirectPixel(x, y, x + y));
      s.covered.push_back(!holes || (x + y) % 3 != 0);
    }
  }
  return s;
}

std::vector<writers::SpriteImage> Sprites(int pixelBytes) {
  return {Sprite(3, 2, 0, 0, false, pixelBytes), Sprite(17, 9, -8, -4, true, pixelBytes),
          Sprite(40, 30, 5, 7, true, pixelBytes), Sprite(0, 0, 0, 0, false, pixelBytes)};
}

void ArchiveSeeds() {
  const Bytes text = writers::SampleText(3000, 2), sprites = writers::SampleSprites(4000, 3);
  // unpack_fuzz: u16 capacity / 4, then the stored entry.
  for (auto [how, tag] : {std::pair{writers::Pack::kMethodA, "a"}, std::pair{writers::Pack::kMethodB, "b"}}) {
    Seed("unpack_fuzz", std::string("text-") + tag, Cat(U16(1000), writers::PackEntry(text, how, 1024)));
    Seed("unpack_fuzz", std::string("sprites-") + tag, Cat(U16(1000), writers::PackEntry(sprites, how)));
  }
  Seed("unpack_fuzz", "short-capacity", Cat(U16(100), writers::PackEntry(text, writers::Pack::kAuto)));
  // index_fuzz: the wanted name's length and bytes, then an index whose entries unpack from the index itself.
  writers::ArchiveImage image = writers::BuildArchive(
      {{"1._bm", text}, {"wall03._vi", sprites, writers::Pack::kMethodB}, {"OBD.OBC", text, writers::Pack::kRaw}});
  for (const std::string& name : {std::string("wall03._vi"), std::string("1._bm"), std::string("missing")}) {
    Bytes seed{static_cast<uint8_t>(name.size())};
    seed.insert(seed.end(), name.begin(), name.end());
    Seed("index_fuzz", name, Cat(seed, image.index));
  }
}

void ArjSeeds() {
  const Bytes text = writers::SampleText(5000, 4);
  // arj_fuzz: an odd first byte and a size for the raw stream; an even one for a whole archive.
  Seed("arj_fuzz", "stream", Cat({1, 0x80, 0x02}, writers::ArjCompress(text.data(), text.size())));
  Seed("arj_fuzz", "stream-literals", Cat({1, 0x80, 0x02}, writers::ArjCompress(text.data(), 1000, {64, 0})));
  Seed("arj_fuzz", "archive", With({0}, writers::ArjArchive({{"a.bin", text, 1}, {"b.bin", text, 0}})));
  Seed("arj_fuzz", "archive-m4", With({0}, writers::ArjArchive({{"a.bin", text, 4}}, {{1, 2, 3}, 46, "note"})));
}

void MapChipSeeds() {
  // mapchip_fuzz: 0 and a chip-set member; 1, a sprite box (i16 width, height, x and y offset) and its runs.
  writers::MapChipImage set;
  for (int t = 0; t < 3; ++t) set.tiles.push_back(writers::NumberedTile(t, t == 1));
  set.width = 4, set.height = 3;
  for (uint32_t i = 0; i < set.width * set.height; ++i) set.ground.push_back(static_cast<uint16_t>(i % 3));
  Seed("mapchip_fuzz", "ground", With({0}, writers::WriteMapChipMember(set)));
  set.overlay.assign(set.width * set.height * 15, writers::kChipNoOverlay);
  set.overlay[7] = 2;
  Seed("mapchip_fuzz", "overlay", With({0}, writers::WriteMapChipMember(set)));
  set.tiles.resize(1);
  set.width = 40, set.height = 30;
  set.ground.assign(set.width * set.height, 0);
  set.overlay.clear();
  Seed("mapchip_fuzz", "wide", With({0}, writers::WriteMapChipMember(set)));
  for (const writers::SpriteImage& s : Sprites(1)) {
    writers::Bytes box;
    box.U16(s.width), box.U16(s.height), box.U16(s.xOffset), box.U16(s.yOffset);
    Seed("mapchip_fuzz", "shadow-" + std::to_string(s.width),
         Cat(With({1}, box.data()), writers::EncodeRle(s, 1)));
  }
}

void SpriteSeeds() {
  const Bytes bank = writers::WriteSpriteBank(Palette(5), Sprites(1));
  // spritebank_fuzz: the bank image (its reader is chosen by the target from the bank's own bytes).
  Seed("spritebank_fuzz", "bank", bank);
  Seed("spritebank_fuzz", "empty", writers::WriteSpriteBank(Palette(9), {}));
  // spritelib_fuzz: a selector (0 palette library and its palette, 1 direct-colour library, 2 cursor set),
  // the palette's length (u16) and bytes, then the sprite file.
  const Bytes palette = writers::WritePaletteFile(Palette(11));
  Seed("spritelib_fuzz", "library",
       Cat(Cat(With({0}, U16(palette.size())), palette), writers::WriteSpriteFile(Sprites(1), 1)));
  Seed("spritelib_fuzz", "direct", Cat(With({1}, U16(0)), writers::WriteSpriteFile(Sprites(2), 2)));
  Seed("spritelib_fuzz", "cursors",
       Cat(Cat(With({2}, U16(palette.size())), palette), writers::WriteCursorSet(Sprites(1))));
  // objects_fuzz: 0 a packed "%s._OB", 1 a raw "%s.OBC" read piece by piece; then the object sprite file.
  const Bytes object = writers::WriteObjectSpriteFile(2, 1, {0, 1, 2, 1, 0}, bank);
  Seed("objects_fuzz", "packed", With({0}, object));
  Seed("objects_fuzz", "raw", With({1}, object));
  Seed("objects_fuzz", "door",
       With({0}, writers::WriteObjectSpriteFile(1, 0, {}, writers::WriteSpriteBank(Palette(3), {}))));
}

// staffroll_fuzz: a byte of choices (bit 0 direct colour, bit 1 5-5-5, bits 2-3 the vector path), the fade
// level, a drawing point (two i16), then the sprite file: a strip of the roll's kind (direct colour, every row
// covered) and a list of its kind (lines of palette indices on nothing), in each format and on each path.
// scripts/fuzz.sh adds the demo's own strips and list when a demo data set is at hand.
void StaffRollSeeds() {
  writers::SpriteImage strip;
  strip.width = 624, strip.height = 40;
  for (int i = 0; i < 624 * 40; ++i) strip.pixels.push_back(static_cast<uint16_t>(i * 37));
  writers::SpriteImage list;
  list.width = 624, list.height = 48;
  for (int i = 0; i < 624 * 48; ++i) {
    list.pixels.push_back(static_cast<uint16_t>(i & 255));
    list.covered.push_back((i / 624) % 16 < 8 && i % 624 % 40 < 24 ? 1 : 0);
  }
  const Bytes strips = writers::WriteSpriteFile({strip}, 2), lists = writers::WriteSpriteFile({list}, 1);
  for (uint8_t path = 0; path < 3; ++path) {
    const std::string p = std::to_string(path);
    Seed("staffroll_fuzz", "strip-565-" + p,
         With({static_cast<uint8_t>(1 | path << 2), 32, 8, 0, 0x90, 0xFF}, strips));
    Seed("staffroll_fuzz", "strip-555-" + p, With({static_cast<uint8_t>(3 | path << 2), 10, 8, 0, 0, 0}, strips));
    Seed("staffroll_fuzz", "list-" + p, With({static_cast<uint8_t>(path << 2), 0, 8, 0, 0, 2}, lists));
  }
}

void PictureSeeds() {
  // wallpaper_fuzz: a byte of choices, the window's corners (four i16), then the entry as stored in its
  // archive; picture_fuzz: a byte of choices, then the entry.
  const Bytes tile = writers::WallpaperTileFile(writers::GradientTile());
  const Bytes weave = writers::WallpaperTileFile(writers::WeaveTile(20, 12, 6));
  auto window = [](uint8_t how, int x0, int y0, int x1, int y1) {
    writers::Bytes b;
    b.U8(how), b.U16(x0), b.U16(y0), b.U16(x1), b.U16(y1);
    return b.data();
  };
  Seed("wallpaper_fuzz", "gradient",
       Cat(window(0, 10, 20, 300, 200), writers::PackEntry(tile, writers::Pack::kAuto)));
  Seed("wallpaper_fuzz", "weave-565",
       Cat(window(1, -50, -30, 700, 500), writers::PackEntry(weave, writers::Pack::kMethodA)));
  Seed("wallpaper_fuzz", "weave-blend",
       Cat(window(3, 600, 400, 660, 490), writers::PackEntry(weave, writers::Pack::kMethodB)));
  Seed("picture_fuzz", "plain",
       With({0}, writers::PackEntry(writers::PlainPictureFile(0x336699), writers::Pack::kAuto)));
  std::vector<uint32_t> rgb(writers::kPictureWidth * writers::kPictureHeight);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<uint32_t>((i % 640) * 0x10101 / 3);  // rows alike: packs small
  Seed("picture_fuzz", "rows-565",
       With({1}, writers::PackEntry(writers::FullScreenPictureFile(rgb), writers::Pack::kAuto)));
}

void WorldCellSeeds() {
  // worldcells_fuzz: the file as unscrambled.
  writers::WorldCellContent cells;
  cells.cells = {{.index = 592, .position = 1295, .icon = 0, .links = {593, 0xFFFF, 0xFFFF}, .place = 9},
                 {.index = 593, .position = 1297, .icon = 1, .place = 9},
                 {.index = 12, .position = 65534, .icon = 2, .links = {592, 593, 0}, .place = 1}};
  cells.labels = {{.place = 9, .slot = 0, .cell = -1, .name = 9, .position = 1200}};
  Seed("worldcells_fuzz", "cells", writers::WorldCellBytes(cells));
  Seed("worldcells_fuzz", "empty", writers::WorldCellBytes({}));
}

void TableSeeds() {
  // tables_fuzz: 1 the item file, 0 the attack file, as unscrambled.
  writers::ItemMaster items;
  writers::WeaponRow w;
  w.id = "W0001", w.name = "sword", w.attack = 12, w.attributes[0] = "fire", w.amounts[0] = 3;
  items.weapons = {w};
  writers::ItemRow a;
  a.id = "A0001", a.name = "mail", a.line1 = "plain", a.price = 40;
  items.armour = {a};
  items.usable = {a};
  items.other = {a};
  items.boxes = {{1, 2, "W0001"}};
  Seed("tables_fuzz", "items", With({1}, writers::ItemMasterPlain(items).data()));
  writers::AttackMaster attacks;
  writers::AttackRow at;
  at.code = "AT01", at.name = "cut", at.description = "a cut";
  attacks.attacks = {at};
  writers::MagicRow m;
  m.code = "MG01", m.name = "fire", m.description = "burns", m.mpCost = 4;
  attacks.magic = {m};
  writers::SkillRow s;
  s.code = "SK01", s.name = "guard", s.lines[0] = "holds";
  attacks.skills = {s};
  Seed("tables_fuzz", "attacks", With({0}, writers::AttackMasterPlain(attacks).data()));
}

void WaveSeeds() {
  const Bytes samples = writers::OffsetSamples(4000);
  writers::WaveSpec odd;
  odd.extraChunks = {{"LIST", {1, 2, 3}}};
  writers::WaveSpec first;
  first.dataFirst = true;
  first.formatSize = 18;
  Seed("wave_fuzz", "plain", writers::WaveFile(samples));
  Seed("wave_fuzz", "odd-chunk", writers::WaveFile(samples, odd));
  Seed("wave_fuzz", "data-first", writers::WaveFile(samples, first));
  // music_fuzz: the track number, then the wave file.
  Seed("music_fuzz", "loops", With({3}, writers::WaveFile(writers::OffsetSamples(60000))));
  Seed("music_fuzz", "once", With({41}, writers::WaveFile(writers::OffsetSamples(40000), odd)));
  Seed("music_fuzz", "short-loop", With({14}, writers::WaveFile(writers::OffsetSamples(800), first)));
}

void RegistrySeeds() {
  // registry_fuzz: a first line "key path<TAB>value name" (the value queried and set), then the file.
  const std::string file = writers::BuildRegistry(
      {{"SOFTWARE\\Sorrel\\vyk_win", {{"Install", {1, 0, 0, 0}}, {"Drive", {'q', 0}}, {"Empty", {}}}},
       {"SOFTWARE\\Other", {{"x", {0xff}}}}});
  for (const std::string& query : {std::string("SOFTWARE\\Sorrel\\vyk_win\tDrive"),
                                   std::string("software\\other\tX"), std::string("SOFTWARE\\New\tfresh")}) {
    std::string text = query + "\n" + file;
    Seed("registry_fuzz", "query" + std::to_string(g_written), Bytes(text.begin(), text.end()));
  }
}

void SaveSlotSeeds() {
  // saveslot_fuzz: a whole slot file (the target writes the trailer anew).
  plat::StartupWith(plat::BackendKind::Headless);
  std::string pattern = g_corpus + "/.saves-XXXXXX";  // the writer's program folder, removed afterwards
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back(0);
  if (!mkdtemp(made.data())) {
    std::perror("fuzz_seeds: a folder for the saved games");
    std::exit(1);
  }
  const std::string folder = made.data();
  writers::SaveSlotContent slot = writers::MinimalSaveSlot("03", 0);
  slot.leaderName = "kana";
  writers::SaveSlotContent placed = writers::MinimalSaveSlot("12", 0);
  std::vector<uint8_t>& map = placed.blocks[kBlockMapState];
  const char field[] = "fl12_s01";
  std::copy(field, field + sizeof field, map.begin() + 28);
  writers::SaveSlotContent longer = writers::MinimalSaveSlot("07", 0);
  longer.blocks[kBlockEvents].resize(longer.blocks[kBlockEvents].size() + 24);
  int n = 1;
  for (const writers::SaveSlotContent* s : {&slot, &placed, &longer}) {
    if (!writers::WriteSaveSlotFile(folder, n, *s)) {
      std::fputs("fuzz_seeds: a saved game cannot be written\n", stderr);
      std::exit(1);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s/save/Vykran%02d.sav", folder.c_str(), n);
    std::FILE* f = std::fopen(name, "rb");
    Bytes bytes;
    for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    if (f) std::fclose(f);
    Seed("saveslot_fuzz", "slot" + std::to_string(n), bytes);
    ++n;
  }
  std::filesystem::remove_all(folder);
}

void FieldSeeds() {
  // zone_fuzz: the zone number, then the plain zone file.
  writers::ZoneFileContent zone;
  zone.firstMap = "fl04_s02";
  zone.party[0] = "00CYRA1F";
  Seed("zone_fuzz", "plain", With({7}, writers::ZoneFilePlain(zone).data()));
  zone.tableA = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
  zone.tableB = {{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}};
  zone.firstMap = "fl18_s01xy";  // ten characters: no NUL in the file
  zone.party[1] = "00KANA1F99";
  zone.flags[0] = 257, zone.flags[255] = 0x1234;
  Seed("zone_fuzz", "tables", With({18}, writers::ZoneFilePlain(zone).data()));

  // map_fuzz: the disc class, the view's scroll (two i16), then the plain map file.
  writers::MapFileContent map;
  map.groundTileSet = "town01.arj";
  map.width = 4, map.height = 3;
  map.worldCell = 759;
  const Bytes view = Cat(U16(0), U16(0));
  Seed("map_fuzz", "small", Cat(Cat({0}, view), writers::MapFilePlain(map).data()));
  map.width = 30, map.height = 20;
  map.weather = 2, map.shadowStyle = 6, map.shadowLength = 7;
  map.people = {{.name = "00kana1f", .number = 7, .tileX = 1, .tileY = 2},
                {.name = "00bors1f", .number = 8, .tileX = 3, .tileY = 0}};
  std::array<uint8_t, 44> item{};
  item[0] = 7;
  map.events = writers::EventBlock(
      {{.number = 0, .maxRuns = 1, .conditions = {item}, .commands = {item, item}}, {.number = 1}});
  map.terrain.assign(600, 0xC1);
  map.messages = {"いらっしゃい", "", "さようなら"};
  map.areas = {{.group = "E01", .x1 = 0, .y1 = 0, .x2 = 3, .y2 = 2, .walkers = 3},
               {.group = "E02", .walkers = 2, .respawn = 1}};
  map.objects = {{.name = "B001", .number = 1, .tileX = 1, .tileY = 1, .extra = 2},
                 {.name = "D001", .number = 2, .tileX = 2, .tileY = 1, .dx = -4, .dy = 6},
                 {.name = "E001", .number = 5, .tileX = 9, .tileY = 7},
                 {.name = "H001", .number = 6, .tileX = 29, .tileY = 19},
                 {.name = "O001", .number = 9, .tileX = 6, .tileY = 7},
                 {.name = "t001", .number = 13, .tileX = 8, .tileY = 3}};
  Seed("map_fuzz", "placed", Cat(Cat({1}, Cat(U16(96), U16(64))), writers::MapFilePlain(map).data()));
  // A crowd of 1,000 objects in view, all drawn (record number 5: frame 1, layer 1): one more than the list holds.
  writers::MapFileContent crowd = map;
  crowd.people.clear();
  crowd.objects.clear();
  for (int i = 0; i < 1000; ++i)
    crowd.objects.push_back({.name = "O", .number = 5, .tileX = i % 12, .tileY = i / 12 % 14});
  Seed("map_fuzz", "crowd", Cat(Cat({0}, view), writers::MapFilePlain(crowd).data()));
  map.backdropFlag = 1;
  map.backdropTileSet = "sky01.arj";
  map.backdropWidth = 2, map.backdropHeight = 3;
  map.backdrop = {1, 2, 3, 4, 5, 6};
  Seed("map_fuzz", "backdrop", Cat(Cat({2}, Cat(U16(0xFFC0), U16(0xFFE0))), writers::MapFilePlain(map).data()));

  // charbase_fuzz: the map's shadows (style + 7 x length), then the character file with its header plain.
  writers::CharacterSheet sheet;
  sheet.shortName = "キャラ";
  auto plainHeader = [&](const std::vector<uint8_t>& stored) {
    return Cat(writers::CharacterHeaderPlain(sheet).data(), Bytes(stored.begin() + 400, stored.end()));
  };
  std::vector<writers::CharacterAnimation> rows = writers::WalkingAnimations();
  rows.push_back({"ゼロ", 3, 0, {1}});
  rows.push_back({"多すぎ", 3, 11, {1, 2}});
  rows.push_back({"歩きU", 2, 2, {3, 4}});  // a name a row before it carries
  const writers::CharacterGraphics walker{writers::WalkingBank(24, 48), rows, std::vector<uint8_t>(400, 0x5A)};
  Seed("charbase_fuzz", "walker", With({0}, plainHeader(writers::CharacterFile(sheet, walker))));
  Seed("charbase_fuzz", "shadows", With({4 + 7 * 5}, plainHeader(writers::CharacterFile(sheet, walker))));
  Seed("charbase_fuzz", "no-graphics", With({1 + 7 * 3}, plainHeader(writers::CharacterFile(sheet))));

  // enemy_fuzz: loose or packed (bit 0), its place in the pack (bit 1), the direction (bits 2..4), then the
  // plain group; the ids are the target's own.
  writers::EnemyGroupContent group;
  group.enemies = {{.id = "E1", .placement = 0, .drop1 = "UPOTION"}, {.id = "E1"}, {.id = "E2", .level = 4}};
  Seed("enemy_fuzz", "loose", With({0}, writers::EnemyGroupPlain(group)));
  Seed("enemy_fuzz", "packed-first", With({3 | 2 << 2}, writers::EnemyGroupPlain(group)));
  writers::EnemyGroupContent rear;
  for (int i = 0; i < 12; ++i) rear.enemies.push_back({.id = "E1", .placement = 0});  // two dropped
  Seed("enemy_fuzz", "dropped", With({1 | 5 << 2}, writers::EnemyGroupPlain(rear)));
}

// The targets whose inputs are a file of the writers with a byte or two in front.
void ReaderSeeds() {
  // fxdef_fuzz: the form (0 packed, 1 raw), then the definition file.
  const Bytes timeline =
      writers::WriteFxDefinitionFile({{.type = 0, .name = "OSPARK", .startFrame = 4, .dx = -3, .dy = 9},
                                      {.type = 1, .name = "shine", .startFrame = 6},
                                      {.type = 1, .name = "表示"}});
  Seed("fxdef_fuzz", "packed", With({0}, timeline));
  Seed("fxdef_fuzz", "raw", With({1}, timeline));
  Seed("fxdef_fuzz", "empty", With({0}, writers::WriteFxDefinitionFile({})));
  // sheet_fuzz: the character file with its header plain.
  writers::CharacterSheet sheet;
  sheet.shortName = "キャラ";
  sheet.level = 5;
  sheet.maxHp = 120;
  sheet.str = 7;
  sheet.equipment[0] = "0SWORD";
  sheet.equipment[2] = "0AXE";
  const Bytes stored = writers::CharacterFile(sheet);
  Seed("sheet_fuzz", "sheet",
       Cat(writers::CharacterHeaderPlain(sheet).data(), Bytes(stored.begin() + 400, stored.end())));
  Seed("sheet_fuzz", "header-only", writers::CharacterHeaderPlain(writers::CharacterSheet{}).data());
  // facemask_fuzz: the display and holes, the face's width and height less one, its place (two i16), the mask.
  std::vector<uint8_t> alpha(40 * 30);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : i);
  const Bytes mask = writers::WriteFaceMask(40, 30, alpha);
  Seed("facemask_fuzz", "inside", Cat(Cat({1, 39, 29}, Cat(U16(100), U16(200))), mask));
  Seed("facemask_fuzz", "clipped-555", Cat(Cat({2, 39, 29}, Cat(U16(0xFFF8), U16(470))), mask));
  // restore_fuzz: the game's own save unchanged, a few edits of its map blocks and of the game state on, and
  // map blocks of nothing.
  Seed("restore_fuzz", "as-saved", {1});
  Seed("restore_fuzz", "edits", {1, 0, 0, 1, 0x40, 0, 0x80, 0x10, 1, 4});
  Seed("restore_fuzz", "game-edits", {2, 0x20, 0x03, 0x01});
  Seed("restore_fuzz", "no-map-blocks", {0});
  // A finding kept as a regression seed: a finite scroll accumulator beyond the int32 range in the field part.
  Seed("restore_fuzz", "accumulator-beyond-int32",
       {0x04, 0x11, 0x00, 0x30, 0x80, 0x80, 0x04, 0x11, 0x00, 0x30, 0x80, 0x80, 0x80, 0xB5, 0x80, 0xB5});
}

}  // namespace

void EventSeeds() {
  // events_fuzz: the frames to run, then the plain event block.
  writers::EventBlockWriter w;
  w.Event(1, 1).Cond(1).CmdN(71, {10, 1}).CmdN(53, {2}).CmdN(51, {3}).CmdN(52).CmdN(54);
  w.Event(2, 1000).Cond(51, {10, 1}).Cond(13, {0}).CondText(21, "HERB").CmdN(411, {0, 1}).CmdN(72, {300, 5});
  w.Event(3, 2).CmdN(73, {255, 4}).CmdN(74, {7, 1}).CmdN(181, {0, 1}).CmdN(559);
  w.Event(4, 1);  // no commands
  w.Event(5, 0)
      .Cond(11, {5, 9, 2, 3})
      .Cond(55, {3, 0})
      .CondText(101, "03")
      .CmdS(2, "fl01_s02")
      .CmdAnim(0, "anim", 3);
  Seed("events_fuzz", "runner", With({12}, w.Bytes()));
  Seed("events_fuzz", "empty", With({1}, writers::EventBlockWriter().Bytes()));
  writers::EventBlockWriter full;
  full.Event(9, 1).Cond(1);
  for (int i = 0; i < 101; ++i) full.CmdN(71, {i, i});
  Seed("events_fuzz", "full", With({3}, full.Bytes()));
}

namespace {

Bytes ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& s, const char* end) {
  const size_t n = std::strlen(end);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, end) == 0;
}

// The entries of data archive `number` of a program folder: each name with its bytes, unpacked (a raw entry as
// stored).
std::vector<std::pair<std::string, Bytes>> ArchiveEntries(const std::string& folder, int number) {
  std::vector<std::pair<std::string, Bytes>> entries;
  const Bytes index = ReadWhole(folder + "/" + writers::ArchiveIndexName(number));
  const Bytes data = ReadWhole(folder + "/" + writers::ArchiveDataName(number));
  Bytes out(kWorkHalfSize);
  for (size_t pos = kArchiveIndexHeaderSize; index.size() >= pos + kArchiveRecordSize; pos += kArchiveRecordSize) {
    ByteReader r(index.data() + pos, kArchiveRecordSize);
    char name[kArchiveNameSize + 1];
    r.Text(name, sizeof name, kArchiveNameSize);
    const uint32_t offset = r.U32(), size = r.U32();
    if (offset > data.size() || size > data.size() - offset) continue;
    const uint8_t* src = data.data() + offset;
    uint8_t* dst = out.data();
    const int32_t n = size ? ArchiveUnpack(&src, src + size, &dst, out.data() + out.size()) : 0;
    entries.push_back({name, n < 0 ? Bytes(data.begin() + offset, data.begin() + offset + size)
                                   : Bytes(out.begin(), out.begin() + n)});
  }
  return entries;
}

// The demo data set's own files (vykdemo DEMO): its field maps for the shop and inn commands of their events,
// its portraits under the ids they are named after, its movies on both paths.
void DemoSeeds(const std::string& demo) {
  const std::string install = demo + "/install";
  for (int number = 0; number < 6; ++number) {
    for (const auto& [name, bytes] : ArchiveEntries(install, number)) {
      if (EndsWith(name, "._AC")) {
        Bytes plain(bytes.size());
        UnscrambleCopy(plain.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        Seed("shop_fuzz", "demo-" + name, plain);
      }
      // A portrait: "s" + a character id (two digits first) + "._sp".
      if (number == 0 && name.size() > 7 && name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1])) &&
          EndsWith(name, "._sp")) {
        Bytes field(12 + 12 + 1, 0);
        const std::string id = name.substr(1, name.size() - 5);
        for (size_t i = 0; i < id.size() && i < 12; ++i)
          field[i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(id[i])));
        field[12] = '0', field[13] = '3';  // a zone of no picture of its own
        Seed("portrait_fuzz", "demo-" + name, Cat(field, bytes));
      }
    }
  }
  std::error_code ec;
  for (const std::string& folder : {demo + "/disc/maps", install + "/Objs"}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!EndsWith(name, ".avi")) continue;
      const Bytes movie = ReadWhole(entry.path());
      Seed("movie_fuzz", "demo-stream-" + name, With({1}, movie));
      Seed("movie_fuzz", "demo-frames-blended-555-" + name, With({6}, movie));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: fuzz_seeds CORPUS [DEMO]\n", stderr);
    return 2;
  }
  g_corpus = argv[1];
  if (argc == 3) DemoSeeds(argv[2]);
  ArchiveSeeds();
  ArjSeeds();
  MapChipSeeds();
  SpriteSeeds();
  StaffRollSeeds();
  PictureSeeds();
  TableSeeds();
  WorldCellSeeds();
  WaveSeeds();
  RegistrySeeds();
  SaveSlotSeeds();
  FieldSeeds();
  EventSeeds();
  ReaderSeeds();
  std::printf("fuzz_seeds: %d seeds in %s\n", g_written, g_corpus.c_str());
  return 0;
}
