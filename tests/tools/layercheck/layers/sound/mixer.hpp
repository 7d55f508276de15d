#include "battle/objects.h"
