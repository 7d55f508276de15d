// Doors, treasure boxes, signs and light posts: the map objects the player uses by clicking them and walking up
// to them.
//
// A click arms the object and sends the player towards it (a door or box: its own cell; a sign or light post:
// the cell below); the object acts once the player, still walking to that cell, has stopped within one cell
// of it in both axes, and disarms when the player is sent anywhere else. While a window the object needs cannot
// be opened (all 20 message windows in use) the object stays as it was and tries again the next frame, so
// nothing is given or taken without its message.
//
// Doors of kind 1 open, kind 3 never do, any other kind asks whether to use the master key "UKEYER" and opens
// on yes (using one up). A box gives its item once; its state lives in the TreasureTable (a saved game keeps
// it): 0 closed, 1 and 3 locked (3 cannot be opened even with the key), 2 an item on the floor, taken only by
// standing on the cell's exact centre; taking adds 100. A sign shows its map text; a light post heals every
// character record, lights the map's light effect and plays "Light1", then rests 48 frames.
//
// Every one of them sets bit 0 of its cell while it blocks it and gives that one bit back as it found it.
//
// The four share one base (MapUsable: the armed flag, the click that sends the player to the target cell, the
// arrival test, the window it waits for); their graphics tables, with those of field/mapeffect.h (16 doors, 32
// objects, 16 effects, one entry per name), are emptied by InitField and freed, sprite slots included, by
// FreeField. A box number without a row, or a sign's text index the map lacks, leaves the object inert; an item id
// the tables lack shows the id and adds nothing. A door's open state is not stored in a saved game, but its frame
// is: a door loaded with a frame other than 1 comes back open (LoadFieldObject is virtual for this), so an opened
// locked door does not ask for, and use up, another key.
#pragma once
#include <cstdint>

#include "data/master.h"
#include "field/map.h"
#include "field/object.h"
#include "gfx/objects.h"

inline constexpr int kMapDoorBaseSize = 16;
inline constexpr const char* kMasterKey = "UKEYER";
inline constexpr int32_t kLightCooldownFrames = 48;
inline constexpr int32_t kLightInputLock = 53;

// The door graphics: the file's 64-byte header (word 0 the door kind: 1 opens, 3 never, any other needs the
// key; word 1 frames per step of the opening), the sprite bank's slot, the name.
struct MapDoorEntry {
  int32_t kind;
  int32_t framesPerStep;
  ObjectSprites sprites;  // header words as read, no sequence, the slot
  char name[12];
};
struct MapDoorBaseTable {
  int32_t count;
  MapDoorEntry entries[kMapDoorBaseSize];
};
extern MapDoorBaseTable MapDoorBase;
// Frames left before any light post can be used again (every light post counts it down each frame).
extern int32_t LightCooldown;
// The shared sprite slots of boxes ("trbox._sp"), signs and light posts ("sign._sp", one slot each), loaded at
// the first of each on a map; -1 until then.
extern int32_t BoxSpriteSlot, SignSpriteSlot, LightPostSpriteSlot;

// The entry of the name (exact compare), loaded at its first use; a 17th name is "Not Enough MapDoorBase".
int32_t LoadDoorGraphics(const char* name);
void ClearDoorBase();
// At map entry: the door, object and effect tables emptied, the shared slots forgotten, the cooldown 0.
void ClearMapObjectTables();
// Leaving the map (after its objects are gone): every table's sequences, rows and sprite slots freed.
void FreeMapObjectTables();

// Door states.
inline constexpr int32_t kDoorClosed = 0, kDoorOpening = 1, kDoorOpen = 2, kDoorAsking = 3;

// What all four share: the armed flag, the message window they wait for, bit 0 of their cell.
class MapUsable : public FieldObject {
 public:
  MapUsable(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  // 0 while the world map is shown, else whether the field-relative mouse lies on the current sprite.
  int32_t HitTest() override;
  // Arms and sends the player to the target cell.
  void OnLeftClick() override;
  void OnLeftDragEnd(Window* target) override;

  // The cell the player walks to.
  virtual int32_t TargetX() const { return tileX; }
  virtual int32_t TargetY() const { return tileY; }

  // Sets or gives back bit 0 of the object's own cell.
  void Block();
  void Unblock();
  // 1 when the player walks to the target and has stopped within one cell of it; 0 while it walks there; -1
  // when it is going elsewhere.
  int32_t PlayerArrival() const;
  // True while the message window opened into slot is still open.
  bool WindowOpen() const;
  void HoldWindow(int32_t slot);

  int32_t armed = 0;
  int32_t windowSlot = -1;
  uint32_t windowGeneration = 0;
  uint8_t* terrain;
  int32_t width, height;
  int32_t blocking = 0;
  uint8_t cellBit0 = 0;  // bit 0 of the cell before the object set it
};

class MapDoor : public MapUsable {
 public:
  MapDoor(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  int32_t HitTest() override;   // closed doors only
  void OnLeftClick() override;  // a door that is not closed does not arm
  void Update() override;
  void Draw() override;
  void Destroy(uint32_t flags) override;
  // A door saved with a frame other than 1 was open (or opening): it comes back open (the saved terrain
  // has its cell free).
  bool LoadFieldObject(int32_t file) override;

  int32_t doorState = kDoorClosed;
  int32_t tick = 0;
  int32_t answer = 0;  // the choice window writes the chosen id here
};

class TreasureBox : public MapUsable {
 public:
  TreasureBox(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  int32_t HitTest() override;   // not for floor items
  void OnLeftClick() override;  // an opened box does not arm
  void Update() override;
  void Draw() override;
  void UnmarkTile() override { Unblock(); }
  void MarkTile() override;
  void Destroy(uint32_t flags) override;

  // The box's record, or null when the box number has none.
  TreasureRecord* Record() const;

  int32_t boxNumber;
  enum class Step : int32_t { kIdle, kAsking, kRefused, kGiveUnlocked } boxStep = Step::kIdle;
  int32_t answer = 0;
};

class Signboard : public MapUsable {
 public:
  Signboard(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  int32_t TargetY() const override { return tileY + 1; }
  int32_t HitTest() override;  // not while its text is shown
  void Update() override;
  void Draw() override;
  void UnmarkTile() override { Unblock(); }
  void MarkTile() override { Block(); }

  int32_t messageIndex;
  int32_t reading = 0;
};

class LightPost : public MapUsable {
 public:
  LightPost(const MapObjectRecord& record, uint8_t* terrain, int32_t width, int32_t height, Window* parent);

  int32_t TargetY() const override { return tileY + 1; }
  void Update() override;
  void Draw() override;
  void UnmarkTile() override { Unblock(); }
  void MarkTile() override { Block(); }

  uint32_t extra;  // kept, not shown
};

// Adds the box's item and opens its text ("... を発見しました。" for a floor item, mode 0, "... を獲得しました。"
// for an opened box, mode 1; a usable item with its count); the window's slot, or -1 (and nothing given)
// when no message window is free. An id the master tables lack shows the id and adds nothing.
int32_t GiveBoxItem(TreasureBox* box, int32_t mode);
