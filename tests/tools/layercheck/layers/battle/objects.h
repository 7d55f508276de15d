#include "sound/movie.h"
#include "battle/scripts/run.h"
