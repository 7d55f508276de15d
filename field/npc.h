// The people of a field map: each NpcRecord of the map becomes a FieldNpc under the field root
// (MapContents.people, in the map's order).
#pragma once
#include <cstdint>

#include "field/object.h"

class FieldNpc : public FieldObject {
 public:
  explicit FieldNpc(Window* parent) : FieldObject(parent) {}

  int32_t state = 0;         // 0 idle, 1 walking, 2 waiting, 3 talking
  int32_t eventNumber = -1;  // the event that talking to the person starts, -1 none (set by a talk condition)
};
