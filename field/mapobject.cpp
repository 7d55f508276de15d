/*
 * Runs the doors, boxes, signs and light posts a player uses on a map. A left click only arms an
 * object and sends the player walking; the object's Update then asks PlayerArrival each frame and
 * acts once the answer is 1. Messages and questions open in one frame and are awaited over later
 * ones, so each object keeps its progress in members and compares the held window's generation
 * through WindowOpen. Cells are blocked and freed through Block and Unblock. Graphics are shared
 * through file-wide tables, which are filled as objects are built and may be freed only after
 * those objects are gone.
 */
#include "field/mapobject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "data/inventory.h"
#include "data/roster.h"
#include "event/events.h"
#include "field/loop.h"
#include "field/mapeffect.h"
#include "field/player.h"
#include "field/root.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/shadow.h"
#include "gfx/sprite.h"
#include "platform/system.h"
#include "sound/effects.h"
#include "ui/message.h"

MapDoorBaseTable MapDoorBase{};
int32_t LightCooldown = 0;
int32_t BoxSpriteSlot = -1, SignSpriteSlot = -1, LightPostSpriteSlot = -1;

namespace {

// The notices' window: (60, 170), 504 x 44, speaker point (312, 240), a click, hold 30, no face, no tail.
int32_t Notice(const char* text) {
  // A negative result means no window was opened; callers then leave their state untouched so that
  // the next frame asks again.
  return OpenMessageWindow(312, 240, 60, 170, 504, 44, text, 1, 30, -1, 0, 0, 0xFFFF);
}

// The master-key question: 450 wide, centred on the play area, "はい" (1) and "いいえ" (2) under the text.
int32_t KeyQuestion(const char* text, int32_t* answer) {
  int32_t w = 0, h = 0;
  MeasureMessageText(text, &w, &h, 450);
  // Text and the 50 pixel strip for the buttons are centred as one block in a height of 480: (480
  // - (h + 50)) / 2. With h = 40, y is 195 and the window ends at 285, leaving 195 below it.
  const int32_t y = (430 - h) / 2;
  *answer = 0;
  // The answer was zeroed first because it is written only later: a yes left from an earlier
  // question would count again. The window keeps the pointer, so the owner has to outlive it or
  // clear it, as the Destroy methods do.
  const int32_t slot = OpenChoiceWindow(312, 240, 87, y, 450, h + 50, text, 1, 30, -1, 0, answer, 4);
  if (slot < 0) return -1;
  auto* choice = static_cast<ChoiceWindow*>(MessageWindowTable[slot]);
  choice->AddChoice(143, y + h + 5, "はい", 0xFFFF, 3, 4, 5);
  choice->AddChoice(370, y + h + 5, "いいえ", 0xFFFF, 3, 4, 5);
  return slot;
}

// The name in the record may fill its whole field without a closing zero, hence the extra byte.
void RecordName(const MapObjectRecord& r, char (&out)[kMapRecordNameSize + 1]) {
  std::memcpy(out, r.name, kMapRecordNameSize);
  out[kMapRecordNameSize] = 0;
}

bool HasMasterKey() { return HasItem(kMasterKey) != 0; }

// The player stands facing up.
void StopFacingUp() {
  if (!Player) return;
  // Signs and light posts send the player to the cell below them, so facing 0 (up) looks at the
  // object. It is set before StopPlayer, which shows the standing picture of the current facing.
  Player->facing = 0;
  StopPlayer();
}

int32_t SignFrame(const char* name) {
  static constexpr struct {
    const char* name;
    int32_t frame;
  } kKinds[] = {{"BSTEEL", 1}, {"BSTONE", 2}, {"BWOOD", 3}, {"BWOOD2", 5}, {"BGLASS", 6}};
  for (const auto& k : kKinds) {
    // Names are compared whole, so "BWOOD2" is not taken for "BWOOD". Frames count from 1.
    if (std::strcmp(name, k.name) == 0) return k.frame;
  }
  FatalError("Unkown Map Object ID");
}

// A slot of -1 means not loaded yet: the first object on the map loads the sprites, later ones get
// the same slot. The shadow is built at that moment only, from the header of the current map.
int32_t SharedSlot(int32_t* slot, const char* sprites, const char* palette, bool shadow) {
  if (*slot < 0) {
    *slot = LoadSpriteLibrary(sprites, palette);
    const int32_t style = FieldMap.header.shadowStyle;
    // Styles 1 to 3 pass unchanged and higher ones wrap round, so 4 gives (4 - 1) % 3 + 1 = 1.
    // Style 0 builds no shadow.
    if (shadow && style > 0) BuildShadowBank(*slot, (style - 1) % 3 + 1, FieldMap.header.shadowLength);
  }
  return *slot;
}

}  // namespace

// ---- the tables ----

int32_t LoadDoorGraphics(const char* name) {
  MapDoorBaseTable& t = MapDoorBase;
  for (int32_t i = 0; i < t.count; ++i) {
    // An entry keeps 11 characters and the compare covers the same 11, so a longer name still
    // finds the entry it made.
    if (std::strncmp(t.entries[i].name, name, sizeof t.entries[i].name - 1) == 0) return i;
  }
  if (t.count >= kMapDoorBaseSize) FatalError("Not Enough MapDoorBase");
  MapDoorEntry& e = t.entries[t.count];
  std::memset(e.name, 0, sizeof e.name);
  std::strncpy(e.name, name, sizeof e.name - 1);
  ReadObjectSpriteFile(name, &e.sprites, nullptr, ObjectLayout::kNoSequence);
  e.kind = e.sprites.header[0];
  e.framesPerStep = e.sprites.header[1];
  // The count rises only after the entry is filled; the result is the index of the new entry.
  return t.count++;
}

// This forgets the entries but releases no sprite slot, which is why FreeMapObjectTables frees
// them first.
void ClearDoorBase() { MapDoorBase.count = 0; }

void ClearMapObjectTables() {
  ClearDoorBase();
  ClearGObjBase();
  ClearEffectBase();
  // With -1 in place, SharedSlot loads the sprites again for the next map.
  BoxSpriteSlot = SignSpriteSlot = LightPostSpriteSlot = -1;
  LightCooldown = 0;
}

// Clearing comes last because the loops need the door count and the slot numbers. Signs and light
// posts read the same sprite file but hold a slot each, so each slot is freed once.
void FreeMapObjectTables() {
  for (int32_t i = 0; i < MapDoorBase.count; ++i) FreeObjectSprites(&MapDoorBase.entries[i].sprites);
  FreeGObjBase();
  FreeEffectBase();
  for (int32_t* slot : {&BoxSpriteSlot, &SignSpriteSlot, &LightPostSpriteSlot}) {
    if (*slot >= 0) FreeSpriteSlot(*slot);
  }
  ClearMapObjectTables();
}

// ---- what the four share ----

MapUsable::MapUsable(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : FieldObject(parent), terrain(terrain), width(width), height(height) {
  recordNumber = r.recordNumber;
  tileX = r.tileX;
  tileY = r.tileY;
  // The record's dx and dy shift only the picture and its mouse area; blocking, walking target and
  // arrival test go by the tile.
  pixelX = TileCentreX(r.tileX) + r.dx;
  pixelY = TileCentreY(r.tileY) + r.dy;
}

void MapUsable::Block() {
  if (blocking || !terrain || tileX < 0 || tileY < 0 || tileX >= width || tileY >= height) return;
  uint8_t& cell = terrain[static_cast<size_t>(tileY) * width + tileX];
  // The old bit is kept so that a cell the terrain already blocks stays blocked afterwards: 5
  // stays 5 and goes back to 5, while 4 becomes 5 and goes back to 4. The blocking flag makes a
  // second call harmless, as it would otherwise save the object's own bit.
  cellBit0 = cell & 1;
  cell |= 1;
  blocking = 1;
}

void MapUsable::Unblock() {
  if (!blocking) return;
  blocking = 0;
  // A saved game may have put the object on another tile since it blocked its cell, even off the map.
  if (!terrain || tileX < 0 || tileY < 0 || tileX >= width || tileY >= height) return;
  uint8_t& cell = terrain[static_cast<size_t>(tileY) * width + tileX];
  // Only bit 0 is put back; changes made to the other bits in the meantime survive.
  cell = static_cast<uint8_t>((cell & ~1) | cellBit0);
}

int32_t MapUsable::HitTest() {
  if (WorldMapShown || frame < 1 || spriteSlot < 0 || spriteSlot >= kSpriteSlots) return 0;
  if (!SpriteSlot.records[spriteSlot] || frame > SpriteSlot.count[spriteSlot]) return 0;
  const SpriteRecord& s = SpriteSlot.records[spriteSlot][frame - 1];
  // The hit area is the sprite's full rectangle in screen coordinates. With pixelX 100, scrollX
  // 40, xOffset -16 and width 32, it takes mouse x from 44 to 75.
  const int32_t left = pixelX - FieldGround.scrollX + s.xOffset, top = pixelY - FieldGround.scrollY + s.yOffset;
  const int32_t mx = InputState.fieldX, my = InputState.fieldY;
  return mx >= left && mx < left + s.width && my >= top && my < top + s.height;
}

void MapUsable::OnLeftClick() {
  if (!Player) return;
  armed = 1;
  const int32_t savedX = InputState.fieldX, savedY = InputState.fieldY;
  // The walk command takes its destination from the mouse position, so the mouse is placed on the
  // target cell's centre for the call and put back after it. Without this, a click on the top of a
  // tall sprite would send the player to the cell behind.
  InputState.fieldX = TileCentreX(TargetX()) - FieldGround.scrollX;
  InputState.fieldY = TileCentreY(TargetY()) - FieldGround.scrollY;
  // The object's own cell is opened for the command and closed again (the route is planned later).
  const int32_t wasBlocking = blocking;
  Unblock();
  SetPlayerCommand(kPlayerWalkToTile);
  // Block saves bit 0 anew, and an object that was not blocking must not start to here.
  if (wasBlocking) Block();
  InputState.fieldX = savedX;
  InputState.fieldY = savedY;
}

void MapUsable::OnLeftDragEnd(Window* target) {
  // The call is virtual, so a door or box that refuses clicks refuses this one too.
  if (target == this) OnLeftClick();
}

int32_t MapUsable::PlayerArrival() const {
  if (!Player || Player->command != kPlayerWalkToTile || Player->targetX != TargetX() ||
      Player->targetY != TargetY()) {
    return -1;
  }
  if (Player->walkState != kPlayerStanding) return 0;
  // Nearness is enough because the target cell may be blocked, leaving the player to stop beside
  // it. For a sign at (10, 5) the target is (10, 6): stopping at (11, 7) counts, stopping at (12,
  // 6) gives 0 and the sign stays armed.
  return std::abs(Player->tileX - TargetX()) <= 1 && std::abs(Player->tileY - TargetY()) <= 1 ? 1 : 0;
}

void MapUsable::HoldWindow(int32_t slot) {
  windowSlot = slot;
  // Slots are reused, so the slot number alone cannot tell this window from a later one. The slot
  // must be a valid index: callers test for a negative one first.
  windowGeneration = MessageSlotGeneration[slot];
}

bool MapUsable::WindowOpen() const {
  return windowSlot >= 0 && MessageWindowTable[windowSlot] &&
         MessageSlotGeneration[windowSlot] == windowGeneration;
}

// ---- doors ----

MapDoor::MapDoor(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : MapUsable(r, terrain, width, height, parent) {
  char name[kMapRecordNameSize + 1];
  RecordName(r, name);
  graphicsIndex = LoadDoorGraphics(name);
  spriteSlot = MapDoorBase.entries[graphicsIndex].sprites.slot;
  frame = 1;
  Block();
}

int32_t MapDoor::HitTest() { return doorState == kDoorClosed ? MapUsable::HitTest() : 0; }

void MapDoor::OnLeftClick() {
  if (doorState == kDoorClosed) MapUsable::OnLeftClick();
}

// The tree is drawn even while the field is paused; only the logic waits. The armed part stands
// before the state part, so a door of kind 1 counts its first opening tick in the frame of the
// arrival.
void MapDoor::Update() {
  if (tileX == kNotPlaced) return;
  DrawTree();
  if (FieldScene.paused) return;
  const MapDoorEntry& e = MapDoorBase.entries[graphicsIndex];
  if (armed) {
    const int32_t arrival = PlayerArrival();
    if (arrival < 0) {
      armed = 0;
    } else if (arrival > 0) {
      if (e.kind == 1) {
        armed = 0;
        doorState = kDoorOpening;
      } else if (HasMasterKey()) {
        const int32_t slot = KeyQuestion("扉が閉まっています。/n万能鍵を使いますか？", &answer);
        if (slot >= 0) {
          // Armed is cleared only once the window exists, otherwise a full window table would
          // swallow the click.
          armed = 0;
          HoldWindow(slot);
          doorState = kDoorAsking;
        }
      } else if (const int32_t slot = Notice("扉が閉まっています。"); slot >= 0) {
        armed = 0;
        HoldWindow(slot);
      }
    }
  }
  if (doorState == kDoorOpening) {
    const int32_t count = SpriteSlot.count[spriteSlot];
    const int32_t period = e.framesPerStep > 0 ? e.framesPerStep : 1;
    if (count <= 1) {
      // With a single sprite there is nothing to animate: frame -1 hides the door, since Draw
      // skips frames below 1.
      frame = -1;
      doorState = kDoorOpen;
      Unblock();
    } else if (++tick >= period) {
      // With 5 sprites and 4 frames per step, frames 2, 3 and 4 come at updates 4, 8 and 12. At
      // update 16 the frame would be 5, so it goes back to 4, and only then is the cell freed.
      tick = 0;
      // The bank's last sprite is never shown: the door stays on the one before it.
      if (++frame >= count) {
        frame = count - 1;
        doorState = kDoorOpen;
        Unblock();
      }
    }
  } else if (doorState == kDoorAsking && !WindowOpen()) {
    // Both "no" (2) and a window that closed without a choice (0) leave the door shut, ready for
    // another click.
    if (answer != 1) {
      doorState = kDoorClosed;
    } else if (e.kind == 3) {
      // The key does not fit: the door stays shut and the key is kept (tried again until the notice opens).
      if (const int32_t slot = Notice("扉を開くのに失敗しました。"); slot >= 0) {
        HoldWindow(slot);
        doorState = kDoorClosed;
      }
    } else {
      // The opening branch was already passed in this call, so the first tick counts in the next
      // frame.
      RemoveItem(kMasterKey, 1);
      doorState = kDoorOpening;
    }
  }
}

void MapDoor::Draw() {
  if (tileX == kNotPlaced || frame < 1) return;
  QueueSprite(pixelX, pixelY, spriteSlot, frame, 1);
}

void MapDoor::Destroy(uint32_t flags) {
  // The question may outlive the door: it must not write into it any more.
  if (doorState == kDoorAsking && WindowOpen())
    static_cast<ChoiceWindow*>(MessageWindowTable[windowSlot])->resultPointer = nullptr;
  FieldObject::Destroy(flags);
}

bool MapDoor::LoadFieldObject(int32_t file) {
  if (!FieldObject::LoadFieldObject(file)) return false;
  // A click or question pending at the time of the save is dropped; the state is worked out from
  // the loaded frame alone.
  armed = 0;
  tick = 0;
  // The terrain comes back with the same saved part, the open door's cell already free: nothing is written.
  if (frame != 1) {
    doorState = kDoorOpen;
    blocking = 0;
  } else {
    doorState = kDoorClosed;
  }
  return true;
}

// ---- treasure boxes ----

TreasureBox::TreasureBox(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : MapUsable(r, terrain, width, height, parent) {
  char name[kMapRecordNameSize + 1];
  RecordName(r, name);
  // The box number is the digits after the first two characters of the name; atoi gives 0 when
  // there are none.
  boxNumber = std::atoi(name + 2);
  spriteSlot = SharedSlot(&BoxSpriteSlot, "trbox._sp", "trbox._pa", true);
  const TreasureRecord* rec = Record();
  if (!rec) plat::Trace("box-without-record %s %d", name, boxNumber);
  // A box without a record is drawn as a plain closed one, though OnLeftClick and Update then do
  // nothing with it.
  const int32_t state = rec ? rec->state : 0;
  const bool taken = state >= 100;
  const int32_t s = taken ? state - 100 : state;
  if (s == 2) {
    frame = 0;  // an item on the floor shows nothing and does not block
    return;
  }
  const bool locked = s == 1 || s == 3;
  // Frames come in pairs, closed and opened: 1 and 2 for a plain box, 3 and 4 for a locked one.
  // State 101 splits into taken and 1, giving frame 4. Update must leave the same frames behind.
  frame = taken ? (locked ? 4 : 2) : (locked ? 3 : 1);
  Block();
}

// The pointer leads into the table itself, so the 100 that Update adds to the state is seen by
// every later lookup.
TreasureRecord* TreasureBox::Record() const {
  if (boxNumber < 0 || boxNumber >= TreasureTable.count || !TreasureTable.rows) return nullptr;
  return &TreasureTable.rows[boxNumber];
}

int32_t TreasureBox::HitTest() {
  const TreasureRecord* rec = Record();
  // The remainder catches a floor item both before (2) and after (102) it is taken.
  if (rec && rec->state % 100 == 2) return 0;
  return MapUsable::HitTest();
}

void TreasureBox::OnLeftClick() {
  const TreasureRecord* rec = Record();
  if (!rec || rec->state >= 100) return;
  MapUsable::OnLeftClick();
}

void TreasureBox::MarkTile() {
  const TreasureRecord* rec = Record();
  // A floor item must stay walkable, as it is picked up by standing on it.
  if (!rec || rec->state % 100 != 2) Block();
}

void TreasureBox::Update() {
  if (tileX == kNotPlaced) return;
  DrawTree();
  if (FieldScene.paused) return;
  TreasureRecord* rec = Record();
  if (!rec) {
    armed = 0;
    return;
  }
  if (rec->state == 2) {
    // No click is needed here: the position is tested every frame, and tile and pixels must both
    // match.
    if (Player && Player->tileX == tileX && Player->tileY == tileY && Player->pixelX == TileCentreX(tileX) &&
        Player->pixelY == TileCentreY(tileY)) {
      if (const int32_t slot = GiveBoxItem(this, 0); slot >= 0) {
        HoldWindow(slot);
        StopPlayer();
        // The state goes from 2 to 102, so this branch is not entered again and the item is given
        // once.
        rec->state += 100;
      }
    }
    return;
  }
  if (armed) {
    const int32_t arrival = PlayerArrival();
    if (arrival < 0) {
      armed = 0;
    } else if (arrival > 0) {
      if (rec->state == 0) {
        if (const int32_t slot = GiveBoxItem(this, 1); slot >= 0) {
          armed = 0;
          HoldWindow(slot);
          // Frame 1 becomes 2 and state 0 becomes 100, the pair the constructor would choose for
          // this box on the next visit.
          frame += 1;
          rec->state += 100;
        }
      } else if (rec->state == 1 || rec->state == 3) {
        const int32_t slot = HasMasterKey() ? KeyQuestion("鍵が掛かっている。/n万能鍵を使いますか？", &answer)
                                            : Notice("鍵が掛かっている。");
        if (slot >= 0) {
          armed = 0;
          HoldWindow(slot);
          // Nothing has touched the inventory since the window was chosen, so this test agrees
          // with the one above. The plain notice needs no follow-up step.
          if (HasMasterKey()) boxStep = Step::kAsking;
        }
      } else {
        armed = 0;
      }
    }
  }
  if (boxStep == Step::kAsking && !WindowOpen()) {
    // The answer becomes a step of its own because the next window may fail to open, and the step
    // then repeats each frame. Yes on state 1 gives the item, yes on state 3 is refused, anything
    // else ends the matter.
    boxStep = answer != 1 ? Step::kIdle : rec->state == 3 ? Step::kRefused : Step::kGiveUnlocked;
  }
  if (boxStep == Step::kRefused) {
    if (const int32_t slot = Notice("箱を開くのに失敗しました。"); slot >= 0) {
      HoldWindow(slot);
      boxStep = Step::kIdle;
    }
  } else if (boxStep == Step::kGiveUnlocked) {
    if (const int32_t slot = GiveBoxItem(this, 1); slot >= 0) {
      HoldWindow(slot);
      frame = 4;
      rec->state += 100;
      // The key goes only after the item was given, so a frame without a free window costs
      // nothing.
      RemoveItem(kMasterKey, 1);
      boxStep = Step::kIdle;
    }
  }
}

void TreasureBox::Draw() {
  if (frame >= 1) DrawFieldActor(this);
}

void TreasureBox::Destroy(uint32_t flags) {
  // The question writes into answer, a member that disappears with the box, so its pointer is
  // cleared. The cast holds because kAsking is set only with a question window.
  if (boxStep == Step::kAsking && WindowOpen())
    static_cast<ChoiceWindow*>(MessageWindowTable[windowSlot])->resultPointer = nullptr;
  FieldObject::Destroy(flags);
}

int32_t GiveBoxItem(TreasureBox* box, int32_t mode) {
  const TreasureRecord* rec = box ? box->Record() : nullptr;
  if (!rec) return -1;
  char id[sizeof rec->itemId + 1];
  std::memcpy(id, rec->itemId, sizeof rec->itemId);
  id[sizeof rec->itemId] = 0;
  int32_t itemClass = -1, row = -1;
  // The id stands in as the name until a table row is found. The view may not end in a zero, so it
  // is printed by length.
  std::string_view name = id;
  if (FindItemRecord(id, &itemClass, &row)) {
    switch (itemClass) {
      case kItemWeapon:
        name = FieldText(WeaponTable.rows[row].name);
        break;
      case kItemArmour:
        name = FieldText(ArmourTable.rows[row].name);
        break;
      case kItemUsable:
        name = FieldText(UsableTable.rows[row].name);
        break;
      default:
        name = FieldText(OtherTable.rows[row].name);
        break;
    }
  }
  const int n = static_cast<int>(name.size());
  char text[160];
  if (itemClass == kItemUsable) {
    std::snprintf(text, sizeof text, mode == 0 ? "%.*s %d個を発見しました。" : "%.*s %d個を獲得しました。", n,
                  name.data(), rec->count);
  } else {
    std::snprintf(text, sizeof text, mode == 0 ? "%.*s を発見しました。" : "%.*s を獲得しました。", n,
                  name.data());
  }
  // The window comes before the item: with no free slot the function leaves the inventory alone
  // and can be called again.
  const int32_t slot = Notice(text);
  if (slot < 0) return -1;
  if (itemClass == kItemUsable) {
    AddItem(id, rec->count);
  } else if (itemClass >= 0) {
    // Weapons, armour and other items are added singly; the record's count matters only for usable
    // ones.
    AddOneItem(id);
  }
  return slot;
}

// ---- signs ----

Signboard::Signboard(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : MapUsable(r, terrain, width, height, parent), messageIndex(static_cast<int32_t>(r.extra)) {
  char name[kMapRecordNameSize + 1];
  RecordName(r, name);
  frame = SignFrame(name);
  spriteSlot = SharedSlot(&SignSpriteSlot, "sign._sp", "sign._pa", false);
  Block();
}

int32_t Signboard::HitTest() { return reading ? 0 : MapUsable::HitTest(); }

void Signboard::Update() {
  if (tileX == kNotPlaced) return;
  DrawTree();
  if (FieldScene.paused) return;
  if (armed) {
    const int32_t arrival = PlayerArrival();
    if (arrival < 0) {
      armed = 0;
    } else if (arrival > 0) {
      const char* text = MapMessage(messageIndex);
      if (!text) {
        // A sign whose text the map lacks says nothing.
        plat::Trace("sign-without-text %d", messageIndex);
        armed = 0;
      } else {
        int32_t w = 0, h = 0;
        MeasureMessageText(text, &w, &h, 450);
        const int32_t width = w + 16;
        const int32_t sx = pixelX - FieldGround.scrollX, sy = pixelY - FieldGround.scrollY;
        int32_t y = sy - h - 72;
        if (y < 0) y = 0;
        int32_t x = sx - width / 2;
        // A sign at screen x 600 with a 200 wide window would start at 500; it is moved to 420 and
        // ends at 620. The left limit is applied last, so it wins for a window too wide for both.
        if (x > 619 - width) x = 620 - width;
        if (x < 5) x = 5;
        if (const int32_t slot = OpenMessageWindow(sx, sy, x, y, width, h, text, 1, 30, -1, 0, 0, 0xFFFF);
            slot >= 0) {
          armed = 0;
          reading = 1;
          HoldWindow(slot);
          StopFacingUp();
        }
      }
    }
  }
  // Once the text is closed the sign can be hit by the mouse again.
  if (reading && !WindowOpen()) reading = 0;
}

void Signboard::Draw() { DrawFieldActor(this); }

// ---- light posts ----

LightPost::LightPost(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height, Window* parent)
    : MapUsable(r, terrain, width, height, parent), extra(r.extra) {
  frame = 7;
  spriteSlot = SharedSlot(&LightPostSpriteSlot, "sign._sp", "sign._pa", false);
  Block();
}

void LightPost::Update() {
  // The count is shared and lowered by each post, paused or not: with two posts on the map, 48
  // runs out in 24 frames.
  if (LightCooldown > 0) --LightCooldown;
  if (tileX == kNotPlaced) return;
  DrawTree();
  if (FieldScene.paused || !armed) return;
  const int32_t arrival = PlayerArrival();
  if (arrival < 0) {
    armed = 0;
    return;
  }
  // During the rest the post stays armed, so it acts as soon as the count reaches 0 if the player
  // still waits there.
  if (arrival == 0 || LightCooldown != 0) return;
  armed = 0;
  for (CharacterRecord& c : GameState.records) {
    c.hp = c.maxHp;
    c.mp = c.maxMp;
  }
  const int32_t index = MapContents.lightEffect;
  if (index >= 0 && MapContents.objects && MapContents.objects[index]) {
    // The map's one light effect is moved to the player, 16 pixels up, before it is played. The
    // cast needs lightEffect to be the index of a MapEffect.
    auto* light = static_cast<MapEffect*>(MapContents.objects[index]);
    light->tileX = Player->tileX;
    light->tileY = Player->tileY;
    light->pixelX = Player->pixelX;
    light->pixelY = Player->pixelY - 16;
    PlayMapEffect(light);
  }
  PlaySoundEffect("Light1");
  LightCooldown = kLightCooldownFrames;
  EventRunner.inputLock = kLightInputLock;
  StopFacingUp();
}

void LightPost::Draw() { DrawFieldActor(this); }

// ---- the map's factory ----

#include "field/placed.h"

// The object keeps the terrain pointer, as do those of the three factories below, so the grid must
// outlive it.
FieldObject* NewMapDoor(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                        Window* parent) {
  return new MapDoor(r, terrain, width, height, parent);
}
FieldObject* NewTreasureBox(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                            Window* parent) {
  return new TreasureBox(r, terrain, width, height, parent);
}
FieldObject* NewSignboard(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent) {
  return new Signboard(r, terrain, width, height, parent);
}
FieldObject* NewLightPost(const MapObjectRecord& r, uint8_t* terrain, int32_t width, int32_t height,
                          Window* parent) {
  return new LightPost(r, terrain, width, height, parent);
}
