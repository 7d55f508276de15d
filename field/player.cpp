/*
 * Drives the player on a field map, along with the camera, contact battles and the player's part
 * of a saved game. PlayerStep decides at tile centres: it reads keys, mouse or a planned route and
 * reserves the next cell. Update then moves the pixel position towards that cell and advances the
 * animation. The two share walkState, facing and tick, where tick counts animation frames while
 * moving and remaining frames while waiting. Terrain marks show other characters the cells the
 * player occupies or claims, so each mark has to be cleared before the position behind it changes.
 */
#include "field/player.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/rand.h"
#include "base/truncate.h"
#include "data/mapstate.h"
#include "data/roster.h"
#include "data/stats.h"
#include "event/events.h"
#include "event/scene.h"
#include "field/charbase.h"
#include "field/enemy.h"
#include "field/loop.h"
#include "field/map.h"
#include "field/mapobject.h"
#include "field/roam.h"
#include "field/root.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "platform/input.h"
#include "platform/system.h"

FieldPlayer* Player = nullptr;
FieldObject* FieldPlayerObject = nullptr;
// At most one cell is reserved at a time; an x of -1 means none.
ReservedCellRecord ReservedCell{-1, -1};
FieldBattleFn FieldBattle = nullptr;

namespace {

// The order is the facing order: standing, walking, running, each as up, right, down, left. The
// constructor stores row i in animations[i], and StartAnimation looks it up by facing.
constexpr const char* kAnimationNames[kPlayerFacings] = {
    "基本待機U", "基本待機R", "基本待機D", "基本待機L", "歩きU", "歩きR",
    "歩きD",     "歩きL",     "走りU",     "走りR",     "走りD", "走りL",
};
// Per update, by direction (up, right, down, left).
constexpr int32_t kMoveX[4] = {0, 1, 0, -1};
constexpr int32_t kMoveY[4] = {-1, 0, 1, 0};
// The neighbours of the contact check, 1 up to 8 up-left, clockwise.
constexpr int32_t kContactX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
// Entry 0 is only a filler, because direction 0 means no contact.
constexpr int32_t kContactY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
// The sidestep probes' primary and fallback directions (0 up, 1 right, 2 down, 3 left).
constexpr int32_t kProbePrimary[8] = {0, 3, 3, 2, 2, 1, 1, 0};
// Probe 0 tries up and, when that is blocked, left; probe 7 tries up, then right.
constexpr int32_t kProbeFallback[8] = {3, 0, 2, 3, 1, 2, 0, 1};
constexpr int32_t kWalkWait = 15;

// Clears the player's own mark and the reservation (none: nothing to clear).
void ClearReservation(const FieldPlayer& p) {
  p.grid.Clear(p.tileX, p.tileY, kTerrainCharacter);
  if (ReservedCell.x != -1) p.grid.Clear(ReservedCell.x, ReservedCell.y, kTerrainCharacter);
  ReservedCell = {-1, -1};
}

// The characters next to the player count as walls while a route is planned (only those marks are taken back).
NeighbourMarks MarkNeighbourCharacters(const FieldPlayer& p) {
  return MarkNeighbourCharacters(p.grid, p.tileX, p.tileY);
}
void ClearNeighbourMarks(const FieldPlayer& p, const NeighbourMarks& marks) { ClearNeighbourMarks(p.grid, marks); }

const CharAnimation* Animation(const FieldPlayer& p, int32_t row) {
  // For a graphics index or row out of range the callers get null and leave the current frame
  // showing.
  if (p.graphicsIndex < 0 || p.graphicsIndex >= CharBase.count || row < 0 || row >= kCharAnimations)
    return nullptr;
  return &CharBase.entries[p.graphicsIndex].animations[row];
}

// Runs the animation of the facing from its first step.
void StartAnimation(FieldPlayer& p, int32_t facing) {
  // Sprite numbers in the animation start at 0 but frame starts at 1, hence the + 1. Clearing tick
  // here would also wipe a running wait, so Halt sets its standing frame itself.
  p.currentAnimation = p.animations[facing];
  p.step = 0;
  p.tick = 0;
  if (const CharAnimation* a = Animation(p, p.currentAnimation)) p.frame = static_cast<int32_t>(a->sprites[0]) + 1;
}

// Facing, by direction, of the standing, walking or running set.
void Face(FieldPlayer& p, int32_t direction) {
  p.facing = direction;
  StartAnimation(p, direction);
}

// The direction towards (x, y): the row wins over the column when they differ (vertically first when asked).
int32_t DirectionTowards(const FieldPlayer& p, int32_t x, int32_t y, int32_t fallback) {
  // Later tests overwrite earlier ones: from (5, 5) to (7, 4) the result is first 1, then 0, so
  // the player faces up. On the target tile itself the fallback stays.
  int32_t d = fallback;
  if (x > p.tileX) d = 1;
  if (x < p.tileX) d = 3;
  if (y > p.tileY) d = 2;
  if (y < p.tileY) d = 0;
  return d;
}

void Halt(FieldPlayer& p, int32_t walkState, int32_t wait) {
  p.walkState = walkState;
  p.step = 0;
  // With a wait of 0 the old tick is kept; the standing state does not count it.
  if (wait > 0) p.tick = wait;
  // The remainder drops the walking or running offset and keeps the direction, so the player
  // stands the way it was going.
  const int32_t standing = p.facing % kFacingWalk;
  p.facing = standing;
  p.currentAnimation = p.animations[standing];
  if (const CharAnimation* a = Animation(p, p.currentAnimation)) p.frame = static_cast<int32_t>(a->sprites[0]) + 1;
}

// Heads for the chosen next cell: the facing of the command's pace, the new facing's animation from its first
// step when it changed, and the cell reserved.
void StartTowards(FieldPlayer& p, int32_t nextX, int32_t nextY) {
  // Only a walk to a tile uses walking pace; keys and mouse make the player run.
  const int32_t pace = p.command == kPlayerWalkToTile ? kFacingWalk : kFacingRun;
  const int32_t facing = DirectionTowards(p, nextX, nextY, p.facing % kFacingWalk) + pace;
  // Going on in the same direction leaves step and tick alone, so the animation runs through from
  // tile to tile without restarting.
  if (facing != p.facing) {
    p.facing = facing;
    StartAnimation(p, facing);
  }
  // The mark claims the cell before the player gets there, so characters deciding after the player
  // see it as taken. The next PlayerStep, or an Update that moves the mark, releases it.
  p.grid.Set(nextX, nextY, kTerrainCharacter);
  ReservedCell = {nextX, nextY};
  p.walkState = kPlayerMoving;
}

int32_t Plan(FieldPlayer& p, int32_t destinationX, int32_t destinationY, int32_t mode) {
  // The marks exist only for the length of the search; left in place, they would go on counting as
  // walls for everyone. A result of 0 means no route.
  const NeighbourMarks marks = MarkNeighbourCharacters(p);
  const int32_t planned = PlanPlayerRoute(&p.route, p.tileX, p.tileY, destinationX, destinationY, mode);
  ClearNeighbourMarks(p, marks);
  return planned;
}

}  // namespace

// ---- the player ----

FieldPlayer::FieldPlayer(const char* characterId, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), grid{terrain, width, height} {
  graphicsIndex = LoadCharFile(characterId);
  spriteSlot = CharBase.entries[graphicsIndex].spriteSlot;
  // Not placed until an event places it.
  tileX = tileY = kNotPlaced;
  InitRoute(&route, tileX, tileY);
  // The rows need graphicsIndex, and StartAnimation needs the rows, so this order must stay.
  for (int32_t i = 0; i < kPlayerFacings; ++i) animations[i] = CharAnimationRow(graphicsIndex, kAnimationNames[i]);
  StartAnimation(*this, 2);
  layer = 1;
  Player = this;
  FieldPlayerObject = this;
}

void FieldPlayer::Destroy(uint32_t flags) {
  // Each pointer is cleared only while it names this object, so destroying an older player does
  // not unhook a newer one.
  if (Player == this) Player = nullptr;
  if (FieldPlayerObject == this) FieldPlayerObject = nullptr;
  FieldObject::Destroy(flags);
}

void FieldPlayer::Update() {
  if (tileX == kNotPlaced) return;
  // The sprite is queued before the move, so it shows the position from before this update, and it
  // is still drawn while the field is paused.
  DrawTree();
  if (FieldScene.paused || walkState != kPlayerMoving) return;
  if (contactPause != 0) --contactPause;
  // A standing facing in the moving state means the player is waiting for input at a tile centre:
  // the animation runs but the pixel stays.
  if (facing >= kFacingWalk) {
    const int32_t d = facing % kFacingWalk;
    // Walking covers 3 by 2 pixels, so a tile of 48 by 32 takes 16 updates either way; running
    // covers 12 by 8 and takes 4. Both land exactly on the next centre, which PlayerStep needs in
    // order to decide again.
    const int32_t pace = facing >= kFacingRun ? 4 : 1;
    pixelX += kMoveX[d] * 3 * pace;
    pixelY += kMoveY[d] * 2 * pace;
  }
  if (const CharAnimation* a = Animation(*this, currentAnimation)) {
    // With 4 frames per step, the fourth update clears tick and goes to the next step, wrapping to
    // 0 after the last.
    if (++tick >= static_cast<int32_t>(a->framesPerStep)) {
      tick = 0;
      step = (step + 1) % static_cast<int32_t>(a->stepCount);
    }
    frame = static_cast<int32_t>(a->sprites[step]) + 1;
  }
  if (FieldScene.playerActive) {
    // This must come before the tile changes, since it clears the cell at the old tileX and tileY;
    // afterwards the old mark would stay behind.
    ClearReservation(*this);
    tileX = TileOfX(pixelX);
    tileY = TileOfY(pixelY);
    grid.Set(tileX, tileY, kTerrainCharacter);
  }
}

void FieldPlayer::Draw() { DrawFieldActor(this); }

void DrawFieldActor(FieldObject* o) {
  if (o->tileX == kNotPlaced) return;
  const int32_t style = FieldMap.header.shadowStyle;
  // Styles 1 to 3 give shadow argument 0, styles 4 to 6 give 1; style 0 draws no shadow.
  if (style != 0) QueueShadowSprite(o->pixelX, o->pixelY, o->spriteSlot, o->frame, (style - 1) / 3);
  QueueSprite(o->pixelX, o->pixelY, o->spriteSlot, o->frame, 1);
}

// ---- the decisions ----

void PlayerStep() {
  if (!Player || Player->tileX == kNotPlaced) return;
  FieldPlayer& p = *Player;
  // The player's own marks are lifted during the decision so that they do not count as obstacles,
  // and its tile is marked again at the end.
  ClearReservation(p);
  // The state as the step begins decides: a wait that starts now counts from the next frame.
  if (p.walkState == kPlayerMoving && IsTileCentre(p.pixelX, p.pixelY)) {
    int32_t fought = 0;
    // Only a won battle skips the decision: ContactBattle has then halted the player, and deciding
    // could set it moving again.
    if (p.contactPause == 0) {
      const int32_t direction = ContactCheck();
      if (direction != 0) fought = ContactBattle(direction);
    }
    if (fought == 0) PlayerDecideStep();
  } else if (p.walkState == kPlayerWaiting) {
    // A wait of 15 replans on the fifteenth step after the one that set it; a wait of 1 replans on
    // the very next step.
    if (p.tick-- <= 1) PlayerReplan();
  }
  p.grid.Set(p.tileX, p.tileY, kTerrainCharacter);
}

void PlayerDecideStep() {
  if (!Player) return;
  FieldPlayer& p = *Player;
  int32_t nextX = p.tileX, nextY = p.tileY;
  if (p.command == kPlayerWalkByKeys || p.command == kPlayerFollowMouse) {
    if (p.command == kPlayerWalkByKeys) {
      // While input is locked the player ends in the standing state, so PlayerStep makes no more
      // decisions until walkState is set again.
      if (EventRunner.inputLock > 0) {
        StopPlayer();
        return;
      }
      static constexpr int kKeys[4] = {plat::kKeyUp, plat::kKeyRight, plat::kKeyDown, plat::kKeyLeft};
      int32_t direction = -1;
      // The loop does not stop at the first key, so with several held the highest direction wins:
      // up and left together give left.
      for (int32_t d = 0; d < 4; ++d) {
        if (IsLayoutKeyDown(kKeys[d], kUseWalk)) direction = d;
      }
      if (direction < 0) {
        StopPlayer();
        // Facing the last key's way; with none pending the player keeps the way it faces.
        if (WalkKeyDirection >= 0 && WalkKeyDirection < 4) Face(p, WalkKeyDirection);
        WalkKeyDirection = -1;
        // StopPlayer has just set the standing state. Going back to moving with a standing facing
        // keeps PlayerStep reading the keys each frame without moving the player.
        p.walkState = kPlayerMoving;
        return;
      }
      WalkKeyDirection = direction;
      nextX += kMoveX[direction];
      nextY += kMoveY[direction];
    } else {
      // Subtracting the scroll turns the player's map pixel into a screen position, which can be
      // compared with the mouse.
      const int32_t dx = InputState.fieldX - (p.pixelX - FieldGround.scrollX);
      const int32_t dy = InputState.fieldY - (p.pixelY - FieldGround.scrollY);
      const bool vertical = std::abs(dx) < std::abs(dy);
      // Up to 24 pixels across and 16 down is half a tile, so the mouse is over the player's own
      // tile and no step is taken. Exactly on the centre, the player faces left.
      if (std::abs(dx) < 25 && std::abs(dy) < 17) {
        StopPlayer();
        Face(p, vertical ? (dy > 0 ? 2 : 0) : (dx > 0 ? 1 : 3));
        p.walkState = kPlayerMoving;
        return;
      }
      if (vertical) {
        nextY += dy > 0 ? 1 : -1;
      } else {
        nextX += dx > 0 ? 1 : -1;
      }
    }
    // ChooseSidestep rewrites the next cell only when it succeeds. If both sides are closed, the
    // pause lasts one frame for these commands and the choice is made afresh.
    if (IsCellBlockedForWalk(nextX, nextY) && !ChooseSidestep(&nextX, &nextY)) {
      PausePlayer();
      return;
    }
  } else if (p.command == kPlayerWalkToTile) {
    // SetPlayerCommand only raises this flag. The search happens here, at a tile centre, so a
    // command given in mid-step never starts a route between tiles.
    if (p.replan) {
      p.replan = 0;
      const int32_t mode = FieldScene.controlMode == 1 ? kPlayerRouteNearest : kPlayerRouteScripted;
      if (Plan(p, p.targetX, p.targetY, mode) == 0) {
        // No way there in a scene: the walk ends here, facing the target, instead of waiting for ever.
        Face(p, DirectionTowards(p, p.targetX, p.targetY, p.facing % kFacingWalk));
        StopPlayer();
        return;
      }
    }
    switch (NextPlayerRouteStep(&p.route, p.tileX, p.tileY, &nextX, &nextY)) {
      case kRouteArrived:
        // A route may end on a tile other than the target; the player then turns towards the
        // target before stopping.
        if (p.tileX != p.targetX || p.tileY != p.targetY) {
          Face(p, DirectionTowards(p, p.targetX, p.targetY, p.facing % kFacingWalk));
        }
        StopPlayer();
        return;
      case kRouteTaken:
        PausePlayer();
        return;
      case kRouteUsedUp:
        // The flag is already 0 here, so PlayerReplan searches again and calls back into this
        // method to take the first step of the new route.
        PlayerReplan();
        return;
      default:
        break;
    }
  } else {
    StopPlayer();
    return;
  }
  StartTowards(p, nextX, nextY);
}

// Simulates up to four moves and counts only those in the primary direction. If the first move has
// to use the fallback and the next three are free, the result is 3. A cell closed both ways ends
// the walk early.
int32_t SidestepProbe(int32_t x, int32_t y, int32_t probe) {
  if (probe < 0 || probe > 7) return 0;
  const int32_t primary = kProbePrimary[probe], fallback = kProbeFallback[probe];
  int32_t count = 0;
  for (int32_t move = 0; move < 4; ++move) {
    if (!IsCellBlockedForWalk(x + kMoveX[primary], y + kMoveY[primary])) {
      ++count;
      x += kMoveX[primary];
      y += kMoveY[primary];
    } else if (!IsCellBlockedForWalk(x + kMoveX[fallback], y + kMoveY[fallback])) {
      x += kMoveX[fallback];
      y += kMoveY[fallback];
    } else {
      break;
    }
  }
  return count;
}

bool ChooseSidestep(int32_t* nextX, int32_t* nextY) {
  if (!Player) return false;
  const FieldPlayer& p = *Player;
  // By the blocked move (up, right, down, left): the two probes compared, and the side taken when the first
  // counts more, less, or as much (not 0).
  struct Rule {
    int32_t probeA, probeB, whenMore, whenLess, whenEqual;
  };
  static constexpr Rule kRules[4] = {
      {0, 7, 3, 1, 3},  // up: left, right, left
      {5, 6, 2, 0, 2},  // right: down, up, down
      {3, 4, 3, 1, 3},  // down: left, right, left
      {1, 2, 0, 2, 0},  // left: up, down, up
  };
  // The caller passes the blocked neighbour cell, so the direction towards it is the blocked move
  // and picks the row.
  const Rule& r = kRules[DirectionTowards(p, *nextX, *nextY, 0)];
  const int32_t a = SidestepProbe(p.tileX, p.tileY, r.probeA);
  const int32_t b = SidestepProbe(p.tileX, p.tileY, r.probeB);
  if (a == 0 && b == 0) return false;
  // The chosen side is free: the primary direction is blocked from the start, so a probe can count
  // anything only after stepping to its own side first. With up blocked, 3 on the left against 1
  // on the right moves the player left.
  const int32_t side = a > b ? r.whenMore : (a < b ? r.whenLess : r.whenEqual);
  *nextX = p.tileX + kMoveX[side];
  *nextY = p.tileY + kMoveY[side];
  return true;
}

void PlayerReplan() {
  if (!Player) return;
  FieldPlayer& p = *Player;
  // Keys and mouse have no route to renew, so the end of their wait is simply a new decision.
  if (p.command != kPlayerWalkToTile) {
    PlayerDecideStep();
    return;
  }
  const NeighbourMarks marks = MarkNeighbourCharacters(p);
  // Unlike in Plan, the neighbour marks stay set while the decision runs and are taken back only
  // after it.
  if (PlanPlayerRoute(&p.route, p.tileX, p.tileY, p.route.destinationX, p.route.destinationY, kPlayerRouteExact)) {
    PlayerDecideStep();
  } else {
    PausePlayer();
  }
  ClearNeighbourMarks(p, marks);
}

void SetPlayerCommand(int32_t command) {
  if (!Player) return;
  FieldPlayer& p = *Player;
  switch (command) {
    case kPlayerNoCommand:
      // Only the command changes, so a player in mid-step still reaches the tile centre, where the
      // next decision stops it.
      p.command = kPlayerNoCommand;
      WalkKeyDirection = -1;
      break;
    case kPlayerFollowMouse:
      p.targetX = kNotPlaced;
      p.walkState = kPlayerMoving;
      p.command = kPlayerFollowMouse;
      WalkKeyDirection = -1;
      break;
    case kPlayerWalkToTile:
      p.command = kPlayerWalkToTile;
      p.walkState = kPlayerMoving;
      p.replan = 1;
      // The target is the map tile under the mouse now; later scrolling does not move it.
      p.targetX = TileOfX(FieldGround.scrollX + InputState.fieldX);
      p.targetY = TileOfY(FieldGround.scrollY + InputState.fieldY);
      WalkKeyDirection = -1;
      break;
    case kPlayerWalkByKeys:
      // WalkKeyDirection is kept here, unlike in the other commands, so a pending turn survives.
      p.walkState = kPlayerMoving;
      p.command = kPlayerWalkByKeys;
      p.targetX = kNotPlaced;
      break;
    default:
      break;
  }
}

void ClearPlayerTurnRequest() { WalkKeyDirection = -1; }

void StopPlayer() {
  if (Player) Halt(*Player, kPlayerStanding, 0);
}

void SetPlayerFacing(int32_t facing) {
  // The facing indexes animations, so a value outside the table is ignored.
  if (Player && facing >= 0 && facing < kPlayerFacings) Face(*Player, facing);
}

void PausePlayer() {
  // A blocked route waits 15 frames before a new search; keys and mouse try again on the next
  // frame.
  if (Player) Halt(*Player, kPlayerWaiting, Player->command == kPlayerWalkToTile ? kWalkWait : 1);
}

// ---- contact with roaming enemies ----

int32_t ContactCheck() {
  if (!Player || Player->walkState != kPlayerMoving) return 0;
  // One draw in nine goes on to look for enemies. The draw comes before the control mode test, so
  // moving uses up a random number in every mode; swapping the two would change the random
  // sequence.
  if (GameRand() % 9 != 0) return 0;
  if (FieldScene.controlMode != 1) return 0;
  const FieldPlayer& p = *Player;
  for (int32_t d = 1; d <= 8; ++d) {
    // Cells off the map give null and are passed over. The search runs clockwise from up, and the
    // first enemy found wins.
    const uint8_t* c = p.grid.Cell(p.tileX + kContactX[d], p.tileY + kContactY[d]);
    if (c && (*c & kTerrainEnemy)) return d;
  }
  return 0;
}

int32_t ContactBattle(int32_t direction) {
  if (!Player || direction < 1 || direction > 8) return 0;
  FieldPlayer& p = *Player;
  const int32_t x = p.tileX + kContactX[direction], y = p.tileY + kContactY[direction];
  FieldEnemy* walker = nullptr;
  for (int32_t i = 0; i < FieldEnemies.count && !walker; ++i) {
    FieldEnemy& w = FieldEnemies.walkers[i];
    // A defeated walker can still hold a tile in the list, so its state is tested as well as its
    // position.
    if (w.tileX == x && w.tileY == y && w.state != kWalkerDefeated) walker = &w;
  }
  if (!walker) return 0;
  // The button states are kept across the battle and put back after a win, so input changed during
  // the fight does not carry over to the field.
  const uint32_t left = InputState.left, right = InputState.right;
  // The extra zero byte ends the string even when the group name fills its whole field.
  char encounter[sizeof walker->group + 1] = {};
  std::memcpy(encounter, walker->group, sizeof walker->group);
  // The battle takes directions 0 to 7, one less than here. With no battle function set, the
  // result is 0 and the contact has no effect.
  const int32_t result = FieldBattle ? FieldBattle(direction - 1, encounter) : 0;
  if (result == 2) {
    FieldScene.controlMode = 2;
    std::memset(MapState.destination, 0, sizeof MapState.destination);
    std::strcpy(MapState.destination, "GameOver");
    // No field map follows a lost battle.
    std::memset(MapState.nextFieldMap, 0, sizeof MapState.nextFieldMap);
    return 0;
  }
  // Any other result leaves the walker in place and sets no pause, so a later check can meet it
  // again.
  if (result != 1) return 0;
  DefeatFieldEnemy(walker);
  StopPlayer();
  InputState.left = left;
  InputState.right = right;
  // Update counts this down only while the player is moving, and PlayerStep looks for no contact
  // until it is 0.
  p.contactPause = kContactPauseAfterBattle;
  RecomputeCharacter(0);
  return 1;
}

// ---- the camera ----

namespace {

// Puts the camera axis at value and moves the backdrop's accumulator by the change over the divisor (a
// divisor of 0, which an event may set, holds the backdrop still).
void MoveCamera(int32_t* camera, int32_t value, float* accumulator, int32_t divisor) {
  // The difference must be taken before the camera is overwritten. The float accumulator keeps
  // fractions: a change of 3 over a divisor of 2 adds 1.5, so two frames give 3.
  const int32_t change = value - *camera;
  *camera = value;
  if (divisor != 0) *accumulator += static_cast<float>(change) / static_cast<float>(divisor);
}

}  // namespace

void CameraFollow() {
  if (Player && Player->facing >= kFacingWalk && Player->facing < kPlayerFacings) {
    const FieldPlayer& p = *Player;
    const bool running = p.facing >= kFacingRun;
    // These match the player's own pixels per update, which keeps the player still on the screen
    // while the camera follows.
    const int32_t dx = running ? 12 : 3, dy = running ? 8 : 2;
    const int32_t left = FieldMap.cameraLeft, top = FieldMap.cameraTop;
    const int32_t right = FieldMap.cameraRight, bottom = FieldMap.cameraBottom;
    int32_t* cx = &FieldGround.scrollX;
    int32_t* cy = &FieldGround.scrollY;
    BackdropParallaxRecord& b = FieldScene.parallax;
    switch (p.facing % kFacingWalk) {
      case 0:
        // The view is 624 by 480, and the player is held 312 from either side, 272 below the top
        // and 208 above the bottom. With top 0 and bottom 960 the camera rises while pixelY is 273
        // to 752. In each direction the strict comparison is at the limit ahead.
        if (top + 272 < p.pixelY && p.pixelY <= bottom - 208)
          MoveCamera(cy, *cy - dy, &b.accumulatorY, b.divisorY);
        // The correction also goes through MoveCamera, so the backdrop takes back its share of an
        // overshoot.
        if (*cy < top) MoveCamera(cy, top, &b.accumulatorY, b.divisorY);
        break;
      case 1:
        if (left + 312 <= p.pixelX && p.pixelX < right - 312)
          MoveCamera(cx, *cx + dx, &b.accumulatorX, b.divisorX);
        if (*cx > right - 624) MoveCamera(cx, right - 624, &b.accumulatorX, b.divisorX);
        break;
      case 2:
        if (top + 272 <= p.pixelY && p.pixelY < bottom - 208)
          MoveCamera(cy, *cy + dy, &b.accumulatorY, b.divisorY);
        if (*cy > bottom - 480) MoveCamera(cy, bottom - 480, &b.accumulatorY, b.divisorY);
        break;
      default:
        if (left + 312 < p.pixelX && p.pixelX <= right - 312)
          MoveCamera(cx, *cx - dx, &b.accumulatorX, b.divisorX);
        if (*cx < left) MoveCamera(cx, left, &b.accumulatorX, b.divisorX);
        break;
    }
  }
  // This runs even without a player or movement, so a base changed elsewhere still takes effect.
  FieldBackdrop.scrollX = FieldScene.parallax.baseX + TruncateToInt32(FieldScene.parallax.accumulatorX);
  FieldBackdrop.scrollY = FieldScene.parallax.baseY + TruncateToInt32(FieldScene.parallax.accumulatorY);
}

void CameraOnPlayer() {
  if (!Player) return;
  // Only the ground scroll is set directly; the backdrop accumulators are not moved by this jump.
  CameraTargetFor(Player->pixelX, Player->pixelY, &FieldGround.scrollX, &FieldGround.scrollY);
}

// ---- the field's set-up and teardown ----

void InitField(FieldMapRecord* map) {
  // The map record is overwritten without being unloaded, so a loaded map has to go through
  // FreeField first.
  ClearCharBase();
  ClearMapObjectTables();
  *map = FieldMapRecord{};
  FieldRootWindow = new FieldRoot(WindowRoot);
  FieldScene.fade = {1, 32};
  // A divisor of 1 moves the backdrop as fast as the ground until something changes it.
  FieldScene.parallax.divisorX = 1;
  FieldScene.parallax.divisorY = 1;
  WalkKeyDirection = -1;
}

void FreeField(FieldMapRecord* map) {
  if (map->mapLoaded) UnloadMap(map);
  FreeMapObjectTables();
}

// ---- the saved game ----

namespace {

// The struct is written as raw memory, so its field order is the saved layout: 11 words, 44 bytes.
// The spare word is saved as 0 and ignored on loading.
struct PlayerWords {
  int32_t facing, step, walkState, tick, spare, contactPause, command, replan, targetX, targetY, currentAnimation;
};
static_assert(sizeof(PlayerWords) == 44);
static_assert(kFieldObjectSaveBytes + sizeof(PlayerRoute) + sizeof(PlayerWords) == kPlayerSaveBytes);

bool OnMapOrNowhere(int32_t x, int32_t y, int32_t width, int32_t height) {
  // An x of 9999 means no target, and y is then not looked at.
  return x == kNotPlaced || (x >= 0 && y >= 0 && x < width && y < height);
}

}  // namespace

bool SavePlayerState(int32_t file) {
  if (!Player) {
    // No player stands on a field map: a block of zeros keeps the slot's layout.
    uint8_t zeros[kPlayerSaveBytes] = {};
    return WriteScrambled(zeros, sizeof zeros, 1, file);
  }
  const FieldPlayer& p = *Player;
  const PlayerWords w{p.facing,  p.step,    p.walkState,       p.tick, 0, p.contactPause, p.command, p.replan,
                      p.targetX, p.targetY, p.currentAnimation};
  // The order base, route, words must match LoadPlayerState, and the first failed write stops the
  // rest.
  return p.SaveFieldObject(file) && SavePlayerRoute(&p.route, file) && WriteScrambled(&w, sizeof w, 1, file);
}

bool LoadPlayerState(int32_t file) {
  if (!Player) {
    uint8_t bytes[kPlayerSaveBytes];
    // The block is read and dropped, so the file position still moves on to whatever follows.
    return ReadScrambled(bytes, sizeof bytes, 1, file);
  }
  FieldPlayer& p = *Player;
  // A block that comes up short or breaks a range leaves the player as it was.
  const FieldObject::SavedBase was = p.Base();
  // Route and words are read into copies, but the base part goes straight into the player, which
  // is why it is saved beforehand and restored on refusal.
  PlayerRoute route = p.route;
  PlayerWords w{};
  const bool read =
      p.LoadFieldObject(file) && LoadPlayerRoute(&route, file) && ReadScrambled(&w, sizeof w, 1, file);
  const bool valid = read && w.facing >= 0 && w.facing < kPlayerFacings && w.step >= 0 &&
                     w.step < static_cast<int32_t>(kCharAnimationSteps) && w.walkState >= kPlayerStanding &&
                     w.walkState <= kPlayerWaiting && w.command >= kPlayerNoCommand &&
                     w.command <= kPlayerWalkByKeys && w.currentAnimation >= 0 &&
                     w.currentAnimation < kCharAnimations && w.contactPause >= 0 &&
                     OnMapOrNowhere(w.targetX, w.targetY, p.grid.width, p.grid.height);
  if (!valid) {
    p.RestoreBase(was);
    return false;
  }
  p.route = route;
  p.facing = w.facing;
  p.step = w.step;
  p.walkState = w.walkState;
  p.tick = w.tick;
  p.contactPause = w.contactPause;
  p.command = w.command;
  p.replan = w.replan;
  p.targetX = w.targetX;
  p.targetY = w.targetY;
  p.currentAnimation = w.currentAnimation;
  return true;
}

void LeaderDisplayName(char (&name)[32]) {
  if (Player && Player->graphicsIndex >= 0 && Player->graphicsIndex < CharBase.count) {
    // The 32 bytes are copied as they are, with no terminator added.
    std::memcpy(name, CharBase.entries[Player->graphicsIndex].header + 16, sizeof name);
    return;
  }
  // Without a field player: the leader's roster record, which holds the same sheet bytes.
  std::memcpy(name, GameState.records[FindRosterIndex(MapState.partySlots[0])].shortName, sizeof name);
}
