// The field map file "%s._AC" (the name upper-cased; data archive 2, 3 or 4 by the zone's disc class) and the
// per-frame display list through which the mouse reaches the field objects.
//
// A map file, every byte scrambled, little-endian, its sections one after the other: the 128-byte header
// (gfx/fieldmap.h), u32 N and N people, the event block (records until a number of -1), the terrain (width x
// height bytes), the backdrop grid (only with the backdrop flag set), the message table (u32 M; when M is not
// 0, M u32 offsets, u32 S and S bytes of text), u32 A and A enemy areas, u32 K and K map objects.
//
// The file is checked whole before anything is built (ParseMapFile); a file that breaks it is the fatal error
// "Broken File : NAME (WHY)". The map keeps its own unscrambled copy of the file: the event runner finds the
// event block in it, and later loads into the work block cannot touch it.
//
// The map readers refuse only what would read or write outside a buffer or what the game itself calls an error,
// and take what a format leaves open: the file is read part by part, and bytes after the last part are never read.
// ParseMapFile checks every count against the bytes there are, the grids against their 25,600-cell blocks, the
// tile-set names as plain names ending inside their fields, the shadow style and the world cell, the walkers of
// all areas at most one per cell and each object's class (an object of no class keeps the game's "Invalid Object
// ID"). The weather is kept as read (1 rain, 2 snow, any other value none) and the message offsets as stored:
// MapMessage tests each where a text is used, so that the talk and narration commands end with their own
// "メッセージ異常 " + the command's name, a person passes over such a line and a sign says nothing; each message
// text ends at a NUL inside the table. The same checks answer the inspector (vykdata map) without ending anything.
#pragma once
#include <cstddef>
#include <cstdint>

#include "field/object.h"
#include "gfx/fieldmap.h"
#include "gfx/mapchip.h"

inline constexpr uint32_t kMapHeaderSize = 128;
inline constexpr size_t kMapRecordNameSize = 10;

struct NpcRecord {
  char name[kMapRecordNameSize];  // the character file, NUL-padded
  uint16_t recordNumber;
  int32_t tileX, tileY;
  int32_t x1, y1, x2, y2;  // the wander rectangle, corners in either order
  int32_t messages[3];     // message indices, -1 none
};
static_assert(sizeof(NpcRecord) == 48);

struct EnemyArea {
  char group[kMapRecordNameSize];
  uint16_t unused10;
  int32_t startX, startY;  // start x 9999: none
  int32_t x1, y1, x2, y2;
  uint32_t walkers;
  int32_t respawn;
  int32_t unused44;
};
static_assert(sizeof(EnemyArea) == 48);

struct MapObjectRecord {
  char name[kMapRecordNameSize];  // its first letter picks the class
  uint16_t recordNumber;
  int32_t tileX, tileY;
  int32_t dx, dy;  // pixel offsets
  uint32_t extra;  // a sign's or light post's message index
};
static_assert(sizeof(MapObjectRecord) == 32);

// The event block's records: i32 number (-1 ends the block), spare, max runs, condition count c, command
// count n, then c conditions and n commands of 44 bytes.
inline constexpr uint32_t kEventRecordHeaderSize = 20;
inline constexpr uint32_t kEventItemSize = 44;

// A map file's sections where they lie in its unscrambled image, as ParseMapFile found them.
struct MapFileView {
  FieldMapHeader header;
  uint32_t peopleCount;
  const uint8_t* people;  // peopleCount NpcRecords
  const uint8_t* events;  // the event block, its -1 included
  uint32_t eventBytes;
  const uint8_t* terrain;   // width x height bytes
  const uint8_t* backdrop;  // null without the backdrop flag
  uint32_t backdropBytes;
  uint32_t messageCount;
  const uint8_t* messageOffsets;  // messageCount u32, as stored (tested at use)
  uint32_t textSize;
  const uint8_t* text;
  uint32_t areaCount;
  const uint8_t* areas;  // areaCount EnemyAreas
  uint32_t walkerCount;  // of all areas
  uint32_t objectCount;
  const uint8_t* objects;  // objectCount MapObjectRecords
};

// The most walkers a map may place in all (one per cell of the grid).
inline constexpr uint32_t kMaxMapWalkers = kMapGridCells;

// The map object classes, by the first letter of the record's name (either case); -1 for any other letter.
enum class MapObjectClass : int32_t {
  kSignboard,    // B
  kMapDoor,      // D
  kMapEffect,    // E
  kLightPost,    // H
  kMapGObj,      // O
  kTreasureBox,  // T
};
int32_t MapObjectClassOf(const char* name);

// Null when the unscrambled image holds a whole map file, else what is wrong with it: a short section, a count
// that does not fit, an event block the event runner's check refuses (CheckEventBlock, event/events.h), a size
// past the grid blocks (width x height and the backdrop's at most 25,600 cells), a tile-set name that is no plain
// file name or fills its field, a header value out of its range (shadow style 0..6, world cell 0..759), more
// walkers than kMaxMapWalkers, or an object of no class. What the format leaves open is taken as it is: any
// weather (only 1 and 2 draw), message offsets (tested where a text is used, MapMessage), bytes after the last
// object (not read).
const char* ParseMapFile(const uint8_t* image, uint32_t length, MapFileView* view);

// The map's text i (NUL-terminated Shift-JIS), or null when the map has no such text: an index outside the
// table, or an offset at or past the end of the stored text. The talk and narration commands make null their
// fatal error "メッセージ異常 " + the command's name; a person passes over such a line and a sign says nothing.
const char* MapMessage(int32_t index);

// What LoadMap built besides the FieldMap record: the map's own image, its tables and the objects it placed.
struct MapContentsRecord {
  uint8_t* image;  // the unscrambled file (owned)
  uint32_t imageSize;
  const uint8_t* eventBlock;  // inside the image, for the event runner
  uint32_t eventBlockSize;
  uint32_t* messageOffsets;  // owned
  int32_t messageCount;
  char* messageText;  // owned; one NUL more than the stored text
  uint32_t messageTextSize;
  int32_t peopleCount;
  FieldObject** people;  // owned table
  int32_t areaCount;
  EnemyArea* areas;  // owned copy of the map's areas; their walkers are built from them
  int32_t walkerCount;
  int32_t objectCount;    // K
  FieldObject** objects;  // owned table of K + 1: the extra one holds the light effect
  int32_t treasureBoxCount;
  uint8_t lightPosts;        // 1 when the map has a light post
  int32_t lightEffect = -1;  // the light effect's index in objects, -1 for none
  int32_t musicLevel;        // the map's music volume level and the sound commands' level word
  int32_t soundLevel;
  char ambientSound[12];
};
extern MapContentsRecord MapContents;

// Reads the map entry from data archive archive + 1 into the map record, loads its ground (and backdrop) tile
// sets, and creates its people, walkers and objects under the parent. A map already loaded is unloaded first.
void LoadMap(const char* entryName, int32_t archive, FieldMapRecord* map, MapChipSet* ground, MapChipSet* backdrop,
             Window* parent);
// Destroys what LoadMap created, frees its tables and its image, and clears the map-loaded flag.
void UnloadMap(FieldMapRecord* map);

// ---- the display list ----

inline constexpr int kDisplayLayers = 16;
inline constexpr int kDisplayListCapacity = 999;
inline constexpr int32_t kDisplayListEnd = 1000;
// The left edge past which an object is not on the play area (back-buffer x, 8 pixels of margin included).
inline constexpr int32_t kDisplayCullRight = 624;
inline constexpr int32_t kDisplayCullBottom = 480;

struct DisplayListEntry {
  int32_t x, y;  // screen position (back-buffer x)
  FieldObject* object;
  int32_t next;  // kDisplayListEnd ends the layer
};
struct DisplayListTable {
  int32_t head[kDisplayLayers];  // kDisplayListEnd: empty
  int32_t count;
  DisplayListEntry entries[kDisplayListCapacity];
};
extern DisplayListTable DisplayList;

void ClearDisplayList();
// Adds a visible object to its layer, ordered by screen y, largest first (an equal y goes behind the entries
// already there); the entry's index, or kDisplayListEnd when it was not added (no frame, a frame past its slot,
// off the play area, or the list full). The camera is the current chip set's scroll.
int32_t AddToDisplayList(FieldObject* object);
