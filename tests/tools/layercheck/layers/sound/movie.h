#include "gfx/fade.h"
#include "base/files.h"
#include "platform/audio.h"
