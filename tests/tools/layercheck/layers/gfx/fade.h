// Wrong-way, unknown and relative includes beside allowed ones.
#include "gfx/draw.h"
#include "draw.h"
#include "base/files.h"
#include "sound/movie.h"
#include "../base/files.h"
#include "./draw.h"
#include "../sound/mixer.h"
#include "zzz/thing.h"
#include "../../outside.h"
#include <sound/movie.h>
// #include "sound/movie.h"
/* #include "sound/movie.h"
#include "sound/movie.h" */
  #  include "battle/objects.h"
const char* kName = "#include \"sound/movie.h\"";
