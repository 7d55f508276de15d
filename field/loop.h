// The field loop: entering a field map, running it frame by frame, leaving it; its switches that other screens
// set; and the field part of a saved game.
//
// One frame, in this order: the input poll, the input lock's countdown, the play time, the events (unless
// paused), the way out when the control mode is 2, the camera (unless paused), the window tree's mouse pass,
// the way out for a saved game the camp menu chose once its load window is hidden, the window tree's update
// pass, the actors' steps (unless paused: the player while active, the way out when the control mode is 2,
// the people, the walkers' decisions, the walkers' moves), a save the camp menu asked for, the wait while the
// window is minimised, the picture (DrawField), the frame wait, the keyboard tick.
#pragma once
#include <cstdint>

#include "gfx/mapchip.h"

// Runs the field map that the next field map name names, until it is left (it may name the next one).
void FieldMain();
// Builds the map FieldMain runs (its first half) and tears it down (its last); false when the entry gave up
// before the map was loaded (a saved game that could not be read: the game goes back to the title).
bool EnterField();
void LeaveField();
// Renders and presents one frame: the map layers by MapDrawMode, the draw queue, the weather, the windows,
// the camp status texts, the info line and the cursor (with the frame locked), then the fade, then the present
// unless PresentSkipCount holds it back.
void DrawField();
// Paces the frame: sleeps until FramePeriod milliseconds have passed since the end of the previous wait
// (WaitForVblank = 1 when it had to wait, else 0), and answers the clock at its end, from which the next
// frame is measured.
uint32_t FieldWaitFrame();

// Milliseconds per field frame: 33 (the staff roll sets 50 and back).
inline constexpr uint32_t kFieldFramePeriod = 33;
extern uint32_t FramePeriod;
// The clock at the end of the last FieldWaitFrame.
extern uint32_t LastFrameTime;

// 1 while a camp window is open: the field runs no events, camera or actor updates (the window tree goes on).
extern int32_t FieldPaused;
// How the field draws its map layers: 0 backdrop and ground; 2 both, with ground rows 2 to 12 left out (the
// camp menu panel covers them); 1 no map layers (full-screen panels).
extern int32_t MapDrawMode;
// 1 to 11: the slot whose saved game the next field entry restores (0 none).
extern int32_t RestoreSlot;
// 1 to 10: the camp menu asks for a save into this slot at the end of the frame (0 none).
extern int32_t SaveRequestSlot;
// Frames still to draw without presenting them (battles set it).
extern int32_t PresentSkipCount;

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
// The whole-screen fade of the field: kind 0 none, 1 towards black, 2 towards white; level 0..31 (more acts
// as 31).
struct FieldFadeRecord {
  int32_t kind, level;
};
extern FieldFadeRecord FieldFade;
// The map's music track (0, 255 or -1: none): 0 on map entry, set by the music command, kept in a saved game
// and played when the game is restored there.
extern int32_t MapMusicTrack;
// Two words of the battle set-up that the field part of a saved game carries.
extern int32_t BattleSetupWords[2];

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

// ---- the field part of a saved game ----

// The field part: each person's block, each walker's block, each map object's six words, the terrain grid
// (run-time bits included), then the scene words: control mode, fade kind and level, the four camera bounds,
// PlayerActive, FieldPaused, the parallax divisors and bases, the two accumulators (floats), the music track,
// the 10-byte ambient sound name, the music volume level, the sound level word, the two battle set-up words,
// the backdrop's scroll x and y. Every byte through the scrambling writer and reader; its length follows from
// the map that LoadMap built.
inline constexpr uint32_t kPersonSaveBytes = 348;
inline constexpr uint32_t kWalkerSaveBytes = 320;
inline constexpr uint32_t kSceneWords = 16;
inline constexpr uint32_t kSoundWords = 6;
inline constexpr uint32_t kAmbientNameBytes = 10;
inline constexpr uint32_t kSceneBytes = (kSceneWords + kSoundWords) * 4 + kAmbientNameBytes;
// The bytes of the field part for a map of that many people, walkers, objects and cells.
uint32_t FieldStateBytes(int32_t people, int32_t walkers, int32_t objects, int32_t cells);

// False unless every byte was transferred. The loader takes back whatever the game wrote and refuses (false)
// only what the field cannot use: a scroll accumulator that is no finite number (it becomes whole pixels) or a
// music track outside -1..255 (it names a file and a loop entry); the scene words are taken only when both
// pass. An ambient sound name that is no plain file name ending inside its 10 bytes becomes empty.
bool SaveFieldState(int32_t file);
bool LoadFieldState(int32_t file);
