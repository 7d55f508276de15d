#include "battle/objects.h"
#include "battle/scripts/run.h"
#include "sound/movie.h"
