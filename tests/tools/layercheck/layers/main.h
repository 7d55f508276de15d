#include "sound/movie.h"
#include "zzz/thing.h"
