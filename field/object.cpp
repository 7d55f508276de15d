/*
 * Implements what map objects share: right mouse input goes to the parent, and a position change
 * shifts the pixel anchor. Six words go out and come back in one fixed order; a loader that
 * refuses its block afterwards undoes the base part with RestoreBase.
 */
#include "field/object.h"

#include "base/files.h"

void FieldObject::OnRightClick() {
  if (parent) parent->OnRightClick();
}

void FieldObject::OnRightDragEnd(Window*) {
  if (parent) parent->OnRightClick();
}

void FieldObject::SetPosition(int32_t dx, int32_t dy) {
  pixelX += dx;
  pixelY += dy;
  x = dx;
  y = dy;
}

bool FieldObject::SaveFieldObject(int32_t file) const {
  const int32_t words[6] = {tileX, tileY, pixelX, pixelY, frame, static_cast<int32_t>(state)};
  return WriteScrambled(words, sizeof words, 1, file);
}

void FieldObject::RestoreBase(const SavedBase& b) {
  tileX = b.tileX;
  tileY = b.tileY;
  pixelX = b.pixelX;
  pixelY = b.pixelY;
  frame = b.frame;
  Window::state = b.state;
}

bool FieldObject::LoadFieldObject(int32_t file) {
  int32_t words[6];
  if (!ReadScrambled(words, sizeof words, 1, file)) return false;
  // The check comes before the first assignment, so a refused block changes none of the six
  // values.
  if (words[5] < static_cast<int32_t>(WindowState::Shown) ||
      words[5] > static_cast<int32_t>(WindowState::Closing)) {
    return false;
  }
  tileX = words[0];
  tileY = words[1];
  pixelX = words[2];
  pixelY = words[3];
  frame = words[4];
  state = static_cast<WindowState>(words[5]);
  return true;
}
