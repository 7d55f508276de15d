// The field loop's switches that other screens set.
#pragma once
#include <cstdint>

#include "gfx/mapchip.h"

// Runs the field map that the next field map name names, until it is left (it may name the next one).
void FieldMain();

// 1 while a camp window is open: the field runs no events, camera or actor updates (the window tree goes on).
extern int32_t FieldPaused;
// How the field draws its map layers: 0 backdrop and ground; 2 both, with ground rows 2 to 12 left out (the
// camp menu panel covers them); 1 no map layers (full-screen panels).
extern int32_t MapDrawMode;
// Frames still to draw without presenting them (a battle's end sets 4).
extern int32_t PresentSkipCount;
// The track the map plays (the event music command changes it); a battle's end restarts it.
extern int32_t MapMusicTrack;
// 1 to 11: the slot whose saved game the next field entry restores (0 none).
extern int32_t RestoreSlot;

// 0 a scripted scene (no player input), 1 the player in control, 2 leave the field loop now.
extern int32_t FieldControlMode;
// While set, the player's per-frame step runs.
extern int32_t PlayerActive;
// The field's two chip sets: the map's own (its scroll is the camera) and the backdrop behind it.
extern MapChipSet FieldGround;
extern MapChipSet FieldBackdrop;
// The backdrop scrolls by the camera's movement divided by the divisors: the fractions gather in the
// accumulators, and the backdrop's scroll is its base plus their whole part.
struct BackdropParallaxRecord {
  int32_t divisorX, divisorY;
  int32_t baseX, baseY;
  float accumulatorX, accumulatorY;
};
extern BackdropParallaxRecord BackdropParallax;
// The whole-screen fade of the field: kind 0 none, 1 towards black, 2 towards white; level 0..31.
struct FieldFadeRecord {
  int32_t kind, level;
};
extern FieldFadeRecord FieldFade;

// The field part of a saved game (people, walkers, objects, the terrain grid, the scene words and the ambient
// sound name), through the scrambling writer and reader; false unless every byte was transferred.
bool SaveFieldState(int32_t file);
bool LoadFieldState(int32_t file);
