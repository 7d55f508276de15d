#include "field/zone.h"

MapStateRecord MapState;
