// The field loop's switches that other screens set.
#pragma once
#include <cstdint>

// 1 while a camp window is open: the field runs no events, camera or actor updates (the window tree goes on).
extern int32_t FieldPaused;
// How the field draws its map layers: 0 backdrop and ground; 2 both, with ground rows 2 to 12 left out (the
// camp menu panel covers them); 1 no map layers (full-screen panels).
extern int32_t MapDrawMode;
