// The current field map's record (the map loader fills it).
#include "field/map.h"

FieldMapRecord FieldMap{};
