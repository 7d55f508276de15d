// The current field map's record (the map loader fills it).
#include "gfx/fieldmap.h"

FieldMapRecord FieldMap{};
