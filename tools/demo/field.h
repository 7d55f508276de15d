// The demo's field data: the zones of a new game and of the saved game, the first field map (a town) with its
// tile set, and the character graphics of the people on it.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/save_slot.h"

// Adds the character graphics to the items of data archive 1, writes the zone files (data archive 6) and the
// town (data archive 2) into the program folder and the town's tile set into the disc's "maps" folder: the
// chip-set member packed by Debian's arj in the work folder. False, with the reason on stderr, when it cannot
// write them.
bool WriteDemoField(const std::string& programFolder, const std::string& discFolder, const std::string& workFolder,
                    std::vector<writers::ArchiveItem>* characters);
// The field part of a game saved in the town as a new game enters it (the people, walkers and objects where
// the map places them, the terrain as the map gives it, the player in control, no fade).
writers::FieldPartContent DemoTownFieldPart();
// Where the player stands when the town is entered (its entry event's MAPIN) and in the saved game.
inline constexpr int kDemoTownStartX = 7, kDemoTownStartY = 5;
// Where the woman in red stands in the upper left (she never wanders).
inline constexpr int kDemoWomanX = 3, kDemoWomanY = 3;
// The town's field map name and the number of its events; the forest path south of it, reached by walking off
// the last tile of the path down from the town's door (the forest path is entered in the same column).
inline constexpr const char* kDemoTown = "fl00_s01";
inline constexpr int kDemoTownEvents = 7;
inline constexpr const char* kDemoForest = "fl00_s02";
inline constexpr int kDemoTownExitX = 6, kDemoTownExitY = 16;
// The last chapter: the east end of the forest path's crossing row leaves the forest for zone "04" (where the
// world map may be opened), whose first map is a mountain pass; stepping on its shrine ends the story through
// the staff roll.
inline constexpr int kDemoForestExitX = 13, kDemoForestExitY = 5;
inline constexpr const char* kDemoPassZone = "04";
inline constexpr const char* kDemoPass = "fl04_s01";
inline constexpr int kDemoPassStartX = 3, kDemoPassStartY = 12;
inline constexpr int kDemoShrineX = 12, kDemoShrineY = 4;
// The world cells of the three maps: the town (the cell a new game starts with visited), the forest path and
// the pass; places 9, 10 and 11 of the world map.
inline constexpr int kDemoTownCell = 592, kDemoForestCell = 190, kDemoPassCell = 220;
inline constexpr int kDemoPassTrack = 3;
// The music of the town and of the forest path (bgm\Z001.wav, bgm\Z002.wav) and the herb the person gives.
inline constexpr int kDemoTownTrack = 1, kDemoForestTrack = 2;
inline constexpr const char* kDemoHerb = "UHERB1";
// The shop keeper (person 1) and the inn keeper (person 2) of the town, below the pond, and the inn's price; the
// swords the shop sells.
inline constexpr int kDemoShopX = 9, kDemoShopY = 15, kDemoInnX = 13, kDemoInnY = 15, kDemoInnPrice = 50;
inline constexpr const char* kDemoShortSword = "0SHORT";
inline constexpr const char* kDemoLongSword = "0LONG";
// The short sword's full durability.
inline constexpr int32_t kDemoShortSwordDurability = 40;
// The saved game's money and the durability of its short sword (of 40).
inline constexpr uint32_t kDemoSavedMoney = 500;
inline constexpr int32_t kDemoWornDurability = 20;

// The second party member of a new game: its walking-look id in the zone's party (roster entry "00ESME", sheet
// "00ESMER"), the same id the camp menu's portrait "s00esme1f._sp" is named after. In a battle its kind (roster
// entry 3, look digit 1) has the leader's menu: the one plain attack of the demo's tables.
inline constexpr const char* kDemoMemberLook = "00ESME1F";

// Runs a program of the system (searched on PATH) and waits for it; true when it ended with status 0.
bool RunProgram(const std::vector<std::string>& args);
