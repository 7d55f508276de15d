// The party turn's mouse zones (the rectangles a click or a hover is tested against), the attack menu that opens
// beside the chosen enemy, the facing arrows and the attack lines.
//
// Zones of kinds 0 to 3 lie in ground pixels and move with the ground's scroll; the others lie in screen pixels
// counted from the field view's left edge (screen x - 8). Bounds are part of a rectangle. The table holds 256
// records; the 256th is a spare that absorbs the writes of a caller who added one too many.
//
// A write past the limit goes to the spare record: the error box says so, and the battle goes on.
#pragma once
#include <cstdint>

inline constexpr int kMouseZoneRecords = 256;
inline constexpr int kMouseZonesAdded = 255;

enum MouseZoneKind : uint16_t {
  kZoneEnemy = 0,
  kZoneCell = 1,
  kZoneAttackButton = 2,
  kZoneFacingArrow = 3,
  kZoneCommand = 4,
  kZoneTechniqueRow = 5,
  kZoneMagicRow = 6,
  kZoneSkillRow = 7,
  kZoneItemRow = 8,
  kZoneEquipmentRow = 9,
  kZoneTechniqueArrow = 20,  // the arrows of a list: its row kind + 15
  kZoneItemArrow = 23,
};

// The command icons: their values.
enum CommandIcon : int32_t {
  kCommandTechnique = 0,
  kCommandMagic = 1,
  kCommandSkill = 2,
  kCommandItem = 3,
  kCommandEquipment = 4,
  kCommandGuard = 5,
  kCommandEscape = 6,
};

// The command icons' places (screen pixels from the view's left edge, bounds part of the rectangle) with the
// panel at rest.
struct IconRect {
  int32_t left, top, right, bottom;
};
inline constexpr int kCommandIconCount = 7;
inline constexpr IconRect kCommandIcons[kCommandIconCount] = {
    {425, 374, 505, 407}, {425, 409, 505, 442}, {425, 444, 505, 477}, {511, 374, 591, 407},
    {511, 409, 591, 442}, {511, 444, 591, 477}, {598, 374, 622, 477},
};

struct MouseZone {
  uint16_t kind;
  uint8_t state;
  int32_t left, top, right, bottom;
  int32_t cursor;  // the cursor shape while the zone is hovered
  int32_t value;
  int32_t value2;
};
// The MouseZone table: the zones in the order added, their count, and the zone the last hit test found.
struct MouseZoneTableRecord {
  MouseZone zones[kMouseZoneRecords];
  int32_t count = 0;
  int32_t hovered = -1;  // -1 none

  // As the program starts: no zones, none hovered.
  void Reset() { *this = MouseZoneTableRecord{}; }
};
extern MouseZoneTableRecord MouseZoneTable;

// Screen y from which the panel covers the view: ground zones whose top lies below it cannot be hovered.
inline constexpr int32_t kPanelTop = 368;

void ClearMouseZones();
// Appends a zone (cursor and values 0); with 255 zones present the error box "Overflow Mouse Range Setting" and
// the spare record's index 255.
int32_t AddMouseZone(int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The first zone, in the order added, that holds the cursor; the cursor takes its shape. -1 (shape 0) for none.
int32_t HitTestMouseZones();

// A kind-1 zone over every cell with the move-range bit, then the command icons (escape only in a field
// encounter, the equipment change not while the unit is transformed).
void SetTurnZones(int32_t slot, int32_t cursor);
// The same over the cells with the target-range bit; every icon but escape outside field encounters.
void SetAreaZones(int32_t slot, int32_t cursor);
// The attack buttons beside the unit's target (when it is an enemy in range) and every other enemy in range.
void SetTargetZones(int32_t slot);
// The four facing arrows around the unit.
void SetFacingZones(int32_t slot);
// The six shown rows of the open list that may be chosen, and the list's two scroll arrows.
void SetListZones(int32_t slot, int32_t listKind);
// The usable rows of the equipment change list.
void SetEquipmentZones(int32_t slot);

// The attack menu: a frame piece, connectors and attack buttons of the second battle window library.
inline constexpr int kMenuButtons = 16;
struct MenuButton {
  int32_t kind;  // 0 a frame or connector piece, 1 an attack button
  int32_t x, y;  // ground pixels
  int32_t slot;
  int32_t sprite;
  uint16_t value;     // the attack slot the piece belongs to
  uint16_t disabled;  // 1: the attack cannot reach the target
};
// The attack menu's pieces, in the order added.
struct MenuButtonTableRecord {
  MenuButton buttons[kMenuButtons];
  int32_t count = 0;

  // As the program starts: no menu.
  void Reset() { *this = MenuButtonTableRecord{}; }
};
extern MenuButtonTableRecord MenuButtonTable;

int32_t AddMenuButton(int32_t kind, int32_t x, int32_t y, int32_t slot, int32_t sprite);
// Loads the member's attacks by its Kind and, unless its Target is -1, lays the menu out beside that target.
void BuildAttackMenu(int32_t slot);
void DrawMenuButtons(int32_t slot);
void DrawFacingArrows(int32_t slot);
// The target-range bit along the four straight lines from the unit, as far as its longest attack reaches.
void MarkAttackLines(int32_t slot);
