// The party turn's mouse zones, the attack menu, the facing arrows and the attack lines.
#include "battle/zones.h"

#include <cstdlib>

#include "base/errors.h"
#include "battle/commands.h"
#include "battle/grid.h"
#include "battle/state.h"
#include "battle/units.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "gfx/sprite.h"

// Holds the rectangles the mouse can hit during the party's turn and builds the attack menu and
// range marks that some of them come from. The Set functions append zones, HitTestMouseZones
// stores the first one under the cursor as hovered, and the drawing functions light whatever that
// zone's value names. BuildAttackMenu has to come before SetTargetZones and DrawMenuButtons, which
// read its buttons, and before MarkAttackLines, which takes its reach from the loaded attacks. The
// marks in the grid in turn decide which enemies get a zone.
MouseZoneTableRecord MouseZoneTable{};
MenuButtonTableRecord MenuButtonTable{};

namespace {

constexpr int32_t kCellWidth = kTileWidth, kCellHeight = kTileHeight;  // the grid's cells are the map's tiles
constexpr int32_t kMenuLayer = 5, kArrowLayer = 5;
constexpr int32_t kFirstFacingArrow = 173;
constexpr int32_t kEnemyCursor = 1;
constexpr int32_t kMenuFrame = 151;
constexpr int32_t kLitConnector = 4;

BattleUnit* UnitAt(int32_t slot) {
  if (!BattleParams.Units || slot < 0 || slot >= BattleParams.UnitCount) return nullptr;
  return &BattleParams.Units[slot];
}

uint16_t CellWord(int32_t x, int32_t y) {
  // Anything outside the grid, or a missing grid, reads as blocked, so a caller walking over the
  // edge stops as at a wall.
  if (!BattleParams.Cells || x < 0 || y < 0 || x >= kGridColumns || y >= kGridRows) return kCellBlocked;
  return BattleParams.Cells[y * kGridColumns + x];
}

const SpriteRecord* SpriteOf(int32_t slot, int32_t sprite) {
  if (slot < 0 || slot >= kSpriteSlots || !SpriteSlot.records[slot]) return nullptr;
  // Sprite numbers count from 1 here, so number n is record n - 1 and 0 means no sprite.
  if (sprite < 1 || sprite > SpriteSlot.count[slot]) return nullptr;
  return &SpriteSlot.records[slot][sprite - 1];
}

// A zone over the sprite drawn at (x, y); a sprite that does not exist gives the point alone.
int32_t AddSpriteZone(int32_t kind, int32_t x, int32_t y, int32_t slot, int32_t sprite) {
  const SpriteRecord* r = SpriteOf(slot, sprite);
  if (!r) return AddMouseZone(kind, x, y, x, y);
  const int32_t left = x + r->xOffset, top = y + r->yOffset;
  return AddMouseZone(kind, left, top, left + r->width, top + r->height);
}

void AddCellZones(uint16_t bit, int32_t cursor) {
  for (int32_t y = 0; y < kGridRows; ++y) {
    for (int32_t x = 0; x < kGridColumns; ++x) {
      // The grid is tested as well because CellWord answers kCellBlocked without one, which a mask
      // holding that bit would match.
      if (!(CellWord(x, y) & bit) || !BattleParams.Cells) continue;
      // The rectangle is in map pixels and covers cells out of view too; HitTestMouseZones applies
      // the scroll. The cell itself travels in value and value2.
      const int32_t z = AddMouseZone(kZoneCell, x * kCellWidth, y * kCellHeight, x * kCellWidth + kCellWidth,
                                     y * kCellHeight + kCellHeight);
      MouseZoneTable.zones[z].cursor = cursor;
      MouseZoneTable.zones[z].value = x;
      MouseZoneTable.zones[z].value2 = y;
    }
  }
}

void AddCommandIcons(bool withEquipment) {
  const int32_t last = BattleParams.FieldEncounter == 1 ? kCommandEscape : kCommandGuard;
  for (int32_t i = 0; i <= last; ++i) {
    // The other icons keep their own command number as value, so leaving out equipment does not
    // renumber them.
    if (i == kCommandEquipment && !withEquipment) continue;
    const IconRect& r = kCommandIcons[i];
    const int32_t z = AddMouseZone(kZoneCommand, r.left, r.top, r.right, r.bottom);
    MouseZoneTable.zones[z].value = i;
  }
}

bool IsEnemyInRange(int32_t slot) {
  const BattleUnit* t = UnitAt(slot);
  // A party slot fails at the first test, so a Target of 0 never counts as an enemy. The unit must
  // also be active and stand on a cell marked as target range.
  return slot >= kPartyUnits && t && UnitInUse(*t) && t->UnitState == kUnitActive &&
         (CellWord(t->CellX, t->CellY) & kCellTargetRange);
}

// The attack codes of a member's menu by its Kind, and where the pieces come from.
struct MenuRow {
  // Unused places are 0 here and null in codes; MenuRowOf and CodeCount rely on that padding.
  int32_t kinds[5];
  const char* codes[kAttackSlots];
  int32_t firstSprite;
  int32_t sprites[3];  // of slots 1..3
};
constexpr int32_t kConnectors[3] = {152, 153, 154};
constexpr MenuRow kMenuRows[] = {
    {{1, 2, 3, 31, 111}, {"ATT_NM01"}, 163, {}},
    {{4, 5, 6, 7, 8}, {"ATT_CY01", "ATT_CY02", "ATT_CY03", "ATT_CY04"}, 115, {118, 121, 124}},
    {{11, 51}, {"ATT_KA01", "ATT_KA02"}, 145, {148}},
    {{21}, {"ATT_SI01", "ATT_SI02", "ATT_SI03"}, 115, {130, 133}},
    {{41}, {"ATT_ME01", "ATT_ME02", "ATT_ME03", "ATT_ME04"}, 115, {118, 121, 127}},
    {{61}, {"ATT_SA01", "ATT_SA02", "ATT_SA03"}, 136, {115, 139}},
    {{71}, {"ATT_RH01", "ATT_RH02", "ATT_RH03"}, 136, {115, 142}},
    {{81}, {"ATT_SH01", "ATT_SH02", "ATT_SH03", "ATT_SH04"}, 115, {118, 121, 124}},
    {{91}, {"ATT_RH01", "ATT_KA01"}, 136, {145}},
    {{101}, {"ATT_ME01"}, 115, {}},
};

const MenuRow* MenuRowOf(int32_t kind) {
  for (const MenuRow& row : kMenuRows) {
    for (int32_t k : row.kinds) {
      // Without the test for 0 a unit of Kind 0 would match the padding of the first row that has
      // any.
      if (k != 0 && k == kind) return &row;
    }
  }
  return nullptr;
}

int32_t CodeCount(const MenuRow& row) {
  int32_t n = 0;
  while (n < kAttackSlots && row.codes[n]) ++n;
  return n;
}

}  // namespace

void ClearMouseZones() {
  MouseZoneTable.count = 0;
  // The drawing functions check hovered only for being 0 or more, so a stale index would let them
  // read a zone that is no longer in use.
  MouseZoneTable.hovered = -1;
}

int32_t AddMouseZone(int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t index = MouseZoneTable.count;
  if (MouseZoneTable.count >= kMouseZonesAdded) {
    ShowErrorBox("Overflow Mouse Range Setting");
    // A full table puts the zone at index kMouseZonesAdded, which count never covers: the caller
    // can still fill in its fields, but the hit test does not see it.
    index = kMouseZonesAdded;
  } else {
    ++MouseZoneTable.count;
  }
  MouseZoneTable.zones[index] = MouseZone{static_cast<uint16_t>(kind), 0, left, top, right, bottom, 0, 0, 0};
  return index;
}

int32_t HitTestMouseZones() {
  const int32_t x = InputState.x - kPlayAreaLeft, y = InputState.y;
  for (int32_t i = 0; i < MouseZoneTable.count; ++i) {
    const MouseZone& z = MouseZoneTable.zones[i];
    int32_t left = z.left, top = z.top, right = z.right, bottom = z.bottom;
    // Kinds up to kZoneFacingArrow are in map pixels and are moved to the view: one column left
    // and ViewTop rows up. With ViewTop 2, cell (3, 5) at (144, 160) is tested at (96, 96). Later
    // kinds are already in play area coordinates.
    if (z.kind <= kZoneFacingArrow) {
      const int32_t dy = BattleParams.ViewTop * kCellHeight;
      left -= kCellWidth;
      right -= kCellWidth;
      top -= dy;
      bottom -= dy;
      // A map zone that starts below the panel's top is hidden by the panel and must not take its
      // clicks.
      if (top > kPanelTop) continue;
    }
    // All four edges are inclusive, so neighbouring cells share an edge; there, as in any overlap,
    // the zone added first wins.
    if (x >= left && x <= right && y >= top && y <= bottom) {
      SetMouseCursorShape(z.cursor);
      MouseZoneTable.hovered = i;
      return i;
    }
  }
  SetMouseCursorShape(0);
  MouseZoneTable.hovered = -1;
  return -1;
}

void SetTurnZones(int32_t slot, int32_t cursor) {
  const BattleUnit* u = UnitAt(slot);
  AddCellZones(kCellMoveRange, cursor);
  // A transformed member gets no equipment zone, which matches the disabled icon drawn for it.
  AddCommandIcons(!(u && u->Transformed));
}

void SetAreaZones(int32_t, int32_t cursor) {
  AddCellZones(kCellTargetRange, cursor);
  AddCommandIcons(true);
}

void SetTargetZones(int32_t slot) {
  const BattleUnit* u = UnitAt(slot);
  if (!u) return;
  bool any = false;
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) any = any || IsEnemyInRange(i);
  // With no enemy in range not even the menu's buttons become zones.
  if (!any) return;
  // The buttons are added before the enemies, so a click on a button that covers another enemy
  // goes to the button. Kind 0 pieces are decoration, and disabled buttons cannot be clicked.
  if (IsEnemyInRange(u->Target)) {
    for (int32_t b = 0; b < MenuButtonTable.count; ++b) {
      const MenuButton& m = MenuButtonTable.buttons[b];
      if (m.kind != 1 || m.disabled) continue;
      const int32_t z = AddSpriteZone(kZoneAttackButton, m.x, m.y, m.slot, m.sprite);
      MouseZoneTable.zones[z].value = m.value;
    }
  }
  for (int32_t i = kPartyUnits; i < BattleParams.UnitCount; ++i) {
    if (i == u->Target || !IsEnemyInRange(i)) continue;
    const BattleUnit& e = BattleParams.Units[i];
    const SpriteRecord* r = SpriteOf(e.SpriteSlot, e.SpriteIndex);
    int32_t z;
    // A missing sprite, or one under 8 pixels both ways, would leave almost nothing to hit, so a
    // box of one cell's size centred on the unit stands in for it.
    if (!r || (r->width < 8 && r->height < 8)) {
      z = AddMouseZone(kZoneEnemy, e.PixelX - kCellWidth / 2, e.PixelY - kCellHeight / 2,
                       e.PixelX + kCellWidth / 2, e.PixelY + kCellHeight / 2);
    } else {
      z = AddSpriteZone(kZoneEnemy, e.PixelX, e.PixelY, e.SpriteSlot, e.SpriteIndex);
    }
    MouseZoneTable.zones[z].cursor = kEnemyCursor;
    MouseZoneTable.zones[z].value = i;
  }
}

void SetFacingZones(int32_t slot) {
  const BattleUnit* u = UnitAt(slot);
  if (!u) return;
  for (int32_t d = 0; d < 4; ++d) {
    const int32_t z =
        AddSpriteZone(kZoneFacingArrow, u->PixelX, u->PixelY, BattleParams.WindowSlot2, kFirstFacingArrow + d);
    MouseZoneTable.zones[z].value = d;
  }
}

void DrawFacingArrows(int32_t slot) {
  const BattleUnit* u = UnitAt(slot);
  if (!u) return;
  int32_t lit = -1;
  // The kind is checked because the value of another zone, such as a cell's x, could pass for a
  // facing.
  if (MouseZoneTable.hovered >= 0 && MouseZoneTable.zones[MouseZoneTable.hovered].kind == kZoneFacingArrow)
    lit = MouseZoneTable.zones[MouseZoneTable.hovered].value;
  for (int32_t d = 0; d < 4; ++d) {
    if (d == lit) {
      QueueSpriteMode(u->PixelX, u->PixelY, BattleParams.WindowSlot2, kFirstFacingArrow + d, kArrowLayer,
                      MarkerTintMode());
    } else {
      QueueSprite(u->PixelX, u->PixelY, BattleParams.WindowSlot2, kFirstFacingArrow + d, kArrowLayer);
    }
  }
}

void SetListZones(int32_t, int32_t listKind) {
  for (int32_t k = 0; k < kListRowsShown; ++k) {
    const int32_t row = OpenList.top + k;
    // A row that cannot be chosen gets no zone, so it is never under the cursor for the list
    // drawing either.
    if (row < 0 || row >= OpenList.count || !OpenList.rows[row].usable) continue;
    const int32_t y = 375 + 17 * k;
    // Every two bytes of the name count as 14 pixels: a name of 10 bytes is 70 wide and its zone
    // ends at x 190.
    const int32_t width = 14 * static_cast<int32_t>(OpenList.rows[row].name.size() / 2);
    const int32_t z = AddMouseZone(listKind, 120, y, 120 + width, y + 15);
    MouseZoneTable.zones[z].value = row;
  }
  // The two arrows are added even for an empty list; their kind is the list's plus 15, and value 0
  // is the upper one, 1 the lower.
  const int32_t arrows = listKind + 15;
  MouseZoneTable.zones[AddMouseZone(arrows, 395, 373, 416, 401)].value = 0;
  MouseZoneTable.zones[AddMouseZone(arrows, 395, 447, 416, 476)].value = 1;
}

void SetEquipmentZones(int32_t) {
  for (int32_t k = 0; k < kEquipSlots && k < OpenList.count; ++k) {
    const ListRow& r = OpenList.rows[k];
    if (!r.usable) continue;
    const int32_t y = 386 + 20 * k;
    // A row without a table entry ends at x 180; any other reaches further by its name, so 8 bytes
    // end at 236.
    const int32_t right = r.tableRow == kNoTableRow ? 180 : 180 + 14 * static_cast<int32_t>(r.name.size() / 2);
    MouseZoneTable.zones[AddMouseZone(kZoneEquipmentRow, 120, y, right, y + 15)].value = k;
  }
}

int32_t AddMenuButton(int32_t kind, int32_t x, int32_t y, int32_t slot, int32_t sprite) {
  // A full table adds nothing and answers the last index, so the index returned is within the
  // table either way.
  if (MenuButtonTable.count >= kMenuButtons) return kMenuButtons - 1;
  const int32_t i = MenuButtonTable.count++;
  MenuButtonTable.buttons[i] = MenuButton{kind, x, y, slot, sprite, 0, 0};
  return i;
}

void BuildAttackMenu(int32_t slot) {
  // Emptied first, so an invalid unit or target leaves no buttons of an earlier menu behind.
  MenuButtonTable.count = 0;
  BattleUnit* u = UnitAt(slot);
  if (!u) return;
  // Target 0 (the turn's start) lays the menu out beside the leader; only an enemy's menu is drawn or clicked.
  const BattleUnit* t = UnitAt(u->Target);
  if (!t) return;
  int32_t x = t->PixelX + t->OffsetX;
  const int32_t y = t->PixelY + t->OffsetY - 28;
  const bool flipped = t->CellX > 11;
  AddMenuButton(0, x, y, BattleParams.WindowSlot2, kMenuFrame);
  // In the same column the distance is counted in rows, otherwise in columns: from (5, 8) to (8,
  // 8) it is 3.
  const int32_t d = u->CellX == t->CellX ? std::abs(u->CellY - t->CellY) : std::abs(u->CellX - t->CellX);
  const MenuRow* row = MenuRowOf(u->Kind);
  // Set before the return, so a Kind without a menu row also leaves no attacks for
  // MarkAttackLines.
  LoadedAttacks.count = row ? CodeCount(*row) : 0;
  if (!row) return;
  // The records must be loaded before any button is made, as button compares their range with the
  // distance.
  for (int32_t k = 0; k < LoadedAttacks.count; ++k) LoadAttackRecord(k, row->codes[k]);
  const int32_t wslot = BattleParams.WindowSlot2;
  auto button = [&](int32_t k, int32_t bx, int32_t by, int32_t sprite) {
    const int32_t b = AddMenuButton(1, bx, by, wslot, sprite);
    MenuButtonTable.buttons[b].value = static_cast<uint16_t>(k);
    MenuButtonTable.buttons[b].disabled = LoadedAttacks.records[k].range < d ? 1 : 0;
  };
  button(0, x - 56, y + 47, row->firstSprite);
  // For a target beyond column 11 the further attacks open 112 pixels to the left; the first
  // button has already been placed and does not move.
  if (flipped) x -= 112;
  static constexpr int32_t kButtonRise[3] = {1, 24, 47};
  for (int32_t k = 1; k < LoadedAttacks.count; ++k) {
    const int32_t c = AddMenuButton(0, x, y, wslot, kConnectors[k - 1]);
    // The connector carries its button's value, so both light up together.
    MenuButtonTable.buttons[c].value = static_cast<uint16_t>(k);
    button(k, x, y + kButtonRise[k - 1], row->sprites[k - 1]);
  }
}

void DrawMenuButtons(int32_t) {
  int32_t lit = -1;
  if (MouseZoneTable.hovered >= 0 && MouseZoneTable.zones[MouseZoneTable.hovered].kind == kZoneAttackButton)
    lit = MouseZoneTable.zones[MouseZoneTable.hovered].value;
  for (int32_t b = 0; b < MenuButtonTable.count; ++b) {
    const MenuButton& m = MenuButtonTable.buttons[b];
    // The menu's frame piece keeps value 0 and so lights with the first attack, as sprite 151 + 4
    // = 155. Connectors gain the same 4, while a lit button keeps its sprite and pulses.
    if (m.value == lit && lit >= 0) {
      if (m.kind == 1) {
        QueueSpriteMode(m.x, m.y, m.slot, m.sprite, kMenuLayer, MarkerTintMode());
      } else {
        QueueSprite(m.x, m.y, m.slot, m.sprite + kLitConnector, kMenuLayer);
      }
    } else {
      QueueSprite(m.x, m.y, m.slot, m.kind == 1 && m.disabled ? m.sprite + 1 : m.sprite, kMenuLayer);
    }
  }
}

void MarkAttackLines(int32_t slot) {
  // Old marks go first, even when the unit turns out to be invalid, so no range of an earlier
  // actor stays in the grid.
  ClearGridMarks();
  const BattleUnit* u = UnitAt(slot);
  if (!u || !BattleParams.Cells) return;
  int32_t r = 0;
  for (int32_t k = 0; k < LoadedAttacks.count && k < kAttackSlots; ++k) {
    // The lines reach as far as the longest loaded attack; shorter ones are sorted out by the
    // disabled buttons.
    if (LoadedAttacks.records[k].range > r) r = LoadedAttacks.records[k].range;
  }
  static constexpr int32_t kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (const auto& step : kSteps) {
    for (int32_t k = 1; k <= r; ++k) {
      const int32_t x = u->CellX + step[0] * k, y = u->CellY + step[1] * k;
      // Marks stay within columns 1..13 and rows 1..15. Leaving that area ends this direction
      // only.
      if (y < 1 || y > 15 || x < 1 || x > 13) break;
      if (CellWord(x, y) & kCellBlocked) break;
      const int32_t living = FindLivingUnitAt(x, y);
      // A living party member stops the line before its own cell is marked, so it can never be a
      // target.
      if (living >= 0 && living < kPartyUnits) break;
      BattleParams.Cells[y * kGridColumns + x] |= kCellTargetRange;
      // Any other unit is marked and then shields what lies behind it: with range 3 and an enemy 2
      // cells away, cells 1 and 2 are marked and cell 3 is not.
      if (FindUnitAt(x, y) >= 0) break;
    }
  }
}
