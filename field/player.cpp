#include "field/player.h"

FieldPlayer* Player = nullptr;
