// The people of a field map: each NpcRecord of the map becomes a FieldNpc under the field root
// (MapContents.people, in the map's order).
//
// A person stands, or wanders to random tiles of its rectangle along 30-step routes, going around the other
// characters (it waits 1 to 30 frames for a taken cell and plans again up to three times, then picks a new
// tile). A click on it sends the player to the tile ahead of it (or under it); once the player stands near, it
// starts the event a talk condition planted on it (Call_Event), or opens a speech balloon with the next of its
// three lines from the map's message table.
//
// Its cell carries terrain bit 7 (a character stands there), and so does the next cell while it walks.
//
// The talk starts at the person's next decision, once the player stands within 3 tiles and is not moving. The
// balloon cursor runs mod 3 and passes over -1 and any index the message table lacks. With all 20 message windows
// in use nothing changes and the next frame tries again; the balloon is remembered with its slot's open count, so
// a slot reused by another window is no balloon. A record tile outside the map leaves the person unplaced. The
// saved block (348 bytes) is refused whole unless the tile is on the map (or not placed) with the pixel inside it,
// the rectangle ordered, and every word in its range: facings 0..7, animation steps and rows, states, retries
// 0..3, a talk window -1..19, an event number of the loaded map.
#pragma once
#include <cstdint>

#include "field/map.h"
#include "field/object.h"
#include "field/roam.h"
#include "field/route.h"

// A person's states.
inline constexpr int32_t kNpcIdle = 0, kNpcWalking = 1, kNpcWaiting = 2, kNpcTalking = 3;
// Frames a talking person waits for the player to come near.
inline constexpr int32_t kNpcTalkFrames = 150;
// Failed replans in a row before a new destination.
inline constexpr int32_t kNpcRetries = 3;
// The player is near when within this many tiles in both axes.
inline constexpr int32_t kNpcTalkReach = 3;
// The balloon's text wraps at this width.
inline constexpr int32_t kBalloonWrapWidth = 340;

class FieldNpc : public FieldObject {
 public:
  // A bare person, standing nowhere, with no graphics and no terrain (the event tests' stand-ins).
  explicit FieldNpc(Window* parent) : FieldObject(parent) {}
  // A person from its record: its graphics (LoadCharFile by the record's name), the rectangle as minimum and
  // maximum, its tile's centre, the route there, facing down and standing, idle for 1 frame. A record tile
  // outside the map leaves the person not placed.
  FieldNpc(const NpcRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  // 0 while the world map is shown; else 1 when the field mouse lies inside the current sprite.
  int32_t HitTest() override;
  // A click, but not while talking: the talk request, and the player sent beside the person.
  void OnLeftPress() override;
  // Drawing, the walk's movement and animation, and the mark of its cell (not while the field is paused).
  void Update() override;
  void Draw() override;

  bool Wanders() const { return rect.x1 != kNotPlaced; }

  WanderRect rect{kNotPlaced, kNotPlaced, kNotPlaced, kNotPlaced};
  int32_t messages[3] = {-1, -1, -1};  // indices into the map's message table, -1 none
  PersonRoute route{};
  int32_t animations[8] = {};  // character animation rows: standing up, right, down, left, walking the same
  int32_t facing = 2;          // 0 up, 1 right, 2 down, 3 left; + 4 walking
  int32_t step = 0;            // the animation's step
  int32_t messageCursor = 0;   // which of the three lines comes next (mod 3)
  int32_t state = kNpcIdle;    // 0 idle, 1 walking, 2 waiting, 3 talking
  int32_t countdown = 1;       // idle or wait frames; frames left to talk; the animation tick while walking
  int32_t retries = 0;         // failed replans in a row
  int32_t talkWindow = -1;     // the open balloon's message-window slot, -1 none
  int32_t talkRequest = 0;     // set by a click
  int32_t eventNumber = -1;    // the event that talking to the person starts, -1 none (set by a talk condition)
  int32_t currentAnimation = 0;
  uint32_t talkGeneration = 0;  // the balloon slot's open count when it opened (a reused slot is no balloon)
  TerrainGrid grid{};
};

// The person's decision step, every frame while the field is not paused (the field loop, after the player's).
void NpcStep(FieldObject* person);
// With the neighbours counted as walls, a route to a random tile of the rectangle (100 tries): walking, else
// idle.
void NpcWander(FieldNpc* person);
// At a tile centre: a talk request starts the talk; else the route's next cell: arrived (idle), taken (wait),
// used up (plan again), or the walk into it.
void NpcNextStep(FieldNpc* person);
// A new plan to the route's destination; failing, a wait (three times), then a new destination.
void NpcRetry(FieldNpc* person);
// Idle (StopNpc) or waiting (NpcWait) for 1 to 30 frames, standing in its facing.
void StopNpc(FieldNpc* person);
// Turns the person to the facing (0..7) and runs that facing's animation from its first step.
void SetNpcFacing(FieldNpc* person, int32_t facing);
void NpcWait(FieldNpc* person);
// Walks the person to a tile (event commands): an open balloon closes, and the walk starts when planned.
void NpcWalkTo(FieldNpc* person, int32_t x, int32_t y);
// Talking: the player's way faced, 150 frames to come near.
void StartNpcTalk(FieldNpc* person);
// A talking person's frame: the event or the next balloon once the player stands near, else the wait.
void NpcTalkStep(FieldNpc* person);

// The person's block of the field part of a saved game (kPersonSaveBytes, 348): the object's six words, the
// rectangle, the route, facing, step, message cursor, state, countdown, retries, talk window, talk request, event
// number and the current animation; through the scrambling writer and reader, false unless every byte was
// transferred. A loaded block is taken only whole and in range (the tile on the map or not placed, the pixel on
// the tile, an ordered rectangle, each word in its range, the talk window a message-window slot or -1, the event
// number one of the map's events or -1); otherwise false and the person stays as it was.
bool SaveNpc(const FieldObject* person, int32_t file);
bool LoadNpc(FieldObject* person, int32_t file);
