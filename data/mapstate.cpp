/*
 * Defines the single map state, starting from its header's defaults.
 */
#include "data/mapstate.h"

MapStateRecord MapState;
