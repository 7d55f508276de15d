// vykdata battle DIR GROUP OUT.png [DISC]: the set-up of a battle against the enemy group GROUP, on the first
// field map of the program folder's data archives 2 to 4 that has an enemy area of that group: the ground
// captured from the field's screen, the grid (blocked cells dark, no-walk cells red, the enemies' front and rear
// cells outlined) and the units on their cells, the party in its formation, as the game's own set-up builds them.
//
// The player stands on the free tile nearest to the area's middle outside it, facing the area (the approach
// direction), and the view is centred on it. The tile set comes from the disc folder DISC when one is given,
// else the ground shows the terrain in two shades. As in vykdata draw, a broken or missing file is the
// command's error line, never the game's fatal box.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/arj.h"
#include "base/bytereader.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "base/rand.h"
#include "base/unpack.h"
#include "battle/enemygroup.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/state.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "field/charbase.h"
#include "field/map.h"
#include "field/zone.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "platform/image.h"
#include "platform/system.h"
#include "tools/vykdata/commands.h"
#include "tools/writers/archive.h"

namespace {

struct Found {
  std::string entry;
  int archive = -1;
  EnemyArea area{};
};

// The first map entry of archives 2..4 with an enemy area of the group.
bool FindMap(const std::string& dir, const std::string& group, std::vector<uint8_t>* image, Found* found) {
  for (int number = 2; number <= 4; ++number) {
    std::vector<uint8_t> index;
    if (!VykdataReadFile(dir + "/" + writers::ArchiveIndexName(number), &index)) continue;
    for (size_t pos = kArchiveIndexHeaderSize; index.size() >= pos + kArchiveRecordSize;
         pos += kArchiveRecordSize) {
      char name[kArchiveNameSize + 1] = {};
      std::memcpy(name, index.data() + pos, kArchiveNameSize);
      const size_t n = std::strlen(name);
      if (n < 4 || strcasecmp(name + n - 4, "._AC") != 0) continue;
      VykdataLoading(std::string("map ") + name);
      ArchiveFile archive;
      LoadArchiveEntry(&archive, name, number);
      std::vector<uint8_t> bytes(FileBuffer, FileBuffer + LoadedEntrySize);
      UnscrambleCopy(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
      MapFileView v;
      if (ParseMapFile(bytes.data(), static_cast<uint32_t>(bytes.size()), &v)) continue;
      for (uint32_t i = 0; i < v.areaCount; ++i) {
        EnemyArea a;
        std::memcpy(&a, v.areas + i * sizeof a, sizeof a);
        if (std::string(a.group, strnlen(a.group, sizeof a.group)) != group) continue;
        *image = std::move(bytes);
        found->entry = name;
        found->archive = number;
        found->area = a;
        return true;
      }
    }
  }
  return false;
}

void Blend(plat::Picture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, int alpha) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  px[0] = static_cast<uint8_t>((r * alpha + px[0] * (255 - alpha)) / 255);
  px[1] = static_cast<uint8_t>((g * alpha + px[1] * (255 - alpha)) / 255);
  px[2] = static_cast<uint8_t>((b * alpha + px[2] * (255 - alpha)) / 255);
}

}  // namespace

int VykdataBattle(int argc, char** argv) {
  const std::string dir = argv[0], group = argv[1], out = VykdataOutputPath(argv[2]);
  const std::string disc = argc > 3 ? VykdataOutputPath(argv[3]) : std::string();
  if (!ValidEncounterName(group.c_str()))
    return VykdataFail(kToolUsageError, "battle: " + group + " is no group name");
  if (int code = VykdataEnterFolder("battle", dir, plat::kMasks565)) return code;
  GameSrand(1);

  std::vector<uint8_t> image;
  Found found;
  if (!FindMap(ProgramFolder, group, &image, &found))
    return VykdataFail(kToolFailed,
                       "battle: no field map in data archives 2 to 4 of " + dir + " has an area of " + group);
  MapFileView v;
  ParseMapFile(image.data(), static_cast<uint32_t>(image.size()), &v);
  FieldMap = FieldMapRecord{};
  FieldMap.header = v.header;
  std::vector<uint8_t> terrain(v.terrain, v.terrain + static_cast<size_t>(v.header.width) * v.header.height);
  FieldMap.terrain = terrain.data();
  const int32_t w = v.header.width, h = v.header.height;

  // The ground set: the map's tile set from the disc, else a shade for free and one for blocked cells.
  MapChipSet ground;
  InitMapChipSet(&ground);
  std::vector<uint16_t> shadeTiles, shadeGround;
  if (!disc.empty()) {
    std::string file = v.header.groundTileSet;
    if (!file.empty()) file.back() = 'k';
    const std::string path = VykdataFindIgnoringCase(VykdataFindIgnoringCase(disc, "maps"), file);
    std::vector<uint8_t> arj;
    if (!VykdataReadFile(path, &arj)) return VykdataFail(kToolFailed, "battle: cannot read " + path);
    uint8_t* member = nullptr;
    uint32_t size = 0;
    const int result = ArjUnpack(arj.data(), arj.size(), &member, &size);
    if (result != kArjOk) return VykdataFail(kToolFailed, "battle: " + path + ": " + ArjResultText(result));
    if (const char* bad = CheckMapChipFile(member, size)) {
      MemFree(member, size);
      return VykdataFail(kToolFailed, "battle: " + path + ": " + bad);
    }
    VykdataLoading(path);
    ReadMapChipSet(&ground, member, size, path.c_str());
  } else {
    const uint16_t shades[2] = {static_cast<uint16_t>(14 << 11 | 40 << 5 | 12),
                                static_cast<uint16_t>(9 << 11 | 18 << 5 | 10)};
    for (int t = 0; t < 2; ++t) {
      for (int p = 0; p < kTilePixels; ++p) {
        const bool edge = p % kTileWidth == 0 || p / kTileWidth == 0;
        shadeTiles.push_back(edge ? static_cast<uint16_t>(shades[t] - (2 << 11)) : shades[t]);
      }
    }
    for (int32_t i = 0; i < w * h; ++i) shadeGround.push_back(terrain[i] & 1);
    ground.width = w;
    ground.height = h;
    ground.ground = shadeGround.data();
    ground.tiles = shadeTiles.data();
    ground.tileCount = 2;
  }

  // The player: the free tile nearest to the area's middle, outside the area, not on the map's top row.
  const EnemyArea& a = found.area;
  const int ax0 = std::min(a.x1, a.x2), ax1 = std::max(a.x1, a.x2), ay0 = std::min(a.y1, a.y2),
            ay1 = std::max(a.y1, a.y2);
  const double mx = (ax0 + ax1) / 2.0, my = (ay0 + ay1) / 2.0;
  int px = -1, py = -1;
  double best = 1e18;
  for (int32_t y = 1; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if ((terrain[y * w + x] & 1) || (x >= ax0 && x <= ax1 && y >= ay0 && y <= ay1)) continue;
      const double d = (x - mx) * (x - mx) + (y - my) * (y - my);
      if (d < best) best = d, px = x, py = y;
    }
  }
  if (px < 0) return VykdataFail(kToolFailed, "battle: " + found.entry + " has no free tile for the player");
  // The direction from the player to the area's middle: 0 up, then clockwise in eighths.
  const double angle = std::atan2(mx - px, -(my - py));
  const int direction = (static_cast<int>(std::lround(angle / (M_PI / 4))) + 8) % 8;
  // The view centred on the player, kept inside the camera bounds as far as the map allows.
  auto centre = [](int pixel, int half, int low, int high) { return std::max(low, std::min(pixel - half, high)); };
  ground.scrollX =
      centre(px * kTileWidth + 24, 312, kTileWidth, std::max(kTileWidth, (w - 1) * kTileWidth - 624)) /
      kTileWidth * kTileWidth;
  ground.scrollY =
      centre(py * kTileHeight + 16, 240, kTileHeight, std::max(kTileHeight, (h - 1) * kTileHeight - 480)) /
      kTileHeight * kTileHeight;
  if (ground.scrollX > px * kTileWidth) ground.scrollX = px * kTileWidth;
  if (ground.scrollY > py * kTileHeight) ground.scrollY = py * kTileHeight;
  SetCurrentMapChipSet(&ground);

  // The party: the new game's roster and zone "00".
  VykdataLoading("the roster");
  NewGameRoster();
  std::snprintf(MapState.zone, sizeof MapState.zone, "00");
  VykdataLoading("zone 00");
  ReadZoneFile();
  VykdataLoading(std::string("the leader ") + MapState.partySlots[0]);
  ClearCharBase();
  const int32_t leader = LoadCharFile(MapState.partySlots[0]);

  BattleParams = BattleParamsBlock{};
  BattleParams.ApproachDirection = direction;
  BattleParams.CurrentActor = BattleParams.CurrentTarget = -1;
  BattleParams.WindowSlot = BattleParams.WindowSlot2 = -1;
  BattleParams.FieldEncounter = 1;
  std::snprintf(BattleParams.EncounterName, sizeof BattleParams.EncounterName, "%s", group.c_str());
  BattleParams.FieldGround = &ground;
  BattleParams.PlayerTileX = px;
  BattleParams.PlayerTileY = py;
  const CharBaseEntry& graphics = CharBase.entries[leader];
  BattleParams.LeaderAnimations = graphics.animations;
  BattleParams.LeaderBattleBlock = graphics.battle;
  BattleParams.LeaderSpriteSlot = graphics.spriteSlot;
  SelectBattleKind();
  BuildBattleGrid();
  BindGridPathSearch();
  if (!PlaceParty()) {
    return VykdataFail(kToolFailed, "battle: no room for a battle on " + found.entry + " with the player at (" +
                                        std::to_string(px) + ", " + std::to_string(py) + ")");
  }
  CaptureBattleGround();
  VykdataLoading("group " + group);
  LoadEnemyGroup();
  VykdataLoading("the party");
  LoadBattleParty();

  // The units where the entry leaves them: the party on its formation cells, each standing facing its way.
  for (int slot = 0; slot < kPartyUnits; ++slot) {
    BattleUnit& u = BattleParams.Units[slot];
    if (!UnitInUse(u)) continue;
    u.PixelX = BattleParams.PartyDestX[slot];
    u.PixelY = BattleParams.PartyDestY[slot];
    u.CellX = u.PixelX / kTileWidth;
    u.CellY = u.PixelY / kTileHeight;
    u.Facing = PartyFacingTable[direction]
                               [FormationSlots[slot] >= 0 && FormationSlots[slot] <= 4 ? FormationSlots[slot] : 0];
  }
  std::printf(
      "%s (archive %d): area %s at (%d, %d)-(%d, %d); player at (%d, %d), approach %d, view from (%d, %d)\n",
      found.entry.c_str(), found.archive, group.c_str(), ax0, ay0, ax1, ay1, px, py, direction,
      ground.scrollX / kTileWidth, ground.scrollY / kTileHeight);
  std::printf("kind %d, %d enemies, %d in the party\n", BattleParams.BattleKind, BattleParams.EnemyCount,
              BattleParams.PartyCount);
  ClearDrawQueue();
  SetCurrentMapChipSet(&BattleGround);
  for (int32_t i = 0; i < BattleParams.UnitCount; ++i) {
    const BattleUnit& u = BattleParams.Units[i];
    if (!UnitInUse(u)) continue;
    if (i >= kPartyUnits && u.UnitState != kUnitActive) continue;
    char name[24];
    std::snprintf(name, sizeof name, "基本待機%c", "URDL"[u.Facing & 3]);
    int frame = 0;
    for (const CharAnimation& anim : u.Animations) {
      if (std::strcmp(anim.name, name) == 0) {
        frame = static_cast<int>(anim.sprites[0]) + 1;
        break;
      }
    }
    std::printf("unit %d %s at cell (%d, %d)\n", i, u.Id, u.CellX, u.CellY);
    if (frame > 0 && u.SpriteSlot >= 0) QueueSprite(u.PixelX, u.PixelY, u.SpriteSlot, frame, 1);
  }
  plat::Picture picture;
  if (LockFrame()) {
    std::memset(BackBufferPixels, 0, kBackBufferWidth * kBackBufferHeight * 2);
    DrawGroundFromPicture(true);
    FlushBattleDrawQueue();
    picture = plat::PictureFrom16(BackBufferPixels, kBackBufferWidth, kBackBufferHeight, kBackBufferWidth,
                                  plat::kMasks565);
    UnlockFrame();
  }
  // The grid over it: cell (x, y) at screen (8 + (x - 1) x 48, (y - 1) x 32).
  const uint8_t* marks = EnemyPlacementMap(direction);
  for (int c = 0; c < kGridCells; ++c) {
    const int cx = c % kGridColumns, cy = c / kGridColumns;
    const int x0 = kPlayAreaLeft + (cx - 1) * kTileWidth, y0 = (cy - 1) * kTileHeight;
    const uint16_t cell = BattleParams.Cells[c];
    for (int y = 0; y < kTileHeight; ++y) {
      for (int x = 0; x < kTileWidth; ++x) {
        const bool edge = x == 0 || y == 0;
        const bool ring = x < 3 || y < 3 || x >= kTileWidth - 3 || y >= kTileHeight - 3;
        if (cell & kCellBlocked) Blend(picture, x0 + x, y0 + y, 0, 0, 0, 110);
        if (cell & kCellNoWalk) Blend(picture, x0 + x, y0 + y, 220, 40, 40, 90);
        if (edge) Blend(picture, x0 + x, y0 + y, 255, 255, 255, 70);
        if (ring && marks[c] == 3 && !(cell & kCellBlocked)) Blend(picture, x0 + x, y0 + y, 255, 90, 40, 200);
        if (ring && marks[c] == 4 && !(cell & kCellBlocked)) Blend(picture, x0 + x, y0 + y, 250, 210, 40, 200);
      }
    }
  }
  FreeAllSpriteSlots();
  DisplayShutdown();
  if (!plat::WritePng(out, picture)) return VykdataFail(kToolFailed, "battle: cannot write " + out);
  return 0;
}
