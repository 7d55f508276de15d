// Field objects: everything that stands on a field map (the player, people, doors, treasure boxes, signs,
// light posts, animated map objects and map effects) is a FieldObject, a window under the field root.
//
// The field root's draw walk does nothing: each object queues its own sprite from its Update (by its own
// DrawTree), and the draw queue's layers decide the picture's order. The mouse reaches objects through the
// field root's walk over the display list (field/root.h).
#pragma once
#include <cstdint>

#include "ui/window.h"

// A tile x of 9999: the object is not placed on the map.
inline constexpr int32_t kNotPlaced = 9999;
// The saved part of every field object: tile x, tile y, pixel x, pixel y, frame and window state.
inline constexpr uint32_t kFieldObjectSaveBytes = 24;

class FieldObject : public Window {
 public:
  // Always created shown, with id -1 at window position (0, 0) under the field root.
  explicit FieldObject(Window* parent) : Window(parent, -1, 0, 0, WindowState::Shown) {}

  // A right click on an object is one on the field.
  void OnRightClick() override;
  // A right drag that ends anywhere counts as a right click on the field (the target is not looked at).
  void OnRightDragEnd(Window* target) override;
  // Moves the anchor by (dx, dy), which also becomes the window position.
  void SetPosition(int32_t dx, int32_t dy) override;

  // The six saved values through the scrambling writer and reader; false unless every byte was transferred.
  // A loaded window state that is none of the four is refused (false) and leaves the state as it was.
  // A kind whose own state follows from these values (a door's frame tells it was open) restores it here.
  bool SaveFieldObject(int32_t file) const;
  virtual bool LoadFieldObject(int32_t file);
  // The six saved values as they stand, and putting them back: a kind's loader that refuses its block after
  // the base part was read leaves the object as it was.
  struct SavedBase {
    int32_t tileX, tileY, pixelX, pixelY, frame;
    WindowState state;
  };
  SavedBase Base() const { return {tileX, tileY, pixelX, pixelY, frame, Window::state}; }
  void RestoreBase(const SavedBase& b);

  int32_t tileX = kNotPlaced;
  int32_t tileY = 0;
  int32_t pixelX = 0;  // the map pixel of the object's anchor: tile x * 48 + 24 (+ the record's offset)
  int32_t pixelY = 0;  // tile y * 32 + 16 (+ the record's offset)
  int32_t layer = 1;   // the display-list layer (0..15) in which it takes the mouse
  int32_t drawMode = 0;
  int32_t spriteSlot = -1;
  int32_t frame = 0;  // 1-based sprite of the slot; 0 or less shows nothing and takes no mouse
  int32_t graphicsIndex = -1;
  uint16_t recordNumber = 0;
  // What the map placed it as (a PlacedKind of field/placed.h), -1 for an object made otherwise: commands that
  // reach an object by its index check its kind here before they touch its fields.
  int32_t placedKind = -1;
};
