#include "platform/system.h"
#include "platform/sdl/keys.h"
#include "gfx/draw.h"
