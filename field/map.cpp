/*
 * Loads a field map from its scrambled archive entry, releases it again, and sorts the objects on
 * screen into layered lists. ParseMapFile only records where each section lies and builds nothing,
 * so LoadMap starts creating people, walkers and objects once the entire file has been accepted.
 * What is built hangs off the shared MapContents record, whose counts are also the sizes UnloadMap
 * frees with, so a count and its table must change together. The display list stands apart:
 * ClearDisplayList has to run before the first AddToDisplayList of a frame.
 */
#include "field/map.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/archive.h"
#include "base/bytereader.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "event/events.h"
#include "field/enemy.h"
#include "field/placed.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "platform/frametimes.h"
#include "platform/system.h"

MapContentsRecord MapContents{};
// Zeroed heads are not empty lists: 0 is a valid entry index and the end mark is 1000, so
// ClearDisplayList must run before anything is added.
DisplayListTable DisplayList{};

namespace {

constexpr const char* kInvalidObjectId = "Invalid Object ID";
constexpr int32_t kMaxShadowStyle = 6;
constexpr int32_t kWorldCells = 760;
constexpr int32_t kLevelFull = 31;

// A tile-set name as a map stores it: a NUL inside its 16 bytes, and a plain file name of the maps folder.
bool PlainTileSetName(const char (&name)[16]) {
  // The NUL test comes first because ValidMapChipName takes a C string, and a name filling all 16
  // bytes would be read past its field.
  return std::memchr(name, 0, sizeof name) != nullptr && ValidMapChipName(name);
}

bool FitsGrid(int32_t w, int32_t h) {
  // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass. A
  // zero size passes here; ParseMapFile separately demands at least 1 for the ground, while a
  // backdrop may be empty.
  return w >= 0 && h >= 0 && static_cast<int64_t>(w) * h <= static_cast<int64_t>(kMapGridCells);
}

// An empty table is a null pointer, so code using one must either loop by its count or test the
// pointer.
template <typename T>
T* AllocTable(uint32_t n) {
  if (n == 0) return nullptr;
  return static_cast<T*>(MemAlloc(n * static_cast<uint32_t>(sizeof(T))));
}
// The block size is recomputed from n, which must therefore be the same count that AllocTable was
// given. A null table is skipped, so freeing twice does nothing.
template <typename T>
void FreeTable(T*& table, uint32_t n) {
  if (table) MemFree(table, n * static_cast<uint32_t>(sizeof(T)));
  table = nullptr;
}

void LoadTileSet(const char* name, MapChipSet* set) {
  std::string path = std::string("maps\\") + name;
  LoadMapChipSet(path.c_str(), set);
}

}  // namespace

// Only the first letter counts, and an empty name falls to -1. ParseMapFile refuses -1, which is
// why LoadMap can cast the result to the enum without testing it.
int32_t MapObjectClassOf(const char* name) {
  switch (name[0]) {
    case 'B':
    case 'b':
      return static_cast<int32_t>(MapObjectClass::kSignboard);
    case 'D':
    case 'd':
      return static_cast<int32_t>(MapObjectClass::kMapDoor);
    case 'E':
    case 'e':
      return static_cast<int32_t>(MapObjectClass::kMapEffect);
    case 'H':
    case 'h':
      return static_cast<int32_t>(MapObjectClass::kLightPost);
    case 'O':
    case 'o':
      return static_cast<int32_t>(MapObjectClass::kMapGObj);
    case 'T':
    case 't':
      return static_cast<int32_t>(MapObjectClass::kTreasureBox);
    default:
      return -1;
  }
}

// The view's pointers lead into the image, so the image must outlive the view. After a failure the
// view is only partly filled and must not be used.
const char* ParseMapFile(const uint8_t* image, uint32_t length, MapFileView* view) {
  *view = MapFileView{};
  ByteReader r(image, length);
  r.Bytes(&view->header, kMapHeaderSize);
  if (!r.ok()) return "header";
  const FieldMapHeader& h = view->header;
  if (!PlainTileSetName(h.groundTileSet)) return "ground tile-set name";
  // The backdrop's name and size are looked at only with the flag set; without it those fields may
  // hold anything.
  if (h.backdropFlag != 0 && !PlainTileSetName(h.backdropTileSet)) return "backdrop tile-set name";
  if (h.width < 1 || h.height < 1 || !FitsGrid(h.width, h.height)) return "map size";
  if (h.backdropFlag != 0 && !FitsGrid(h.backdropWidth, h.backdropHeight)) return "backdrop size";
  // The weather is kept as read: the field draws rain for 1 and snow for 2, no weather for any other value.
  if (h.shadowStyle < 0 || h.shadowStyle > kMaxShadowStyle) return "shadow style";
  if (h.worldCell < 0 || h.worldCell >= kWorldCells) return "world cell";

  view->peopleCount = r.U32();
  // Dividing the bytes left avoids overflow: 89478486 records of 48 bytes would wrap to 32 in
  // 32-bit arithmetic and seem to fit. With 100 bytes left, 100 / 48 allows 2 people and refuses
  // 3. The later tables are tested the same way.
  if (!r.ok() || view->peopleCount > r.remaining() / sizeof(NpcRecord)) return "people";
  view->people = r.Take(view->peopleCount * sizeof(NpcRecord));

  const size_t eventStart = r.position();
  // The file stores no length for the event block, so the check both validates it and reports its
  // size, which is what moves the reader to the terrain.
  if (CheckEventBlock(image + eventStart, static_cast<uint32_t>(r.remaining()), &view->eventBytes)) {
    return "event block";
  }
  view->events = image + eventStart;
  r.Skip(view->eventBytes);

  view->terrain = r.Take(static_cast<size_t>(h.width) * h.height);
  if (!view->terrain) return "terrain";
  if (h.backdropFlag != 0) {
    view->backdropBytes = static_cast<uint32_t>(h.backdropWidth) * static_cast<uint32_t>(h.backdropHeight);
    view->backdrop = r.Take(view->backdropBytes);
    // A backdrop of zero cells is accepted, so the reader's state decides here and not the
    // pointer.
    if (!r.ok()) return "backdrop grid";
  }

  view->messageCount = r.U32();
  if (!r.ok() || view->messageCount > r.remaining() / 4) return "message table";
  // With no messages the file has no text size either; reading one here would take the enemy area
  // count for it.
  if (view->messageCount > 0) {
    view->messageOffsets = r.Take(view->messageCount * 4);
    view->textSize = r.U32();
    view->text = r.Take(view->textSize);
    // The offsets are kept as read: each use tests its own (MapMessage), so an unused bad entry is harmless.
    if (!r.ok()) return "message table";
  }

  view->areaCount = r.U32();
  if (!r.ok() || view->areaCount > r.remaining() / sizeof(EnemyArea)) return "enemy areas";
  view->areas = r.Take(view->areaCount * sizeof(EnemyArea));
  // Summed in 64 bits: two areas of 0x80000000 walkers would add up to 0 in 32 bits and slip under
  // the limit.
  uint64_t walkers = 0;
  for (uint32_t i = 0; i < view->areaCount; ++i) {
    // The areas follow text of arbitrary length and may start at an odd address, so the field is
    // read from its bytes and not through an EnemyArea pointer.
    walkers += LoadU32LE(view->areas + i * sizeof(EnemyArea) + offsetof(EnemyArea, walkers));
  }
  if (walkers > kMaxMapWalkers) return "walkers";
  view->walkerCount = static_cast<uint32_t>(walkers);

  view->objectCount = r.U32();
  if (!r.ok() || view->objectCount > r.remaining() / sizeof(MapObjectRecord)) return "map objects";
  view->objects = r.Take(view->objectCount * sizeof(MapObjectRecord));
  for (uint32_t i = 0; i < view->objectCount; ++i) {
    if (MapObjectClassOf(reinterpret_cast<const char*>(view->objects + i * sizeof(MapObjectRecord))) < 0) {
      // LoadMap recognises this case by comparing the pointer, not the text, so this very constant
      // must be returned.
      return kInvalidObjectId;
    }
  }
  // Nothing after the last object is read.
  return nullptr;
}

const char* MapMessage(int32_t index) {
  if (index < 0 || index >= MapContents.messageCount || !MapContents.messageText) return nullptr;
  // The table holds one NUL more than the stored text: an offset below the stored size ends inside it.
  const uint32_t offset = MapContents.messageOffsets[index];
  // With 10 bytes of stored text the table size is 11: offsets 0 to 9 pass and 10 is refused. With
  // no stored text every offset is refused.
  if (offset >= MapContents.messageTextSize - 1) return nullptr;
  return MapContents.messageText + offset;
}

void LoadMap(const char* entryName, int32_t archive, FieldMapRecord* map, MapChipSet* ground, MapChipSet* backdrop,
             Window* parent) {
  plat::NoteLoad();
  // Must come before any field of MapContents is set, because the old map's tables are freed by
  // the counts still held there.
  UnloadMap(map);
  MapContentsRecord& c = MapContents;
  c.treasureBoxCount = 0;
  c.lightPosts = 0;
  c.lightEffect = -1;

  // The map keeps its own image: the loads that follow (character files, object graphics) reuse the work block.
  ArchiveFile file;
  LoadArchiveEntry(&file, entryName, archive + 1);
  // The size is a global describing the latest load, so it is taken before another entry is read.
  const uint32_t size = LoadedEntrySize;
  uint8_t* image = AllocTable<uint8_t>(size);
  if (image) UnscrambleCopy(image, FileBuffer, size);
  MapFileView v;
  // The image is not yet in MapContents at this point, so UnloadMap would not find it and the
  // failure path frees it itself.
  if (const char* why = ParseMapFile(image, size, &v)) {
    if (image) MemFree(image, size);
    if (why == kInvalidObjectId) FatalError(kInvalidObjectId);
    FatalBrokenFile(entryName, why);
  }
  // From here the image belongs to MapContents, and the view's pointers stay good until UnloadMap.
  c.image = image;
  c.imageSize = size;
  map->header = v.header;
  const int32_t w = v.header.width, h = v.header.height;

  LoadTileSet(v.header.groundTileSet, ground);
  if (v.header.backdropFlag != 0) LoadTileSet(v.header.backdropTileSet, backdrop);
  // The bounds leave out the outermost ring of tiles: in a map 40 wide they run from the left edge
  // of column 1 to that of column 39, so columns 0 and 39 lie outside.
  map->cameraLeft = TileLeft(1);
  map->cameraTop = TileTop(1);
  map->cameraRight = TileLeft(w - 1);
  map->cameraBottom = TileTop(h - 1);

  // The two grid blocks are allocated once and reused by later maps; UnloadMap drops only the
  // pointers to them. Clearing them keeps a larger earlier map's cells from showing through.
  for (MemBlock& block : MapGridBlock) {
    if (!block.pointer) AllocMemBlock(&block, kMapGridBlockSize);
    std::memset(block.pointer, 0, kMapGridBlockSize);
  }
  map->terrain = MapGridBlock[0].pointer;
  map->backdropGrid = MapGridBlock[1].pointer;

  // The people get the terrain grid before it is filled, as they always have.
  c.peopleCount = static_cast<int32_t>(v.peopleCount);
  c.people = AllocTable<FieldObject*>(v.peopleCount);
  for (uint32_t i = 0; i < v.peopleCount; ++i) {
    // The record is copied out because its place in the image may be unaligned. The Placement
    // points at this local, which lasts for one turn of the loop.
    NpcRecord record;
    std::memcpy(&record, v.people + i * sizeof record, sizeof record);
    Placement p{.kind = PlacedKind::kPerson,
                .person = &record,
                .terrain = map->terrain,
                .width = w,
                .height = h,
                .parent = parent};
    c.people[i] = CreatePlacedObject(p);
  }

  c.eventBlock = v.events;
  c.eventBlockSize = v.eventBytes;
  LoadEventBlock(v.events, v.eventBytes, entryName);

  // Only the low six bits are taken, so 197 in the file becomes 5 and bits 6 and 7 start clear for
  // the marks of enemies and people. Whole bytes are replaced, so this must precede the objects: a
  // solid one sets bit 0 of its cell, which would be lost.
  for (int32_t i = 0; i < w * h; ++i) map->terrain[i] = v.terrain[i] & 63;
  if (v.backdrop && v.backdropBytes > 0) std::memcpy(map->backdropGrid, v.backdrop, v.backdropBytes);

  c.messageCount = static_cast<int32_t>(v.messageCount);
  c.messageOffsets = AllocTable<uint32_t>(v.messageCount);
  for (uint32_t i = 0; i < v.messageCount; ++i) c.messageOffsets[i] = LoadU32LE(v.messageOffsets + 4 * i);
  if (v.messageCount > 0) {
    // One NUL after the text: the last text ends inside the table even when the file gave it none.
    c.messageTextSize = v.textSize + 1;
    c.messageText = AllocTable<char>(c.messageTextSize);
    std::memcpy(c.messageText, v.text, v.textSize);
    c.messageText[v.textSize] = 0;
  }

  c.areaCount = static_cast<int32_t>(v.areaCount);
  c.areas = AllocTable<EnemyArea>(v.areaCount);
  if (c.areas) std::memcpy(c.areas, v.areas, v.areaCount * sizeof(EnemyArea));
  c.walkerCount = static_cast<int32_t>(v.walkerCount);
  AllocFieldEnemies(c.walkerCount);
  int32_t first = 0;
  // Each call's result moves the start index of the next area: results of 3 and 2 make the areas
  // start at 0 and 3 and leave first at 5.
  for (int32_t i = 0; i < c.areaCount; ++i) first += BuildAreaWalkers(c.areas[i], map->terrain, w, h, first);

  c.objectCount = static_cast<int32_t>(v.objectCount);
  // Without objects there is no table at all, not even the extra slot.
  c.objects = AllocTable<FieldObject*>(v.objectCount > 0 ? v.objectCount + 1 : 0);
  for (uint32_t i = 0; i < v.objectCount; ++i) {
    MapObjectRecord record;
    std::memcpy(&record, v.objects + i * sizeof record, sizeof record);
    const MapObjectClass kind = static_cast<MapObjectClass>(MapObjectClassOf(record.name));
    Placement p{.kind = PlacedKindOf(kind),
                .object = &record,
                .terrain = map->terrain,
                .width = w,
                .height = h,
                .parent = parent};
    c.objects[i] = CreatePlacedObject(p);
    if (kind == MapObjectClass::kTreasureBox) ++c.treasureBoxCount;
    if (kind == MapObjectClass::kLightPost) c.lightPosts = 1;
  }
  // UnloadMap visits the extra slot too, so it must be null when no light effect fills it.
  if (c.objects) c.objects[v.objectCount] = nullptr;

  map->mapLoaded = 1;
  c.musicLevel = kLevelFull;
  c.soundLevel = kLevelFull;
  std::memset(c.ambientSound, 0, sizeof c.ambientSound);
  // One effect serves all the light posts. A post is itself an object, so the table exists here.
  // The effect sits at index K and is not counted in objectCount.
  if (c.lightPosts) {
    Placement p{.kind = PlacedKind::kNamedEffect,
                .effectName = "ELIGHT1",
                .terrain = map->terrain,
                .width = w,
                .height = h,
                .parent = parent};
    c.objects[v.objectCount] = CreatePlacedObject(p);
    c.lightEffect = static_cast<int32_t>(v.objectCount);
  }
  plat::Trace("map-load %s people %d areas %d walkers %d objects %d", entryName, c.peopleCount, c.areaCount,
              c.walkerCount, c.objectCount);
}

// Also works with no map loaded, when the tables are null and the counts zero. Objects go before
// their tables, and a solid MapGObj still writes to the terrain grid as it is destroyed.
void UnloadMap(FieldMapRecord* map) {
  MapContentsRecord& c = MapContents;
  if (c.objects) {
    // The bound is inclusive to reach the light effect's slot behind the counted objects.
    for (int32_t i = 0; i <= c.objectCount; ++i) {
      if (c.objects[i]) c.objects[i]->Destroy(1);
    }
  }
  FreeTable(c.objects, c.objectCount > 0 ? static_cast<uint32_t>(c.objectCount) + 1 : 0);
  for (int32_t i = 0; i < c.peopleCount; ++i) {
    if (c.people[i]) c.people[i]->Destroy(1);
  }
  FreeTable(c.people, static_cast<uint32_t>(c.peopleCount));
  FreeTable(c.areas, static_cast<uint32_t>(c.areaCount));
  FreeFieldEnemies();
  FreeTable(c.messageOffsets, static_cast<uint32_t>(c.messageCount));
  FreeTable(c.messageText, c.messageTextSize);
  FreeTable(c.image, c.imageSize);
  // Resets the counts only after the last free has used them, and puts lightEffect back to -1.
  c = MapContentsRecord{};
  map->terrain = nullptr;
  map->backdropGrid = nullptr;
  map->mapLoaded = 0;
}

// Old entries stay in the array, but no head leads to them any more and new ones overwrite them
// from index 0.
void ClearDisplayList() {
  for (int32_t& head : DisplayList.head) head = kDisplayListEnd;
  DisplayList.count = 0;
}

int32_t AddToDisplayList(FieldObject* object) {
  if (!object || object->frame < 1) return kDisplayListEnd;
  const int32_t slot = object->spriteSlot;
  // The slot's range is tested before it indexes the tables, and the frame's upper limit before
  // frame - 1 picks a record below.
  if (slot < 0 || slot >= kSpriteSlots || !SpriteSlot.records[slot] || object->frame > SpriteSlot.count[slot]) {
    return kDisplayListEnd;
  }
  if (DisplayList.count >= kDisplayListCapacity) return kDisplayListEnd;
  if (object->layer < 0 || object->layer >= kDisplayLayers) return kDisplayListEnd;
  const SpriteRecord& sprite = SpriteSlot.records[slot][object->frame - 1];
  const MapChipSet* camera = CurrentMapChipSet;
  // Adding 8 turns the play-area position into back-buffer x: pixel 100 with a scroll of 40 gives
  // 68. Without a current chip set the scroll counts as 0.
  const int32_t x = object->pixelX - (camera ? camera->scrollX : 0) + 8;
  const int32_t y = object->pixelY - (camera ? camera->scrollY : 0);
  const int32_t left = x + sprite.xOffset, top = y + sprite.yOffset;
  // The whole sprite box is tested, not the object's point, so a partly visible sprite stays. A
  // box at -32 with width 32 ends at 0 and is kept; with width 31 it is dropped.
  if (left >= kDisplayCullRight || left + sprite.width < 0) return kDisplayListEnd;
  if (top >= kDisplayCullBottom || top + sprite.height < 0) return kDisplayListEnd;
  const int32_t index = DisplayList.count++;
  DisplayListEntry& e = DisplayList.entries[index];
  e = {x, y, object, kDisplayListEnd};
  // Following the address of the index to be changed makes inserting at the head and in the middle
  // the same step. Adding y 50, 80, 50 as entries 0, 1, 2 gives the order 1, 0, 2.
  int32_t* link = &DisplayList.head[object->layer];
  while (*link != kDisplayListEnd && y <= DisplayList.entries[*link].y) link = &DisplayList.entries[*link].next;
  e.next = *link;
  *link = index;
  return index;
}
