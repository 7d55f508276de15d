#include "tools/demo/field.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/demo/things.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/zone.h"

namespace {

// Wide and high enough that the camera, which keeps the outer ring of tiles off the screen, always has the
// whole 640 x 480 screen to show.
constexpr int kMapWidth = 16, kMapHeight = 18;
const char* const kGroundSet = "town00.arj";

// Tiles of 5-5-5 pixels: grass, path, water, wall, each a flat colour with a darker border and a few marks.
uint16_t Rgb5(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
std::vector<uint16_t> FlatTile(int r, int g, int b, int marks) {
  std::vector<uint16_t> t(writers::kChipTilePixels);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      bool edge = x == 0 || y == 0 || x == 47 || y == 31;
      bool mark = marks && ((x * 7 + y * 13) % marks == 0);
      int k = edge ? 2 : (mark ? 3 : 0);
      t[static_cast<size_t>(y) * 48 + x] = Rgb5(r > k ? r - k : 0, g > k ? g - k : 0, b > k ? b - k : 0);
    }
  }
  return t;
}

enum Tile : uint16_t { kGrass, kPath, kWater, kWall };

// The town: grass, a path across, a pond in the lower right, walled all round (two rows along the top, where
// the camera shows the inner one, with the town's door in it).
writers::MapFileContent Town(writers::MapChipImage* set) {
  set->tiles = {FlatTile(6, 20, 6, 11), FlatTile(22, 18, 11, 0), FlatTile(4, 10, 26, 17), FlatTile(14, 14, 15, 5)};
  set->width = kMapWidth;
  set->height = kMapHeight;
  writers::MapFileContent map;
  map.groundTileSet = kGroundSet;
  map.width = kMapWidth;
  map.height = kMapHeight;
  map.worldCell = 12;
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      uint16_t tile = kGrass;
      if ((y <= 1 && !(y == 1 && x == 6)) || x == 0 || x == kMapWidth - 1 || y == kMapHeight - 1)
        tile = kWall;
      else if (y == 5 || x == 6)
        tile = kPath;
      else if (x >= 9 && x <= 13 && y >= 7 && y <= 9)
        tile = kWater;
      set->ground.push_back(tile);
      map.terrain.push_back(tile == kWall || tile == kWater ? 1 : 0);
    }
  }
  map.people = {{.name = "00kana1f",
                 .number = 1,
                 .tileX = 3,
                 .tileY = 3,
                 .x1 = 1,
                 .y1 = 2,
                 .x2 = 5,
                 .y2 = 4,
                 .messages = {0, 1, -1}}};
  map.messages = {"ようこそ、東の村へ。", "北の壁の向こうは森です。", "立て札：村の広場"};
  // Two events (kDemoTownEvents): on entry (once) the map is entered with the player at its start (MAPIN, then
  // SYNC until it is done) and flag 10 is set, and the person's first talk (planted on her while the flag is set and flag 11 clear) counts flag
  // 11 up.
  writers::EventBlockWriter events;
  events.Event(1, 1)
      .Cond(1)
      .CmdN(7, {0, 0, kDemoTownStartX, kDemoTownStartY})
      .CmdN(52)
      .CmdN(71, {10, 1})
      .CmdN(54);
  events.Event(2, 1)
      .Cond(51, {10, 1})
      .Cond(51, {11, 0})
      .Cond(13, {0})
      .CmdN(411, {0, 1})
      .CmdN(52)
      .CmdN(72, {11, 1})
      .CmdN(54);
  map.events = events.Bytes();
  map.areas = {{.group = "E0001", .startX = 9999, .x1 = 10, .y1 = 1, .x2 = 13, .y2 = 4, .walkers = 2}};
  map.objects = DemoThings();
  return map;
}

// The chip-set member packed by Debian's arj (method 1), as the tile sets on a game disc are.
bool PackWithArj(const std::vector<uint8_t>& member, const std::string& workFolder, std::vector<uint8_t>* archive) {
  namespace fs = std::filesystem;
  const std::string folder = workFolder + "/arj";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const std::string memberPath = folder + "/tiles.bin", archivePath = folder + "/town00.arj";
  bool ok = writers::SaveFile(memberPath, member) &&
            RunProgram({"arj", "a", "-m1", "-e", "-y", "-i", archivePath, memberPath});
  if (ok) {
    std::FILE* f = std::fopen(archivePath.c_str(), "rb");
    ok = f != nullptr;
    if (f) {
      archive->clear();
      uint8_t buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) archive->insert(archive->end(), buffer, buffer + n);
      std::fclose(f);
    }
  }
  fs::remove_all(folder, ec);
  if (!ok) std::fprintf(stderr, "vykdemo: Debian's arj could not pack the town's tile set (is arj installed?)\n");
  return ok && !archive->empty();
}

}  // namespace

bool WriteDemoField(const std::string& programFolder, const std::string& discFolder, const std::string& workFolder,
                    std::vector<writers::ArchiveItem>* characters) {
  writers::MapChipImage set;
  const writers::MapFileContent map = Town(&set);

  writers::ZoneFileContent zone;
  zone.firstMap = kDemoTown;
  zone.party[0] = "00CYRA1F";
  const std::vector<writers::ArchiveItem> zones = {{"00._zr", writers::ZoneFile(zone)},
                                                   {"01._zr", writers::ZoneFile(zone)}};

  // The leader and the person, standing 48 pixels high.
  writers::CharacterGraphics walker{writers::WalkingBank(24, 48), writers::WalkingAnimations(), {}};
  // The leader also jumps into its formation, stands guard and dashes in battle, with its standing and walking
  // sprites.
  writers::CharacterGraphics leader = walker;
  for (uint32_t d = 0; d < 4; ++d) {
    const char letter = "URDL"[d];
    leader.animations.push_back({.name = std::string("防御待機") + letter, .framesPerStep = 8, .stepCount = 1,
                                 .sprites = {2 * d}});
    leader.animations.push_back({.name = std::string("ダッシュ") + letter, .framesPerStep = 4, .stepCount = 2,
                                 .sprites = {2 * d, 2 * d + 1}});
    leader.animations.push_back({.name = std::string("回避") + letter, .framesPerStep = 4, .stepCount = 2,
                                 .sprites = {2 * d, 2 * d + 1}});
  }
  characters->emplace_back("00cyra1f._ch", writers::CharacterFile(writers::CharacterSheet{}, leader));
  characters->emplace_back("00kana1f._ch", writers::CharacterFile(writers::CharacterSheet{}, walker));

  std::vector<uint8_t> tiles;
  return PackWithArj(writers::WriteMapChipMember(set), workFolder, &tiles) &&
         writers::WriteArchive(programFolder, 6, zones) &&
         writers::WriteArchive(programFolder, 2, {{"FL00_S01._AC", writers::MapFile(map)}}) &&
         writers::SaveFile(discFolder + "/maps/" + writers::MapChipFileName(kGroundSet), tiles);
}

writers::FieldPartContent DemoTownFieldPart() {
  writers::MapChipImage set;
  const writers::MapFileContent map = Town(&set);
  writers::FieldPartContent f;
  // The people on their record's tiles, standing facing down (row 2 of the walking animations, its sprite 5); the
  // walkers on cells of their area, each one further along its diagonal.
  for (const writers::MapPerson& p : map.people) {
    f.people.push_back(writers::PersonPartPlain({.tileX = p.tileX,
                                                 .tileY = p.tileY,
                                                 .pixelX = p.tileX * 48 + 24,
                                                 .pixelY = p.tileY * 32 + 16,
                                                 .frame = 5,
                                                 .x1 = std::min(p.x1, p.x2),
                                                 .y1 = std::min(p.y1, p.y2),
                                                 .x2 = std::max(p.x1, p.x2),
                                                 .y2 = std::max(p.y1, p.y2),
                                                 .animation = 2}));
  }
  for (const writers::MapEnemyArea& a : map.areas) {
    for (uint32_t i = 0; i < a.walkers; ++i) {
      const int32_t x = std::min(a.x1, a.x2) + static_cast<int32_t>(i),
                    y = std::min(a.y1, a.y2) + static_cast<int32_t>(i);
      f.walkers.push_back(writers::WalkerPartPlain({.tileX = x,
                                                    .tileY = y,
                                                    .x1 = std::min(a.x1, a.x2),
                                                    .y1 = std::min(a.y1, a.y2),
                                                    .x2 = std::max(a.x1, a.x2),
                                                    .y2 = std::max(a.y1, a.y2),
                                                    .pixelX = x * 48 + 24,
                                                    .pixelY = y * 32 + 16}));
    }
  }
  for (const writers::MapObject& o : map.objects) {
    f.objects.push_back({.tileX = o.tileX,
                         .tileY = o.tileY,
                         .pixelX = o.tileX * 48 + 24 + o.dx,
                         .pixelY = o.tileY * 32 + 16 + o.dy,
                         .frame = DemoThingFrame(o),
                         .state = 0});
  }
  // The terrain as the game saves it: every object blocks its cell.
  f.terrain = map.terrain;
  for (const writers::MapObject& o : map.objects) f.terrain[static_cast<size_t>(o.tileY) * map.width + o.tileX] |= 1;
  f.controlMode = 1;
  f.cameraLeft = 48;
  f.cameraTop = 32;
  f.cameraRight = (kMapWidth - 1) * 48;
  f.cameraBottom = (kMapHeight - 1) * 32;
  f.playerActive = 1;
  return f;
}
