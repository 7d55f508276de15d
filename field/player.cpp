#include "field/player.h"

FieldPlayer* Player = nullptr;
FieldObject* FieldPlayerObject = nullptr;
