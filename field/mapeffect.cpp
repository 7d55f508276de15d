/*
 * Animates map objects and runs timed effects, with graphics and timelines shared by name through
 * two tables. Objects keep an index into a table, so the free functions must run only after the
 * objects using it are gone. A MapEffect starts the rows due at its frame counter; each part it
 * spawns is a one-pass MapGObj that reports back through Notify, and the effect stops when the
 * finished count reaches its row count.
 */
#include "field/mapeffect.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "field/loop.h"
#include "gfx/drawqueue.h"
#include "gfx/mapchip.h"
#include "sound/effects.h"

MapGObjBaseTable MapGObjBase{};
MapEffectBaseTable MapEffectBase{};

namespace {

constexpr int kHeaderPeriod = 1, kHeaderLayer = 2, kHeaderSolid = 3, kHeaderDrawMode = 4;
constexpr uint16_t kSoundRow = 1;

// A record's 10-byte name as a C string.
void RecordName(const MapObjectRecord& r, char (&out)[kMapRecordNameSize + 1]) {
  // A name may fill all 10 bytes without a NUL, so the output has one byte more.
  std::memcpy(out, r.name, kMapRecordNameSize);
  out[kMapRecordNameSize] = 0;
}

// Compares the 11 characters StoreName keeps, so a longer name still finds its own shortened
// entry. Upper and lower case differ.
bool SameName(const char (&stored)[12], const char* name) { return std::strncmp(stored, name, 11) == 0; }

void StoreName(char (&stored)[12], const char* name) {
  std::memset(stored, 0, sizeof stored);
  std::strncpy(stored, name, sizeof stored - 1);
}

// Null means there is no such cell, and callers then mark nothing. In a grid 40 wide, cell (3, 2)
// is byte 83.
uint8_t* Cell(uint8_t* terrain, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (!terrain || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  return terrain + static_cast<size_t>(y) * width + x;
}

}  // namespace

// ---- the tables ----

int32_t LoadGObjGraphics(const char* name) {
  MapGObjBaseTable& t = MapGObjBase;
  for (int32_t i = 0; i < t.count; ++i) {
    if (SameName(t.entries[i].name, name)) return i;
  }
  // This relies on FatalError not returning, since the next line would index past the table.
  if (t.count >= kMapGObjBaseSize) FatalError("Not Enough MapGObjBase");
  MapGObjEntry& e = t.entries[t.count];
  StoreName(e.name, name);
  ReadObjectSpriteFile(name, &e.sprites);
  // The count rises only after the file is read, so a lookup never finds a half-filled entry.
  return t.count++;
}

void ClearGObjBase() { MapGObjBase.count = 0; }

void FreeGObjBase() {
  // Must run before the count is cleared: with a count of 0 nothing would be freed.
  for (int32_t i = 0; i < MapGObjBase.count; ++i) FreeObjectSprites(&MapGObjBase.entries[i].sprites);
  ClearGObjBase();
}

int32_t LoadEffectDefinition(const char* name) {
  MapEffectBaseTable& t = MapEffectBase;
  for (int32_t i = 0; i < t.count; ++i) {
    if (SameName(t.entries[i].name, name)) return i;
  }
  if (t.count >= kMapEffectBaseSize) FatalError("Not Enough MapEffectBase");
  MapEffectEntry& e = t.entries[t.count];
  StoreName(e.name, name);
  // Only the timeline is loaded here. A part's graphics are looked up when it first spawns, and
  // then take an entry of MapGObjBase.
  ReadFxDefinitionFile(name, &e.rows);
  return t.count++;
}

void ClearEffectBase() { MapEffectBase.count = 0; }

void FreeEffectBase() {
  for (int32_t i = 0; i < MapEffectBase.count; ++i) FreeFxDefinitionRows(&MapEffectBase.entries[i].rows);
  ClearEffectBase();
}

// ---- animated objects ----

MapGObj::MapGObj(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), looping(1), terrain(terrain), width(width), height(height) {
  char name[kMapRecordNameSize + 1];
  RecordName(r, name);
  graphicsIndex = LoadGObjGraphics(name);
  const ObjectSprites& s = MapGObjBase.entries[graphicsIndex].sprites;
  recordNumber = r.recordNumber;
  tileX = r.tileX;
  tileY = r.tileY;
  pixelX = TileCentreX(r.tileX) + r.dx;
  pixelY = TileCentreY(r.tileY) + r.dy;
  spriteSlot = s.slot;
  // An empty sequence shows nothing (frame 0) and never advances.
  frame = s.sequenceLength > 0 ? static_cast<int32_t>(s.sequence[0]) : 0;
  layer = s.header[kHeaderLayer];
  drawMode = s.header[kHeaderDrawMode];
  if (s.header[kHeaderSolid] != 0) {
    // An object outside the grid is still created but blocks nothing. The old bit is saved because
    // the cell may already be blocked by the terrain and must stay so afterwards.
    if (uint8_t* cell = Cell(terrain, width, height, tileX, tileY)) {
      cellBit0 = *cell & 1;
      *cell |= 1;
      blocking = 1;
    }
  }
}

// The file's solid word is not consulted, so a part leaves the terrain alone whatever its graphics
// say. Tile and pixel position are filled in by MapEffect::Update.
MapGObj::MapGObj(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), looping(0), terrain(terrain), width(width), height(height) {
  graphicsIndex = LoadGObjGraphics(name);
  const ObjectSprites& s = MapGObjBase.entries[graphicsIndex].sprites;
  spriteSlot = s.slot;
  frame = s.sequenceLength > 0 ? static_cast<int32_t>(s.sequence[0]) : 0;
  layer = s.header[kHeaderLayer];
  drawMode = s.header[kHeaderDrawMode];
}

void MapGObj::Update() {
  const ObjectSprites& s = MapGObjBase.entries[graphicsIndex].sprites;
  // The length test also protects the read of sequence[step] at the end.
  if (tileX == kNotPlaced || s.sequenceLength == 0) return;
  // Drawing comes before the pause test and before the step, so a paused object stays visible and
  // the first frame is shown before the sequence moves on.
  DrawTree();
  if (FieldScene.paused) return;
  // A period of 0 counts as 1.
  const int32_t period = s.header[kHeaderPeriod] > 0 ? s.header[kHeaderPeriod] : 1;
  // With a period of 3 and a sequence of 4, the step changes on every third unpaused update and
  // one pass takes 12.
  if (++tick >= period) {
    tick = 0;
    if (++step >= static_cast<int32_t>(s.sequenceLength)) {
      if (!looping) {
        // The parent is told first, while this object still exists as the sender, and the return
        // keeps any member from being touched after Destroy.
        if (parent) parent->Notify(this, id, 0, 0);
        Destroy(1);
        return;
      }
      step = 0;
    }
  }
  frame = static_cast<int32_t>(s.sequence[step]);
}

void MapGObj::Draw() {
  if (tileX == kNotPlaced || frame < 1) return;
  QueueSpriteMode(pixelX, pixelY, spriteSlot, frame, layer, drawMode);
}

void MapGObj::OnLayout() {
  x = pixelX + (parent ? parent->x : 0);
  y = pixelY + (parent ? parent->y : 0);
  hovered = 0;
}

void MapGObj::Destroy(uint32_t flags) {
  // Only bit 0 is put back, so marks made meanwhile survive: a cell of 4 becomes 5, an enemy's
  // mark makes it 69, and it ends as 68. Clearing blocking keeps a second call from writing the
  // cell again.
  if (blocking) {
    if (uint8_t* cell = Cell(terrain, width, height, tileX, tileY))
      *cell = static_cast<uint8_t>((*cell & ~1) | cellBit0);
    blocking = 0;
  }
  FieldObject::Destroy(flags);
}

// ---- effects ----

MapEffect::MapEffect(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), terrain(terrain), width(width), height(height) {
  // The effect is placed but idle; nothing plays until PlayMapEffect sets running.
  char name[kMapRecordNameSize + 1];
  RecordName(r, name);
  graphicsIndex = LoadEffectDefinition(name);
  recordNumber = r.recordNumber;
  tileX = r.tileX;
  tileY = r.tileY;
  pixelX = TileCentreX(r.tileX) + r.dx;
  pixelY = TileCentreY(r.tileY) + r.dy;
  frame = kMapEffectFrame;
}

MapEffect::MapEffect(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), terrain(terrain), width(width), height(height) {
  graphicsIndex = LoadEffectDefinition(name);
  tileX = kNotPlaced;
  pixelX = kUnplacedPixelX;
  pixelY = kUnplacedPixelY;
  frame = kMapEffectFrame;
}

// Parts are only counted, not told apart, so it does not matter which ends first.
void MapEffect::Notify(Window*, int32_t, int32_t, int32_t) { ++finishedParts; }

void MapEffect::Update() {
  if (!running) return;
  const FxDefinitionRows& rows = MapEffectBase.entries[graphicsIndex].rows;
  // Tested before any row starts, so a definition without rows stops at its first update.
  if (finishedParts >= static_cast<int32_t>(rows.count)) {
    running = 0;
    return;
  }
  for (uint32_t i = 0; i < rows.count; ++i) {
    const FxRow& row = rows.rows[i];
    // All rows are compared on each frame, so they need not be sorted and several may start
    // together.
    if (row.startFrame != frameCounter) continue;
    if (row.type == kSoundRow) {
      PlaySoundEffect(row.name);
      // A sound leaves no object behind to report its end, so it counts as finished at once.
      ++finishedParts;
      continue;
    }
    // The pointer is not kept: the part has this effect as its parent and destroys itself after
    // its pass.
    MapGObj* part = new MapGObj(row.name, terrain, width, height, this);
    // The tile is copied because a part still marked kNotPlaced would neither draw nor advance.
    // Row offsets add to the effect's own position, so an effect at 200 with a dx of -8 puts the
    // part at 192.
    part->tileX = tileX;
    part->tileY = tileY;
    part->pixelX = pixelX + row.dx;
    part->pixelY = pixelY + row.dy;
  }
  ++frameCounter;
}

void PlayMapEffect(MapEffect* effect) {
  if (!effect) return;
  // All three are set together: a finished count left from the last run would stop the effect at
  // its next update.
  effect->running = 1;
  effect->frameCounter = 0;
  effect->finishedParts = 0;
}

// ---- the map's factory ----

#include "field/placed.h"

FieldObject* NewMapGObj(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                        Window* parent) {
  return new MapGObj(r, terrain, width, height, parent);
}
FieldObject* NewMapEffect(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent) {
  return new MapEffect(r, terrain, width, height, parent);
}
// Unlike the two above, this returns an object without a place: its tile and pixel position must
// be set and PlayMapEffect called before its parts can show.
FieldObject* NewNamedMapEffect(const char* name, uint8_t* terrain, int32_t width, int32_t height, Window* parent) {
  return new MapEffect(name, terrain, width, height, parent);
}
