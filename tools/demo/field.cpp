#include "tools/demo/field.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/roster.h"
#include "tools/demo/battle.h"
#include "tools/demo/figures.h"
#include "tools/demo/gear.h"
#include "tools/demo/things.h"
#include "tools/writers/bytes.h"
#include "tools/writers/character_sheet.h"
#include "tools/writers/event_block.h"
#include "tools/writers/field_map.h"
#include "tools/writers/mapchip.h"
#include "tools/writers/objects.h"
#include "tools/writers/zone.h"

namespace {

// Wide and high enough that the camera, which keeps the outer ring of tiles off the screen, always has the
// whole 640 x 480 screen to show.
constexpr int kMapWidth = 16, kMapHeight = 18;
const char* const kGroundSet = "town00.arj";
const char* const kForestSet = "forest00.arj";
const char* const kPassSet = "pass04.arj";
// The story's flags: 10 the town entered, 11 the person has asked, 12 her question's answer (1 yes, 2 no), 13 the
// herb given, 20 the forest path entered, 30 the pass entered.
constexpr int32_t kFlagEntered = 10, kFlagAsked = 11, kFlagAnswer = 12, kFlagGiven = 13, kFlagForest = 20,
                  kFlagPass = 30;
// Event commands and conditions by their numbers.
constexpr int32_t kDestSet = 4, kZoneEnd = 5, kMapIn = 7, kMapInWalk = 8, kSync = 52, kEnd = 54, kFlagSet = 71,
                  kFlagAdd = 72, kNpcTalk = 411, kNarrationBottomTimed = 454, kAsk2 = 481, kChrLearn = 515,
                  kItemGive = 531, kBgm = 551, kEdgeOut = 6, kNpcStop = 278;
constexpr int32_t kShopClear = 301, kShopKeeper = 302, kShopGreeting = 303, kShopRate = 304, kShopGoods = 305,
                  kShopName = 306, kShopFarewell = 307, kShopOpen = 308, kInnClear = 351, kInnKeeper = 352,
                  kInnQuestion = 353, kInnPrice = 354, kInnAccepted = 355, kInnRefused = 356, kInnMorning = 357,
                  kInnRun = 358;
// A person's rectangle of this corner stands still.
constexpr int32_t kStandsStill = 9999;
constexpr int32_t kIfAutoStart = 1, kIfPlayerOn = 11, kIfTalk = 13, kIfHeld = 21, kIfFlag = 51;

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
// the camera shows the inner one, with the town's door in it) but for a gap at the south end of the path down
// from the door, where the way to the forest path leaves the map.
writers::MapFileContent Town(writers::MapChipImage* set) {
  set->tiles = {FlatTile(6, 20, 6, 11), FlatTile(22, 18, 11, 0), FlatTile(4, 10, 26, 17), FlatTile(14, 14, 15, 5)};
  set->width = kMapWidth;
  set->height = kMapHeight;
  writers::MapFileContent map;
  map.groundTileSet = kGroundSet;
  map.width = kMapWidth;
  map.height = kMapHeight;
  map.worldCell = kDemoTownCell;
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      uint16_t tile = kGrass;
      // The gap is one tile deep, walled on both sides, so the leader stands in it only after stepping down
      // the path, facing the way out.
      const bool gapSide = y == kDemoTownExitY && (x == kDemoTownExitX - 1 || x == kDemoTownExitX + 1);
      if ((y <= 1 && !(y == 1 && x == 6)) || x == 0 || x == kMapWidth - 1 || (y == kMapHeight - 1 && x != 6) ||
          gapSide)
        tile = kWall;
      else if (y == 5 || x == 6)
        tile = kPath;
      else if (x >= 9 && x <= 13 && y >= 7 && y <= 9)
        tile = kWater;
      set->ground.push_back(tile);
      map.terrain.push_back(tile == kWall || tile == kWater ? 1 : 0);
    }
  }
  // The woman in red stands at her place in the upper left, and the shop keeper and the inn keeper below the
  // pond: none of them wanders (no rectangle), so a click on one lands on the picture where the player saw it,
  // and they draw no random numbers (the roaming enemies' moves are the town's alone).
  map.people = {{.name = "00kana1f",
                 .number = 1,
                 .tileX = kDemoWomanX,
                 .tileY = kDemoWomanY,
                 .x1 = kStandsStill,
                 .y1 = kStandsStill,
                 .x2 = kStandsStill,
                 .y2 = kStandsStill,
                 .messages = {0, 1, -1}},
                {.name = "00shop1f",
                 .number = 2,
                 .tileX = kDemoShopX,
                 .tileY = kDemoShopY,
                 .x1 = kStandsStill,
                 .y1 = kStandsStill,
                 .x2 = kStandsStill,
                 .y2 = kStandsStill,
                 .messages = {-1, -1, -1}},
                {.name = "00inn1f",
                 .number = 3,
                 .tileX = kDemoInnX,
                 .tileY = kDemoInnY,
                 .x1 = kStandsStill,
                 .y1 = kStandsStill,
                 .x2 = kStandsStill,
                 .y2 = kStandsStill,
                 .messages = {-1, -1, -1}}};
  map.messages = {"ようこそ、東の村へ。",
                  "南の門を出ると森の小道です。",
                  "立て札：村の広場",
                  "南の森へ行くの？",
                  "はい",
                  "いいえ",
                  "それなら、この薬草を持って行って。\n（薬草を手に入れた。）",
                  "いらっしゃい。武器と道具の店です。",
                  "東の村の店",
                  "またどうぞ。",
                  "一晩５０です。お泊まりになりますか？",
                  "ごゆっくりどうぞ。",
                  "またのお越しを。",
                  "おはようございます。いってらっしゃい。"};
  // Seven events (kDemoTownEvents): on entry (once) the town's music starts, the map is entered with the player
  // at its start (MAPIN, then SYNC until it is done) and flag 10 is set. The person's first talk (planted on her
  // while flag 10 is set and flag 11 clear) holds her where she stands (NPCSTOP: she stands still anyway, and
  // the talk keeps her so should she ever be given a rectangle), says her line, asks whether the party goes to
  // the forest (the answer into flag 12) and counts flag 11 up. A yes gives the herb once, a no (event 7) ends
  // the talk; after either she stays at her place. Stepping on the path's last tile facing south walks the party
  // off the map into the forest path, whose event 1 starts there. Talking to the shop keeper sets up the shop (a
  // short sword, a long sword and herbs at the listed prices) and opens it; talking to the inn keeper offers a
  // night for 50.
  // END frees the slots of its event's commands, so a command that must take effect waits for a SYNC first.
  writers::EventBlockWriter events;
  events.Event(1, 1)
      .Cond(kIfAutoStart)
      .CmdN(kBgm, {kDemoTownTrack})
      .CmdN(kMapIn, {0, 0, kDemoTownStartX, kDemoTownStartY})
      .CmdN(kSync)
      .CmdN(kFlagSet, {kFlagEntered, 1})
      .CmdN(kSync);
  // The party sets out with potions in the bag (its sword and mail are worn, by the character sheets), and the
  // leader knows the light school's heal.
  for (int n = 0; n < kDemoPotions; ++n) events.CmdS(kItemGive, kDemoPotion);
  events.CmdSS(kChrLearn, kRoster[0].id, kDemoHeal).CmdN(kSync).CmdN(kEnd);
  events.Event(2, 1)
      .Cond(kIfFlag, {kFlagEntered, 1})
      .Cond(kIfFlag, {kFlagAsked, 0})
      .Cond(kIfTalk, {0})
      .CmdN(kNpcStop, {0})
      .CmdN(kNpcTalk, {0, 1})
      .CmdN(kSync)
      .CmdN(kAsk2, {3, 4, 5, kFlagAnswer})
      .CmdN(kSync)
      .CmdN(kFlagAdd, {kFlagAsked, 1})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(3, 1)
      .Cond(kIfFlag, {kFlagAnswer, 1})
      .Cond(kIfFlag, {kFlagGiven, 0})
      .CmdN(kNpcTalk, {0, 6})
      .CmdN(kSync)
      .CmdS(kItemGive, kDemoHerb)
      .CmdN(kFlagSet, {kFlagGiven, 1})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(4, 1000)
      .Cond(kIfPlayerOn, {kDemoTownExitX, kDemoTownExitY, kDemoTownExitX, kDemoTownExitY})
      .CmdS(kEdgeOut, kDemoForest, {1})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(5, 1000)
      .Cond(kIfTalk, {1})
      .CmdN(kShopClear)
      .CmdN(kShopKeeper, {1})
      .CmdN(kShopGreeting, {7})
      .CmdN(kShopRate, {100})
      .CmdS(kShopGoods, kDemoShortSword)
      .CmdS(kShopGoods, kDemoLongSword)
      .CmdS(kShopGoods, kDemoHerb)
      .CmdN(kShopName, {8})
      .CmdN(kShopFarewell, {9})
      .CmdN(kShopOpen)
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(6, 1000)
      .Cond(kIfTalk, {2})
      .CmdN(kInnClear)
      .CmdN(kInnKeeper, {2})
      .CmdN(kInnQuestion, {10})
      .CmdN(kInnPrice, {kDemoInnPrice})
      .CmdN(kInnAccepted, {11})
      .CmdN(kInnRefused, {12})
      .CmdN(kInnMorning, {13})
      .CmdN(kInnRun)
      .CmdN(kSync)
      .CmdN(kEnd);
  // A no ends her talk with nothing more. The event keeps its place among the town's seven: a game saved in the
  // town holds a part for each of the map's events, so the games saved with an earlier demo still line up.
  events.Event(7, 1).Cond(kIfFlag, {kFlagAnswer, 2}).CmdN(kEnd);
  map.events = events.Bytes();
  map.areas = {{.group = "E0001", .startX = 11, .startY = 3, .x1 = 10, .y1 = 2, .x2 = 13, .y2 = 4, .walkers = 2}};
  map.objects = DemoThings();
  return map;
}

// The forest path: dark grass among trees, a path down from a gap in the north edge, where the party walks in
// from the town, crossing one along row 5. On entry (once) the forest's music starts and the party walks in from
// the north (MAPINWALK); then, with the herb held, a line says so (flag 13 set and the item in the inventory), and
// without it another.
writers::MapFileContent Forest(writers::MapChipImage* set) {
  set->tiles = {FlatTile(3, 12, 4, 7), FlatTile(18, 14, 8, 0), FlatTile(1, 7, 2, 3), FlatTile(1, 7, 2, 3)};
  set->width = kMapWidth;
  set->height = kMapHeight;
  writers::MapFileContent map;
  map.groundTileSet = kForestSet;
  map.width = kMapWidth;
  map.height = kMapHeight;
  map.worldCell = kDemoForestCell;
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      uint16_t tile = kGrass;
      const bool ring = (y <= 1 && x != kDemoTownExitX) || x == 0 || x == kMapWidth - 1 || y == kMapHeight - 1;
      const bool tree = (x * 5 + y * 3) % 7 == 0 && y != 5 && x > 1 && x != kDemoTownExitX;
      if (ring || tree)
        tile = kWall;
      else if (y == 5 || (x == kDemoTownExitX && y < 10))
        tile = kPath;
      set->ground.push_back(tile);
      map.terrain.push_back(tile == kWall ? 1 : 0);
    }
  }
  map.messages = {"薬草を手に、森の小道へ。", "森は静かだ。"};
  writers::EventBlockWriter events;
  events.Event(1, 1)
      .Cond(kIfAutoStart)
      .CmdN(kBgm, {kDemoForestTrack})
      .CmdN(kMapInWalk, {kDemoTownExitX, 2, 2})
      .CmdN(kSync)
      .CmdN(kFlagSet, {kFlagForest, 1})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(2, 1)
      .Cond(kIfFlag, {kFlagForest, 1})
      .Cond(kIfFlag, {kFlagGiven, 1})
      .CondText(kIfHeld, kDemoHerb)
      .CmdN(kNarrationBottomTimed, {0, 150})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(3, 1)
      .Cond(kIfFlag, {kFlagForest, 1})
      .Cond(kIfFlag, {kFlagGiven, 0})
      .CmdN(kNarrationBottomTimed, {1, 150})
      .CmdN(kSync)
      .CmdN(kEnd);
  // The crossing row's east end leaves the zone for the pass.
  events.Event(4, 1000)
      .Cond(kIfPlayerOn, {kDemoForestExitX, kDemoForestExitY, kDemoForestExitX, kDemoForestExitY})
      .CmdS(kDestSet, kDemoPassZone)
      .CmdN(kZoneEnd)
      .CmdN(kSync)
      .CmdN(kEnd);
  map.events = events.Bytes();
  return map;
}

// The mountain pass of the last chapter: rock all round, a path from the south-west up to the shrine in the
// north-east. On entry (once) its music starts and the party stands at its start; a line tells where to go;
// stepping on the shrine ends the story (the staff roll, then the ending).
writers::MapFileContent Pass(writers::MapChipImage* set) {
  set->tiles = {FlatTile(15, 13, 9, 9), FlatTile(24, 21, 15, 0), FlatTile(29, 24, 6, 4), FlatTile(9, 8, 8, 5)};
  set->width = kMapWidth;
  set->height = kMapHeight;
  writers::MapFileContent map;
  map.groundTileSet = kPassSet;
  map.width = kMapWidth;
  map.height = kMapHeight;
  map.worldCell = kDemoPassCell;
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      uint16_t tile = kGrass;
      const bool ring = y <= 1 || x == 0 || x == kMapWidth - 1 || y == kMapHeight - 1;
      const bool rock = (x * 3 + y * 5) % 11 == 0 && x > 1 && y > 2;
      const bool path = (x == kDemoPassStartX && y >= kDemoShrineY && y <= kDemoPassStartY) ||
                        (y == kDemoShrineY && x >= kDemoPassStartX && x <= kDemoShrineX);
      if (x == kDemoShrineX && y == kDemoShrineY)
        tile = kWater;  // the shrine's golden stone
      else if (path)
        tile = kPath;
      else if (ring || rock)
        tile = kWall;
      set->ground.push_back(tile);
      map.terrain.push_back(tile == kWall ? 1 : 0);
    }
  }
  map.messages = {"峠に出た。東の祠で旅は終わる。"};
  writers::EventBlockWriter events;
  events.Event(1, 1)
      .Cond(kIfAutoStart)
      .CmdN(kBgm, {kDemoPassTrack})
      .CmdN(kMapIn, {0, 0, kDemoPassStartX, kDemoPassStartY})
      .CmdN(kSync)
      .CmdN(kFlagSet, {kFlagPass, 1})
      .CmdN(kSync)
      .CmdN(kEnd);
  events.Event(2, 1).Cond(kIfFlag, {kFlagPass, 1}).CmdN(kNarrationBottomTimed, {0, 150}).CmdN(kSync).CmdN(kEnd);
  events.Event(3, 1000)
      .Cond(kIfPlayerOn, {kDemoShrineX, kDemoShrineY, kDemoShrineX, kDemoShrineY})
      .CmdS(kDestSet, "StaffRoll")
      .CmdN(kZoneEnd)
      .CmdN(kSync)
      .CmdN(kEnd);
  map.events = events.Bytes();
  return map;
}

// The chip-set member packed by Debian's arj (method 1), as the tile sets on a game disc are.
bool PackWithArj(const std::vector<uint8_t>& member, const std::string& workFolder,
                 std::vector<uint8_t>* archive) {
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
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        archive->insert(archive->end(), buffer, buffer + n);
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
  writers::MapChipImage set, forestSet, passSet;
  const writers::MapFileContent map = Town(&set);
  const writers::MapFileContent forest = Forest(&forestSet);
  const writers::MapFileContent pass = Pass(&passSet);

  writers::ZoneFileContent zone;
  zone.firstMap = kDemoTown;
  zone.party[0] = "00CYRA1F";
  zone.party[1] = kDemoMemberLook;
  // The pass's zone has the same party.
  writers::ZoneFileContent passZone = zone;
  passZone.firstMap = kDemoPass;
  const std::vector<writers::ArchiveItem> zones = {
      {"00._zr", writers::ZoneFile(zone)},
      {"01._zr", writers::ZoneFile(zone)},
      {std::string(kDemoPassZone) + "._zr", writers::ZoneFile(passZone)}};

  // The leader, standing 48 pixels high in its own figure. It also fights: it jumps into its formation,
  // stands guard and dashes with its standing and walking sprites of each direction, the strike and the hit show
  // its stepping sprite, the fall its standing one.
  writers::CharacterGraphics leader{FigureBank(kLeaderLook), writers::WalkingAnimations(), {}};
  for (uint32_t d = 0; d < 4; ++d) {
    const char letter = "URDL"[d];
    const auto pose = [&](const char* name, uint32_t framesPerStep, std::vector<uint32_t> sprites) {
      const uint32_t steps = static_cast<uint32_t>(sprites.size());
      leader.animations.push_back({.name = std::string(name) + letter,
                                   .framesPerStep = framesPerStep,
                                   .stepCount = steps,
                                   .sprites = std::move(sprites)});
    };
    pose("防御待機", 8, {2 * d});
    pose("ダッシュ", 4, {2 * d, 2 * d + 1});
    pose("回避", 4, {2 * d, 2 * d + 1});
    pose("弱攻撃", 8, {2 * d + 1});
    pose("ダメージ", 8, {2 * d + 1});
    pose("戦闘不能", 8, {2 * d});
  }
  // Each look carries its character's sheet, as the save screen's header takes the leader's name from it.
  characters->emplace_back("00cyra1f._ch", writers::CharacterFile(DemoLeaderSheet(), leader));
  // The second member fights beside the leader with the same poses, in its own colours (a battle loads a
  // member's look under its id with the eighth letter 'B'; on the field only the leader walks).
  writers::CharacterGraphics member = leader;
  member.bank = FigureBank(kMemberLook);
  characters->emplace_back("00esme1b._ch", writers::CharacterFile(DemoMemberSheet(), member));
  // The people of the town walk (or stand) in their own figures.
  const auto person = [&](const char* file, const FigureLook& look) {
    characters->emplace_back(file, writers::CharacterFile(writers::CharacterSheet{},
                                                          {FigureBank(look), writers::WalkingAnimations(), {}}));
  };
  person("00kana1f._ch", kWomanLook);
  person("00shop1f._ch", kShopLook);
  person("00inn1f._ch", kInnLook);

  std::vector<uint8_t> tiles;
  return PackWithArj(writers::WriteMapChipMember(set), workFolder, &tiles) &&
         writers::WriteArchive(programFolder, 6, zones) &&
         writers::WriteArchive(programFolder, 2,
                               {{"FL00_S01._AC", writers::MapFile(map)},
                                {"FL00_S02._AC", writers::MapFile(forest)},
                                {"FL04_S01._AC", writers::MapFile(pass)}}) &&
         writers::SaveFile(discFolder + "/maps/" + writers::MapChipFileName(kGroundSet), tiles) &&
         writers::SaveFile(discFolder + "/maps/" + writers::MapChipFileName(kForestSet),
                           writers::WriteMapChipArchive(forestSet)) &&
         writers::SaveFile(discFolder + "/maps/" + writers::MapChipFileName(kPassSet),
                           writers::WriteMapChipArchive(passSet));
}

writers::FieldPartContent DemoTownFieldPart() {
  writers::MapChipImage set;
  const writers::MapFileContent map = Town(&set);
  writers::FieldPartContent f;
  // Saved from the camp menu, so with the player in control.
  f.controlMode = 1;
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
  for (const writers::MapObject& o : map.objects)
    f.terrain[static_cast<size_t>(o.tileY) * map.width + o.tileX] |= 1;
  f.controlMode = 1;
  f.cameraLeft = 48;
  f.cameraTop = 32;
  f.cameraRight = (kMapWidth - 1) * 48;
  f.cameraBottom = (kMapHeight - 1) * 32;
  f.playerActive = 1;
  return f;
}
