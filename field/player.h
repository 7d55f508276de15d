// The field player: the party leader walking on the field map from tile centre to tile centre, by the walking
// keys, by following the held mouse, or along a route to a clicked tile; it sidesteps, waits for people in
// its way, meets roaming enemies, and the camera follows it. Also the field's set-up and teardown of the map
// record, and the drawing that the player, people, signs and light posts share.
//
// The order inside a frame: the player's Update (the window tree's update pass) moves it and clears its
// reservation, then PlayerStep decides at tile centres and reserves the next cell (terrain bit 7), then the
// people and the walkers act.
//
// The state as the step begins decides, so a wait of 15 frames stands 15 frames. While a route is planned, the
// characters beside the player count as walls: the marks are remembered and exactly those are taken back, so a
// character standing on a real wall keeps it. A scripted walk that cannot be planned stops the player facing its
// target instead of walking an old route. With the keys released the player keeps the way it faces. A parallax
// divisor of 0 holds the backdrop still. The battle a contact starts is reached through FieldBattle (tests put a
// stand-in there); a lost battle also empties the next field map name. The saved part is refused whole when a
// facing, step, state, command, animation row, tile or target is out of range; without a player (no field map) it
// is a block of zeros.
#pragma once
#include <cstdint>

#include "field/object.h"
#include "field/roam.h"
#include "field/route.h"
#include "gfx/fieldmap.h"

// Facings: 0 up, 1 right, 2 down, 3 left standing; + 4 walking, + 8 running.
inline constexpr int32_t kFacingWalk = 4;
inline constexpr int32_t kFacingRun = 8;
inline constexpr int32_t kPlayerFacings = 12;

// The player's states and commands.
inline constexpr int32_t kPlayerStanding = 0, kPlayerMoving = 1, kPlayerWaiting = 2;
inline constexpr int32_t kPlayerNoCommand = 0, kPlayerFollowMouse = 1, kPlayerWalkToTile = 2,
                         kPlayerWalkByKeys = 3;
// Frames of movement after a won battle during which no contact is checked.
inline constexpr int32_t kContactPauseAfterBattle = 250;
// The player's part of a saved game.
inline constexpr uint32_t kPlayerSaveBytes = 1696;

class FieldPlayer : public FieldObject {
 public:
  // The character's graphics (loaded into the character table), the route at the player's tile, the twelve
  // animations; facing down, standing, no command, not placed (an event places it). It becomes the Player
  // and the FieldPlayerObject.
  FieldPlayer(const char* characterId, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  // Drawing, animation and movement, every frame through the window tree.
  void Update() override;
  void Draw() override;
  // Leaving the tree, the player is the Player (and the FieldPlayerObject) no more.
  void Destroy(uint32_t flags) override;

  PlayerRoute route;
  int32_t animations[kPlayerFacings];  // character animation rows by facing
  int32_t facing = 2;
  int32_t step = 0, tick = 0;  // the animation's step and the updates within it; the tick also counts a wait
  int32_t walkState = kPlayerStanding;  // standing, moving (decides at each tile centre) or waiting
  int32_t contactPause = 0;
  int32_t command = kPlayerNoCommand;
  int32_t replan = 0;
  int32_t targetX = kNotPlaced, targetY = 0;
  int32_t currentAnimation = 0;
  TerrainGrid grid;  // the map's terrain, where the player marks its cell
};

// The player of the current field map (the last one created), null while there is none.
extern FieldPlayer* Player;
// The player as the event conditions see it, a placed object: the same player (set and cleared with Player);
// null while none runs.
extern FieldObject* FieldPlayerObject;

// The cell the player is moving into, marked with terrain bit 7; x -1: none.
struct ReservedCellRecord {
  int32_t x, y;
};
extern ReservedCellRecord ReservedCell;

// The per-frame decision step (the field loop runs it while FieldScene.playerActive).
void PlayerStep();
// At a tile centre: choose the next cell by the command and start towards it, or stop, or wait.
void PlayerDecideStep();
// A free cell beside the player for a move into the blocked next cell: true and the next cell replaced, or
// false when neither side is open.
bool ChooseSidestep(int32_t* nextX, int32_t* nextY);
// How far one can get around a blockage from (x, y) along probe 0..7 (at most 4 moves; only moves in the
// probe's primary direction count).
int32_t SidestepProbe(int32_t x, int32_t y, int32_t probe);
// After a wait: plan again towards the route's destination (walking to a tile), else decide again.
void PlayerReplan();
// 0 none, 1 follow the mouse, 2 walk to the tile under the mouse, 3 walk by keys; other values: nothing.
void SetPlayerCommand(int32_t command);
// Standing where it is (facing kept); PausePlayer waits 15 frames (walking to a tile) or 1 before deciding.
void StopPlayer();
void PausePlayer();
// Turns the player to the facing (0..11) and runs that facing's animation from its first step.
void SetPlayerFacing(int32_t facing);
// At a tile centre: 1 (up) to 8 (up-left, clockwise) when a roaming enemy's cell touches the player and the
// one-in-nine roll says so, else 0.
int32_t ContactCheck();
// The battle against the walker on that side: 1 fought (won or escaped), 0 none or lost.
int32_t ContactBattle(int32_t direction);
// The battle the contact starts (BattleFromField, app/battles.h, which the program installs; tests put a
// stand-in here). None installed: no battle (0).
using FieldBattleFn = int32_t (*)(int32_t direction, const char* encounterName);
extern FieldBattleFn FieldBattle;
// The camera follows the moving player inside the map's camera bounds; the backdrop follows by parallax.
void CameraFollow();
// The camera put on the player (312, 272 pixels into the view) by the same rule as a map entry's camera target:
// the left and top bounds first, then the right and bottom ones, which win on a map narrower or lower than the
// screen. No player leaves it where it is. A restored game takes its view from here (a saved game keeps the
// backdrop's scroll, not the camera's position).
void CameraOnPlayer();
// The Draw of the player, people, signs and light posts: the shadow (when the map casts them) and the sprite.
void DrawFieldActor(FieldObject* object);

// The field's set-up before the map loads (the field root under the window root, black fade, parallax 1:1)
// and its teardown (what the map built), only while a map is loaded.
void InitField(FieldMapRecord* map);
void FreeField(FieldMapRecord* map);

// The player's part of a saved game (1,696 bytes), through the scrambling writer and reader; false unless
// every byte was transferred. A loaded block whose facing, step, state, command, animation, contact pause,
// tile or target is out of range is refused (false), leaving the player as it was.
bool SavePlayerState(int32_t file);
bool LoadPlayerState(int32_t file);
// Forgets the walking key's direction the player has not taken up yet (after a battle the player stands
// facing as it stood, until a key is pressed again).
void ClearPlayerTurnRequest();
// The leader's display name: the first 32 bytes of the character sheet of the player's character file.
void LeaderDisplayName(char (&name)[32]);
