// The draw queue: sprites that stand on the map are queued during a frame's update and drawn in one flush
// after the ground, in 16 layers each ordered by the sprites' base y, with the map's overlay tiles redrawn
// over the sprites of the two lowest layers.
//
// The queue keeps its 999 entries in one array with a list per layer. The overlay redraw clamps the depth to the
// 15 entries a cell has, and skips cells outside the chip set's grid and tile numbers the set does not have, so
// chip-set data can never make it read out of bounds. Its tile copies go through OverlayTileCopies (the chip sets'
// transparent copies), where tests put recorders.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

inline constexpr int kDrawLayers = 16;
inline constexpr int kDrawQueueCapacity = 999;
// The end of a layer's list, and what a queue operation returns when it queued nothing.
inline constexpr int kDrawQueueNone = 1000;

// DrawMode: 0 opaque; 1..9 blend mode (1 the shadow); 10..18 translucency level mode - 10; 20..28, 30..38,
// 40..48, 50..58 tint toward white, red, green, blue at level mode - 20, - 30, - 40, - 50 (only the battle's
// flush draws the tints); anything else draws nothing.
inline constexpr int kDrawOpaque = 0, kDrawShadow = 1, kDrawTranslucent = 10, kDrawWhiteTint = 20,
                     kDrawRedTint = 30, kDrawGreenTint = 40, kDrawBlueTint = 50;

struct DrawQueueEntry {
  int32_t x, y;  // back-buffer position of the sprite's base point, the map scroll already taken off
  const SpriteRecord* record;
  int32_t next;  // the next entry of the same layer, kDrawQueueNone at the end
  int32_t mode;
};

struct DrawQueueTable {
  int32_t head[kDrawLayers];  // kDrawQueueNone: the layer is empty
  int32_t count;
  DrawQueueEntry entries[kDrawQueueCapacity];
};
extern DrawQueueTable DrawQueue;

// Draws a record by its DrawMode as the field's flush does (battle: also the tints); false when the mode draws
// nothing.
bool DrawRecordByMode(int x, int y, const SpriteRecord* record, int mode, bool battle);

void ClearDrawQueue();
// Map coordinates of the sprite's base point (those of CurrentMapChipSet), sprite number 1-based, layer
// 0..15. Returns the entry's index, or kDrawQueueNone when the queue is full, the sprite does not exist or it
// lies wholly off the play area.
int QueueSprite(int mapX, int mapY, int slot, int sprite, int layer);
int QueueSpriteMode(int mapX, int mapY, int slot, int sprite, int layer, int mode);
// A record of a shadow bank, always in layer 0: translucent 0 darkens (the shadow mode), 1 draws it at
// translucency level 4.
int QueueShadowSprite(int mapX, int mapY, int bank, int sprite, int translucent);
// Draws the queue (the field: modes 0..18; the battle: also the tints) and empties it.
void FlushDrawQueue();
void FlushBattleDrawQueue();

// Redraws the current chip set's overlay tiles over the sprite's rectangle (the battle's rows stop above
// y 384).
void RedrawFieldOverlay(int x, int y, const SpriteRecord* record);
void RedrawBattleOverlay(int x, int y, const SpriteRecord* record);

// The tile copies the overlay redraws draw with: the transparent copies of the chip sets, unclipped and
// clipped (tests put recorders here).
using TileCopyRoutine = void (*)(int x, int y, const uint16_t* tile);
struct OverlayTileCopyPair {
  TileCopyRoutine copy, copyClipped;
};
extern OverlayTileCopyPair OverlayTileCopies;
