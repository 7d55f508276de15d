// The world map window and map completion.
#pragma once

// Halve the brightness of a box of the back buffer (5-5-5 and 5-6-5 pixels).
void DarkenRect555(int x, int y, int width, int height);
void DarkenRect565(int x, int y, int width, int height);
// A new game's place sets: nothing known, only the starting cell visited.
void ResetPlaceSets();
