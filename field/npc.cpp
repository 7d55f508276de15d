/*
 * Lets the people of a map wander, wait and talk. NpcStep takes the decisions, while Update moves
 * a walking person by pixels and works out its tile; a walker gets its next tile when NpcStep
 * finds it on a tile centre. People avoid each other through a character mark in the terrain grid,
 * lifted from a person's own cell while it plans and put back afterwards. A click only records a
 * talk request, which NpcStep turns into the talking state; NpcTalkStep then waits for the player
 * before it calls an event or opens a balloon. SaveNpc and LoadNpc must keep the same order of
 * blocks.
 */
#include "field/npc.h"

#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/rand.h"
#include "event/events.h"
#include "field/charbase.h"
#include "field/fieldsave.h"
#include "field/loop.h"
#include "field/placed.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"
#include "ui/message.h"

namespace {

// The position is the facing: 0 to 3 stand up, right, down and left, 4 to 7 walk the same ways.
// Taking kFacingWalk from a walking facing therefore gives the standing one and the index into the
// tables below.
constexpr const char* kAnimationNames[8] = {"基本待機U", "基本待機R", "基本待機D", "基本待機L",
                                            "歩きU",     "歩きR",     "歩きD",     "歩きL"};
// Per update, by direction (up, right, down, left): 3 pixels across or 2 down, 16 updates a tile.
constexpr int32_t kMoveX[4] = {0, 3, 0, -3};
// Sixteen updates make 48 pixels across or 32 down, which lands exactly on the next centre. A
// speed that skipped the centre would leave NpcStep without a moment to choose the next tile.
constexpr int32_t kMoveY[4] = {-2, 0, 2, 0};
constexpr int32_t kIdleFrames = 30;

FieldNpc* AsNpc(FieldObject* o) { return static_cast<FieldNpc*>(o); }

// Null means there is no such row; callers then keep the frame they have.
const CharAnimation* Animation(const FieldNpc& p, int32_t row) {
  if (p.graphicsIndex < 0 || p.graphicsIndex >= CharBase.count || row < 0 || row >= kCharAnimations)
    return nullptr;
  return &CharBase.entries[p.graphicsIndex].animations[row];
}

// Runs the facing's animation from its first step.
void StartAnimation(FieldNpc& p, int32_t facing) {
  p.facing = facing;
  // The facing is used as an index unchecked, so it must be 0 to 7.
  p.currentAnimation = p.animations[facing];
  p.step = 0;
  // Sprites in the animation count from 0, frames from 1.
  if (const CharAnimation* a = Animation(p, p.currentAnimation)) p.frame = static_cast<int32_t>(a->sprites[0]) + 1;
}

void MarkOwnCell(const FieldNpc& p) { p.grid.Set(p.tileX, p.tileY, kTerrainCharacter); }
void UnmarkOwnCell(const FieldNpc& p) { p.grid.Clear(p.tileX, p.tileY, kTerrainCharacter); }

void Halt(FieldNpc& p, int32_t state) {
  p.state = state;
  p.step = 0;
  // The pause is 1 to 30 steps at random, which keeps people from setting off together.
  p.countdown = GameRand() % kIdleFrames + 1;
  // A walker is turned to the matching standing picture: 6 (walking down) becomes 2.
  if (p.facing >= kFacingWalk) StartAnimation(p, p.facing - kFacingWalk);
}

// The balloon opened for this talk is still on the screen (its slot not reused since).
bool BalloonOpen(const FieldNpc& p) {
  return p.talkWindow >= 0 && p.talkWindow < kMessageWindowSlots && MessageWindowTable[p.talkWindow] &&
         MessageSlotGeneration[p.talkWindow] == p.talkGeneration;
}

void CloseBalloon(FieldNpc& p) {
  // A slot reused since then holds someone else's window, which must not be destroyed.
  if (BalloonOpen(p)) MessageWindowTable[p.talkWindow]->Destroy(1);
  p.talkWindow = -1;
}

// The next line from the cursor (mod 3), passing over -1 and any index the table has no text for, at most
// three tries; -1 when none of the three has a text. A passed-over line moves the cursor on.
int32_t NextMessage(FieldNpc& p) {
  for (int32_t i = 0; i < 3; ++i) {
    // With messages -1, 12, -1 and cursor 0, the first try moves the cursor to 1 and the second
    // returns 12. OpenBalloon then makes it 2, and the next talk passes 2 and 3 and finds 12 again
    // at 4.
    const int32_t index = p.messages[p.messageCursor % 3];
    if (index != -1 && MapMessage(index)) return index;
    ++p.messageCursor;
  }
  return -1;
}

bool PlayerNear(const FieldNpc& p) {
  return std::abs(Player->tileX - p.tileX) <= kNpcTalkReach && std::abs(Player->tileY - p.tileY) <= kNpcTalkReach;
}

// The balloon of the line, above the person, to its right (to its left from screen x 400 on); false when all
// message windows are in use (nothing changes: the next frame tries again).
bool OpenBalloon(FieldNpc& p, int32_t message) {
  // The message must have a text; NextMessage has tested that.
  const char* text = MapMessage(message);
  int32_t width = 0, height = 0;
  MeasureMessageText(text, &width, &height, kBalloonWrapWidth);
  width += 16;
  const int32_t screenX = p.pixelX - FieldGround.scrollX, screenY = p.pixelY - FieldGround.scrollY;
  int32_t y = screenY - height - 72;
  if (y < 0) y = 0;
  int32_t x;
  if (screenX >= 400) {
    x = screenX - width - 24;
    if (x < 5) x = 5;
  } else {
    x = screenX + 24;
    // At screen x 390 a 240 wide balloon would start at 414 and is moved to 380, ending at 620.
    // From x 400 on it opens to the left, so at 500 it starts at 236.
    if (x > 619 - width) x = 620 - width;
  }
  const int32_t slot =
      OpenMessageWindow(screenX, screenY, x, y, width, height, text, 1, 30, -1, 0, 1, kNoColourOverride);
  if (slot < 0) return false;
  p.talkWindow = slot;
  p.talkGeneration = MessageSlotGeneration[slot];
  // The cursor moves only once the balloon is open, so a failed try does not skip a line.
  ++p.messageCursor;
  return true;
}

// Person and player face each other, the player standing.
void FaceEachOther(FieldNpc& p) {
  FieldPlayer& player = *Player;
  int32_t mine = -1, theirs = -1;
  // A difference in rows decides before one in columns: a player below and to the right is faced
  // downwards. On the same tile nobody turns and the player is not stopped here.
  if (player.tileY > p.tileY) {
    mine = 2, theirs = 0;
  } else if (player.tileY < p.tileY) {
    mine = 0, theirs = 2;
  } else if (player.tileX > p.tileX) {
    mine = 1, theirs = 3;
  } else if (player.tileX < p.tileX) {
    mine = 3, theirs = 1;
  }
  if (mine < 0) return;
  StartAnimation(p, mine);
  player.facing = theirs;
  StopPlayer();  // standing, showing the standing animation of its new facing
}

void StartWalk(FieldNpc& p, int32_t nextX, int32_t nextY) {
  int32_t facing = p.facing;
  if (nextX > p.tileX) facing = 5;
  if (nextX < p.tileX) facing = 7;
  if (nextY > p.tileY) facing = 6;
  if (nextY < p.tileY) facing = 4;
  // Walking on in the same direction keeps the animation running, so the stride does not restart
  // at each tile. While walking, countdown counts animation ticks, hence the 0.
  if (facing != p.facing) {
    StartAnimation(p, facing);
    p.countdown = 0;
  }
  UnmarkOwnCell(p);
  // The next cell is marked before the first pixel is walked, so that others planning meanwhile
  // find it taken.
  p.grid.Set(nextX, nextY, kTerrainCharacter);
  p.state = kNpcWalking;
}

}  // namespace

// ---- the person ----

FieldNpc::FieldNpc(const NpcRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), grid{terrain, width, height} {
  char name[kMapRecordNameSize + 1] = {};
  std::memcpy(name, r.name, kMapRecordNameSize);
  graphicsIndex = LoadCharFile(name);
  spriteSlot = CharBase.entries[graphicsIndex].spriteSlot;
  for (int32_t i = 0; i < 8; ++i) animations[i] = CharAnimationRow(graphicsIndex, kAnimationNames[i]);
  rect = NormalisedRect(r.x1, r.y1, r.x2, r.y2);
  std::memcpy(messages, r.messages, sizeof messages);
  recordNumber = r.recordNumber;
  // The record's tile (x 9999: not placed, the y kept as the record has it); a record tile off the map places
  // nobody either.
  tileX = r.tileX == kNotPlaced || grid.Inside(r.tileX, r.tileY) ? r.tileX : kNotPlaced;
  tileY = r.tileY;
  pixelX = TileCentreX(tileX);
  pixelY = TileCentreY(tileY);
  InitRoute(&route, tileX, tileY);
  // This reads graphicsIndex and the animation rows, so both must be set before it.
  StartAnimation(*this, 2);
  layer = 1;
}

FieldObject* NewFieldNpc(const NpcRecord& record, uint8_t* terrain, int32_t width, int32_t height,
                         Window* parent) {
  return new FieldNpc(record, terrain, width, height, parent);
}

int32_t FieldNpc::HitTest() {
  if (WorldMapShown || frame < 1 || spriteSlot < 0 || spriteSlot >= kSpriteSlots ||
      !SpriteSlot.records[spriteSlot] || frame > SpriteSlot.count[spriteSlot]) {
    return 0;
  }
  const SpriteRecord& s = SpriteSlot.records[spriteSlot][frame - 1];
  const int32_t left = pixelX - FieldGround.scrollX + s.xOffset, top = pixelY - FieldGround.scrollY + s.yOffset;
  return InputState.fieldX >= left && InputState.fieldX < left + s.width && InputState.fieldY >= top &&
         InputState.fieldY < top + s.height;
}

void FieldNpc::OnLeftPress() {
  if (state == kNpcTalking) return;
  // The request waits for NpcStep: a person standing still answers at its next step, a walker at
  // the next tile centre.
  talkRequest = 1;
  // The player walks to the tile under a point beside the person: the tile it is walking into, or its own.
  const int32_t clickedX = InputState.fieldX, clickedY = InputState.fieldY;
  const int32_t screenX = pixelX - FieldGround.scrollX, screenY = pixelY - FieldGround.scrollY;
  switch (facing) {
    case 4:
      InputState.fieldY = screenY - 17;
      break;
    case 5:
      // Half a tile is 24 pixels, so 25 ahead is always in the tile being entered. Walking right
      // from a centre at 100, positions 100 to 145 give 125 to 170, and that tile spans 124 to
      // 171. The 17 used up and down does the same for a half of 16.
      InputState.fieldX = screenX + 25;
      InputState.fieldY = screenY;
      break;
    case 6:
      InputState.fieldY = screenY + 17;
      break;
    case 7:
      InputState.fieldX = screenX - 25;
      InputState.fieldY = screenY;
      break;
    default:
      InputState.fieldY = screenY;
      break;
  }
  SetPlayerCommand(kPlayerWalkToTile);
  // The mouse position was borrowed for the command and has to be what it was for the rest of the
  // frame.
  InputState.fieldX = clickedX;
  InputState.fieldY = clickedY;
}

void FieldNpc::Update() {
  if (tileX == kNotPlaced) return;
  DrawTree();
  if (FieldScene.paused) return;
  if (state == kNpcWalking && facing >= kFacingWalk && facing < 8) {
    pixelX += kMoveX[facing - kFacingWalk];
    pixelY += kMoveY[facing - kFacingWalk];
    if (const CharAnimation* a = Animation(*this, currentAnimation)) {
      if (++countdown >= static_cast<int32_t>(a->framesPerStep)) {
        countdown = 0;
        // The step wraps to 0 after the last one, so the walk repeats for as long as it lasts.
        step = (step + 1) % static_cast<int32_t>(a->stepCount);
      }
      frame = static_cast<int32_t>(a->sprites[step]) + 1;
    }
  }
  // The old cell must be cleared before the tile is worked out anew, or its mark would stay
  // behind. The tile changes halfway between two centres.
  UnmarkOwnCell(*this);
  tileX = TileOfX(pixelX);
  tileY = TileOfY(pixelY);
  MarkOwnCell(*this);
}

void FieldNpc::Draw() { DrawFieldActor(this); }

// ---- the decisions ----

void NpcStep(FieldObject* object) {
  FieldNpc* p = AsNpc(object);
  if (p->Wanders() && p->tileX != kNotPlaced) {
    // The mark is lifted so that the person's own cell does not count as taken while it plans; it
    // is put back after the decision.
    UnmarkOwnCell(*p);
    switch (p->state) {
      case kNpcIdle:
        if (p->talkRequest) {
          StartNpcTalk(p);
        } else if (p->countdown-- <= 1) {
          // Two times in three the person sets off, otherwise it pauses again.
          if (GameRand() % 3 != 0) {
            NpcWander(p);
          } else {
            StopNpc(p);
          }
        }
        break;
      case kNpcWalking:
        // Between centres the walk goes on undisturbed, talk request or not.
        if (IsTileCentre(p->pixelX, p->pixelY)) NpcNextStep(p);
        break;
      case kNpcWaiting:
        if (p->talkRequest) {
          StartNpcTalk(p);
        } else if (p->countdown-- <= 1) {
          NpcRetry(p);
        }
        break;
      case kNpcTalking:
        NpcTalkStep(p);
        break;
      default:
        break;
    }
    MarkOwnCell(*p);
    return;
  }
  // A person that does not wander, or is not placed, gets only its talk decisions here.
  if (p->talkRequest) {
    StartNpcTalk(p);
  } else if (p->state == kNpcTalking) {
    NpcTalkStep(p);
  }
}

void NpcWander(FieldNpc* p) {
  if (PlanWander(&p->route, p->grid, p->rect, p->tileX, p->tileY)) {
    NpcNextStep(p);
  } else {
    // With no route found, a fresh pause comes before the next try.
    StopNpc(p);
  }
}

void NpcNextStep(FieldNpc* p) {
  // The request is served here because the person stands on a tile centre and has not yet marked
  // another cell.
  if (p->talkRequest) {
    StartNpcTalk(p);
    return;
  }
  int32_t nextX = p->tileX, nextY = p->tileY;
  switch (NextRouteStep(&p->route, p->tileX, p->tileY, &nextX, &nextY)) {
    case kRouteArrived:
      StopNpc(p);
      return;
    case kRouteTaken:
      // Someone stands on the next tile: the person waits, and NpcStep calls NpcRetry when the
      // pause is over.
      NpcWait(p);
      return;
    case kRouteUsedUp:
      NpcRetry(p);
      return;
    default:
      StartWalk(*p, nextX, nextY);
      return;
  }
}

void NpcRetry(FieldNpc* p) {
  // The old destination is kept and the way planned around people. Once kNpcRetries failures have
  // been counted, the person gives it up for a new one.
  if (PlanAroundCharacters(&p->route, p->grid, p->tileX, p->tileY, p->route.destinationX, p->route.destinationY)) {
    NpcNextStep(p);
  } else if (p->retries < kNpcRetries) {
    ++p->retries;
    NpcWait(p);
  } else {
    p->retries = 0;
    NpcWander(p);
  }
}

void StopNpc(FieldNpc* p) { Halt(*p, kNpcIdle); }

void SetNpcFacing(FieldNpc* p, int32_t facing) {
  // The range test protects StartAnimation, which does not check its index.
  if (facing >= 0 && facing < 8) StartAnimation(*p, facing);
}
// The pause is the same as for StopNpc, but the state remembers that a destination is still
// wanted.
void NpcWait(FieldNpc* p) { Halt(*p, kNpcWaiting); }

void NpcWalkTo(FieldNpc* p, int32_t x, int32_t y) {
  // The balloon is closed first because NpcTalkStep no longer watches it once the person walks. If
  // no route is found, the state stays as it was.
  if (p->state == kNpcTalking) CloseBalloon(*p);
  if (PlanAroundCharacters(&p->route, p->grid, p->tileX, p->tileY, x, y)) NpcNextStep(p);
}

void StartNpcTalk(FieldNpc* p) {
  StopNpc(p);
  // StopNpc sets the idle state and a random pause, so these lines must follow it to replace both.
  p->state = kNpcTalking;
  p->talkRequest = 0;
  p->countdown = kNpcTalkFrames;
  if (!Player) return;
  const int32_t dx = Player->tileX - p->tileX, dy = Player->tileY - p->tileY;
  // The larger distance decides, and a tie goes to up or down: (2, -1) turns the person right, (1,
  // -1) turns it up.
  if (std::abs(dx) <= std::abs(dy)) {
    StartAnimation(*p, dy <= 0 ? 0 : 2);
  } else {
    StartAnimation(*p, dx <= 0 ? 3 : 1);
  }
}

void NpcTalkStep(FieldNpc* p) {
  // The talk lasts only while the player's target is still this person's tile; sending the player
  // elsewhere ends it and drops a pending event.
  const bool awaited = Player && Player->targetX == p->tileX && Player->targetY == p->tileY;
  if (!awaited) {
    if (p->eventNumber != -1) {
      p->eventNumber = -1;
      if (p->Wanders()) NpcWander(p);
    } else {
      StopNpc(p);
    }
    return;
  }
  const bool playerStill = Player->walkState != kPlayerMoving;
  if (p->eventNumber != -1) {
    if (PlayerNear(*p) && playerStill) {
      const int32_t number = p->eventNumber;
      // Number and state are settled before the call, so whatever the event does with this person
      // is not overwritten afterwards.
      p->eventNumber = -1;
      StopNpc(p);
      Call_Event(number);
    } else if (--p->countdown <= 0) {
      // The player took too long: the event is given up.
      p->eventNumber = -1;
      if (p->Wanders()) NpcWander(p);
    }
    return;
  }
  const int32_t message = NextMessage(*p);
  if (message < 0) {
    StopNpc(p);
    return;
  }
  if (p->talkWindow != -1) {
    // While the balloon is open the talk rests here; once it has closed, the person is stopped and
    // goes idle.
    if (BalloonOpen(*p)) return;
    p->talkWindow = -1;
    StopNpc(p);
    return;
  }
  if (Player->command == kPlayerWalkToTile && PlayerNear(*p) && playerStill) {
    // With no free window nothing has changed yet, so the next step tries again.
    if (!OpenBalloon(*p, message)) return;
    StopPlayer();
    FaceEachOther(*p);
  } else if (--p->countdown <= 0) {
    if (p->Wanders()) NpcWander(p);
  }
}

// ---- the saved game ----

namespace {

// These ten words are written as one block of 40 bytes, so their order and size are part of the
// save format.
struct NpcWords {
  int32_t facing, step, messageCursor, state, countdown, retries, talkWindow, talkRequest, eventNumber;
  int32_t currentAnimation;
};
static_assert(kFieldObjectSaveBytes + sizeof(WanderRect) + sizeof(PersonRoute) + sizeof(NpcWords) ==
              kPersonSaveBytes);

// The map's events must be loaded before its people, or a valid number would be refused.
bool IsMapEvent(int32_t number) {
  for (int32_t i = 0; i < EventTable.count; ++i) {
    if (EventTable.events[i].number == number) return true;
  }
  return false;
}

bool ValidWords(const NpcWords& w) {
  // Values used as indexes are limited to their tables. The cursor must not be negative because
  // its remainder by 3 would be negative too and point before the messages.
  return w.facing >= 0 && w.facing < 8 && w.step >= 0 && w.step < static_cast<int32_t>(kCharAnimationSteps) &&
         w.messageCursor >= 0 && w.state >= kNpcIdle && w.state <= kNpcTalking && w.retries >= 0 &&
         w.retries <= kNpcRetries && w.talkWindow >= -1 && w.talkWindow < kMessageWindowSlots &&
         (w.talkRequest == 0 || w.talkRequest == 1) && (w.eventNumber == -1 || IsMapEvent(w.eventNumber)) &&
         w.currentAnimation >= 0 && w.currentAnimation < kCharAnimations;
}

}  // namespace

bool SaveNpc(const FieldObject* object, int32_t file) {
  const FieldNpc& p = *static_cast<const FieldNpc*>(object);
  const NpcWords w{p.facing,  p.step,       p.messageCursor, p.state,       p.countdown,
                   p.retries, p.talkWindow, p.talkRequest,   p.eventNumber, p.currentAnimation};
  // LoadNpc reads these four blocks in the same order; the first failure stops the rest.
  return p.SaveFieldObject(file) && WriteScrambled(&p.rect, sizeof p.rect, 1, file) && SaveRoute(&p.route, file) &&
         WriteScrambled(&w, sizeof w, 1, file);
}

bool LoadNpc(FieldObject* object, int32_t file) {
  FieldNpc& p = *AsNpc(object);
  // LoadFieldObject writes straight into the person, so its old base is kept for the failure case.
  // The other parts are read into locals and copied only once everything is valid.
  const FieldObject::SavedBase was = p.Base();
  WanderRect rect{};
  PersonRoute route = p.route;
  NpcWords w{};
  const bool read = p.LoadFieldObject(file) && ReadScrambled(&rect, sizeof rect, 1, file) &&
                    LoadRoute(&route, file) && ReadScrambled(&w, sizeof w, 1, file);
  // Any tile: the person marks only cells of the map. A rectangle it wanders in must not be crossed (its
  // cells are drawn modulo its size); x1 9999 (NPCSTOP's) is none, whatever the other corners say.
  const bool wanders = rect.x1 != kNotPlaced;
  const bool valid = read && ValidWords(w) && (!wanders || (rect.x1 <= rect.x2 && rect.y1 <= rect.y2));
  if (!valid) {
    p.RestoreBase(was);
    return false;
  }
  p.rect = rect;
  p.route = route;
  p.facing = w.facing;
  p.step = w.step;
  p.messageCursor = w.messageCursor;
  p.state = w.state;
  p.countdown = w.countdown;
  p.retries = w.retries;
  p.talkWindow = w.talkWindow;
  // The generation is not in the file, so the slot's present one is taken; a window opened there
  // later under a new generation does not pass for this balloon.
  p.talkGeneration = w.talkWindow >= 0 ? MessageSlotGeneration[w.talkWindow] : 0;
  p.talkRequest = w.talkRequest;
  p.eventNumber = w.eventNumber;
  p.currentAnimation = w.currentAnimation;
  return true;
}
