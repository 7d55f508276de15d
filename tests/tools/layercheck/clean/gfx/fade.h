#include "base/files.h"
#include "gfx/draw.h"
#include "fade.h"
#include <cstdio>
