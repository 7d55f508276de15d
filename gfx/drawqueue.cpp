/*
 * Collects a frame's sprites in linked lists, one per layer, threaded through a single array, then
 * draws them in one pass. Queueing turns map coordinates into back-buffer ones with the scroll of
 * that moment and inserts by base y. A flush walks the layers upward, picks the blitter from each
 * entry's mode, lets the map's overlay tiles cover the sprites of layers 0 and 1, and empties the
 * queue. Entries hold pointers to sprite records, so the records must stay in place until the
 * flush.
 */
#include "gfx/drawqueue.h"

#include <cstddef>

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "platform/frametimes.h"

// Index 0 is a real entry, so a zeroed head would name it; empty layers need kDrawQueueNone from
// the start.
DrawQueueTable DrawQueue = [] {
  DrawQueueTable q{};
  for (int32_t& h : q.head) h = kDrawQueueNone;
  return q;
}();

OverlayTileCopyPair OverlayTileCopies{CopyTileTransparent, CopyTileTransparentClipped};

namespace {

// The right edge of queueing: a sprite whose left edge lies in the last 8 columns of the play area is not
// queued.
constexpr int kQueueRight = 624;
constexpr int kBattleOverlayRows = 384;

// Refuses a bad sprite number, a missing record table, a bad layer, a full queue or an off-screen
// sprite before taking an entry, so a refused sprite uses up no capacity. Sprite numbers start at
// 1: number 1 reads records[0].
int Enqueue(int mapX, int mapY, const SpriteRecord* records, int32_t count, int sprite, int layer, int mode) {
  if (sprite < 1 || sprite > count || !records || layer < 0 || layer >= kDrawLayers) return kDrawQueueNone;
  DrawQueueTable& q = DrawQueue;
  if (q.count >= kDrawQueueCapacity) return kDrawQueueNone;
  const SpriteRecord* r = &records[sprite - 1];
  const MapChipSet* set = CurrentMapChipSet;
  // Without a chip set the scroll counts as 0. With scrollX 100, a sprite at map x 300 stands at
  // 300 + 8 - 100 = 208.
  const int x = mapX + kPlayAreaLeft - (set ? set->scrollX : 0);
  const int y = mapY - (set ? set->scrollY : 0);
  const int left = x + r->xOffset, top = y + r->yOffset;
  if (left >= kQueueRight || left + r->width < 0 || top >= kBackBufferHeight || top + r->height < 0) {
    return kDrawQueueNone;
  }
  const int n = q.count++;
  DrawQueueEntry& e = q.entries[n];
  e.x = x;
  e.y = y;
  e.record = r;
  e.mode = mode;
  e.next = kDrawQueueNone;
  // Ascending y within the layer; an entry follows every earlier one of the same y.
  int32_t& head = q.head[layer];
  // Only a strictly smaller y goes in front of the head. On an equal y the search below passes the
  // older entry, so the later sprite draws over it: with 100 and 120 in the list, another 100
  // lands between them.
  if (head == kDrawQueueNone || y < q.entries[head].y) {
    e.next = head;
    head = n;
    return n;
  }
  int at = head;
  while (q.entries[at].next != kDrawQueueNone && q.entries[q.entries[at].next].y <= y) at = q.entries[at].next;
  e.next = q.entries[at].next;
  q.entries[at].next = n;
  return n;
}

// The level blitters receive the distance from the base of their range: mode 14 is translucency
// level 4, mode 33 red tint level 3. Gaps such as 19 and 29 match no range and answer false, as do
// the tints when kBattle is false.
template <bool kBattle>
bool DrawByMode(int x, int y, const SpriteRecord* record, int m) {
  if (m == kDrawOpaque) {
    DrawSpriteRecord(x, y, record);
  } else if (m >= 1 && m <= 9) {
    DrawSpriteRecordBlended(x, y, record, m);
  } else if (m >= kDrawTranslucent && m <= kDrawTranslucent + 8) {
    DrawSpriteRecordTranslucent(x, y, record, m - kDrawTranslucent);
  } else if (!kBattle) {
    return false;
  } else if (m >= kDrawWhiteTint && m <= kDrawWhiteTint + 8) {
    DrawSpriteRecordWhiteTint(x, y, record, m - kDrawWhiteTint);
  } else if (m >= kDrawRedTint && m <= kDrawRedTint + 8) {
    DrawSpriteRecordRedTint(x, y, record, m - kDrawRedTint);
  } else if (m >= kDrawGreenTint && m <= kDrawGreenTint + 8) {
    DrawSpriteRecordGreenTint(x, y, record, m - kDrawGreenTint);
  } else if (m >= kDrawBlueTint && m <= kDrawBlueTint + 8) {
    DrawSpriteRecordBlueTint(x, y, record, m - kDrawBlueTint);
  } else {
    return false;
  }
  return true;
}

template <bool kBattle>
void DrawEntry(const DrawQueueEntry& e) {
  DrawByMode<kBattle>(e.x, e.y, e.record, e.mode);
}

template <bool kBattle>
void Flush() {
  plat::ZoneTimer zone(plat::kZoneDraw);
  const DrawQueueTable& q = DrawQueue;
  // Without the frame lock there is no back buffer to draw into (a minimised frame): the queue only empties.
  if (!FrameLocked || !BackBufferPixels) {
    // Entries left behind would be drawn in a later frame at outdated positions and would use up
    // the capacity.
    ClearDrawQueue();
    return;
  }
  for (int layer = 0; layer < kDrawLayers; ++layer) {
    for (int n = q.head[layer]; n != kDrawQueueNone; n = q.entries[n].next) {
      const DrawQueueEntry& e = q.entries[n];
      DrawEntry<kBattle>(e);
      // Every entry of the two lowest layers, drawn or not, gets the tiles that stand in front of it.
      if (layer <= 1) {
        // The tiles are redrawn after each sprite, not once per layer, so that a sprite further
        // down the list can still cover tiles laid over an earlier one.
        if (kBattle) {
          RedrawBattleOverlay(e.x, e.y, e.record);
        } else {
          RedrawFieldOverlay(e.x, e.y, e.record);
        }
      }
    }
  }
  ClearDrawQueue();
}

inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

bool DrawRecordByMode(int x, int y, const SpriteRecord* record, int mode, bool battle) {
  if (!record) return false;
  return battle ? DrawByMode<true>(x, y, record, mode) : DrawByMode<false>(x, y, record, mode);
}

// The entries keep their old contents but can no longer be reached; Enqueue sets all fields of an
// entry before it links it.
void ClearDrawQueue() {
  for (int32_t& h : DrawQueue.head) h = kDrawQueueNone;
  DrawQueue.count = 0;
}

int QueueSprite(int mapX, int mapY, int slot, int sprite, int layer) {
  return QueueSpriteMode(mapX, mapY, slot, sprite, layer, kDrawOpaque);
}

// The slot indexes both arrays, so it is checked here; Enqueue checks the sprite number and the
// layer.
int QueueSpriteMode(int mapX, int mapY, int slot, int sprite, int layer, int mode) {
  if (slot < 0 || slot >= kSpriteSlots) return kDrawQueueNone;
  return Enqueue(mapX, mapY, SpriteSlot.records[slot], SpriteSlot.count[slot], sprite, layer, mode);
}

int QueueShadowSprite(int mapX, int mapY, int bank, int sprite, int translucent) {
  if (bank < 0 || bank >= kSpriteSlots) return kDrawQueueNone;
  return Enqueue(mapX, mapY, ShadowBank.records[bank], ShadowBank.count[bank], sprite, 0,
                 translucent ? kDrawTranslucent + 4 : kDrawShadow);
}

void FlushDrawQueue() { Flush<false>(); }
void FlushBattleDrawQueue() { Flush<true>(); }

namespace {

void RedrawOverlay(const MapChipSet* set, int x, int y, const SpriteRecord* record, int rowLimit) {
  if (!set || !record || !set->overlay || !set->tiles) return;
  // The sprite's rectangle within the play area.
  const int left = Max(x + record->xOffset, kPlayAreaLeft);
  const int top = Max(y + record->yOffset, 0);
  const int right = Min(x + record->xOffset + record->width, kPlayAreaRight - 1);
  const int bottom = Min(y + record->yOffset + record->height, kBackBufferHeight - 1);
  // c0 is the map column at the left edge of the play area and x0 its back-buffer x, which lies
  // left of the edge by the part of the tile scrolled out. Rows work the same way with r0 and y0.
  const int c0 = set->scrollX / kTileWidth, x0 = kPlayAreaLeft - set->scrollX % kTileWidth;
  const int r0 = set->scrollY / kTileHeight, y0 = -(set->scrollY % kTileHeight);
  for (int k = 0;; ++k) {
    const int ty = y0 + kTileHeight * k;
    if (ty >= rowLimit || ty > bottom) break;
    if (ty + kTileHeight <= top) continue;
    const int row = r0 + k;
    // How many whole tile rows the base point lies below the top of this row picks the overlay entry; a
    // point further down than the deepest entry keeps the deepest.
    int depth = y - ty < 0 ? 0 : (y - ty) / kTileHeight;
    if (depth > kOverlayDepths - 1) depth = kOverlayDepths - 1;
    for (int j = 0;; ++j) {
      const int tx = x0 + kTileWidth * j;
      if (tx >= kPlayAreaRight || tx > right) break;
      if (tx + kTileWidth <= left) continue;
      const int column = c0 + j;
      // Cells outside the map have no overlay.
      if (column < 0 || column >= set->width || row < 0 || row >= set->height) continue;
      const size_t cell = static_cast<size_t>(row) * set->width + column;
      // The entries of one cell lie together, ordered by depth: with 15 depths, depth 2 of cell 3
      // is entry 47.
      const uint16_t t = set->overlay[cell * kOverlayDepths + depth];
      if (t == kNoOverlayTile || t >= set->tileCount) continue;
      const uint16_t* tile = set->tiles + static_cast<size_t>(t) * kTilePixels;
      // Only a tile that crosses the border of the play area needs the clipped copy.
      if (tx < kPlayAreaLeft || ty < 0 || tx + kTileWidth > kPlayAreaRight ||
          ty + kTileHeight > kBackBufferHeight) {
        OverlayTileCopies.copyClipped(tx, ty, tile);
      } else {
        OverlayTileCopies.copy(tx, ty, tile);
      }
    }
  }
}

}  // namespace

void RedrawFieldOverlay(int x, int y, const SpriteRecord* record) {
  RedrawOverlay(CurrentMapChipSet, x, y, record, kBackBufferHeight);
}

void RedrawBattleOverlay(int x, int y, const SpriteRecord* record) {
  RedrawOverlay(CurrentMapChipSet, x, y, record, kBattleOverlayRows);
}
