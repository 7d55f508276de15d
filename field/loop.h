// The field loop: entering a field map, running it frame by frame, leaving it; its switches that other screens
// set (the field part of a saved game: field/fieldsave.h).
//
// One frame, in this order: the input poll, the input lock's countdown, the play time, the events (unless
// paused), the way out when the control mode is 2, the camera (unless paused), the window tree's mouse pass,
// the way out for a saved game the camp menu chose once its load window is hidden, the window tree's update
// pass, the actors' steps (unless paused: the player while active, the way out when the control mode is 2,
// the people, the walkers' decisions, the walkers' moves), a save the camp menu asked for, the wait while the
// window is minimised, the picture (DrawField), the frame wait, the keyboard tick.
//
// FieldMain is EnterField, the frames, and LeaveField. The frame's steps run through a table of calls (FieldFrame,
// the game's own by default; tests put recorders there). FieldWaitFrame sleeps (it never spins) until FramePeriod
// has passed since the end of the previous wait, so a long frame is not followed by a short one. The scene words
// the field part of a saved game carries are the loop's globals; LoadFieldState takes them only when every one is
// in range (a divisor of 0, a music track past 255, an object off the map, a camera bound outside it refuse the
// restore with the broken-save notice) and keeps an ambient sound name only when it is a plain name ending inside
// its 10 bytes (it becomes a file name). Every map entry starts from control mode 0, unpaused, with no music
// track; the fade is the field's own. The camp menu, save and load panels write the scene's draw mode and pause
// here.
#pragma once
#include <cstdint>

#include "gfx/mapchip.h"

// Runs the field map that the next field map name names, until it is left (it may name the next one).
void FieldMain();
// Builds the map FieldMain runs (its first half) and tears it down (its last); false when the entry gave up
// before the map was loaded (a saved game that could not be read: the game goes back to the title).
bool EnterField();
void LeaveField();
// Renders and presents one frame: the map layers by the scene's draw mode, the draw queue, the weather, the
// windows, the camp status texts, the info line and the cursor (with the frame locked), then the fade, then the
// present unless the scene's present skip count holds it back.
void DrawField();
// Paces the frame: sleeps until FramePeriod milliseconds have passed since the end of the previous wait
// (WaitForVblank = 1 when it had to wait, else 0), and answers the clock at its end, from which the next
// frame is measured (LastFrameTime, base/frame.h).
uint32_t FieldWaitFrame();

// Milliseconds per field frame: 33 (the staff roll sets 50 and back).
inline constexpr uint32_t kFieldFramePeriod = 33;
extern uint32_t FramePeriod;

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
// The whole-screen fade of the field: kind 0 none, 1 towards black, 2 towards white; level 0..31 (more acts
// as 31).
struct FieldFadeRecord {
  int32_t kind, level;
};
// The field's scene words that live outside the map record, and what other screens ask of the next frames.
// Every map entry starts from control mode 0, not active, not paused; the fade is the field's own.
struct FieldSceneRecord {
  // The control mode: 0 a scripted scene (no player input), 1 the player in control, 2 leave the field loop now.
  int32_t controlMode;
  // While set, the player's per-frame step runs.
  int32_t playerActive;
  // 1 while a camp window is open: the field runs no events, camera or actor updates (the window
  // tree goes on).
  int32_t paused;
  // The whole-screen fade.
  FieldFadeRecord fade;
  // How the field draws its map layers: 0 backdrop and ground; 2 both, with ground rows 2 to 12
  // left out (the camp menu panel covers them); 1 no map layers (full-screen panels).
  int32_t mapDrawMode;
  // 1 to 11: the slot whose saved game the next field entry restores (0 none).
  int32_t restoreSlot;
  // 1 to 10: the camp menu asks for a save into this slot at the end of the frame (0 none).
  int32_t saveRequestSlot;
  // Frames still to draw without presenting them (battles set it).
  int32_t presentSkipCount;
  // The backdrop's parallax (1, 1 at map entry).
  BackdropParallaxRecord parallax = {1, 1, 0, 0, 0.0f, 0.0f};
  // The map's music track (0, 255 or -1: none): 0 on map entry, set by the music command, kept in a saved game
  // and played when the game is restored there.
  int32_t musicTrack = -1;
  // Two words of the battle set-up that the field part of a saved game carries.
  int32_t battleSetupWords[2];

  // As the program starts: no control, no fade, nothing asked for, no music track.
  void Reset() { *this = FieldSceneRecord{}; }
};
extern FieldSceneRecord FieldScene;

// The calls one frame makes, in their order; the game's own by default (tests put recorders here).
struct FieldFrameCalls {
  void (*pollInput)();
  void (*updatePlayTime)();
  void (*runEvents)();
  void (*cameraFollow)();
  void (*dispatchMouse)();
  void (*updateWindows)();
  void (*playerStep)();
  void (*peopleSteps)();
  void (*walkerSteps)();
  void (*walkerMoves)();
  bool (*writeSave)(int slot);
  void (*waitWhileMinimised)();
  void (*drawField)();
  uint32_t (*waitFrame)();
  int (*keyboardMouse)();
};
extern const FieldFrameCalls kFieldFrameCalls;
extern FieldFrameCalls FieldFrame;
// The frames of the loop, until one leaves it (FieldMain's middle).
void RunFieldFrames();
