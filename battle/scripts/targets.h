// Target choice and area marking of the action scripts: the areas shown before a spell, a technique or a
// personal skill runs, the party's technique targets along the four straight lines, whether a technique may
// be offered, and the enemies' technique targets. Nothing here keeps state: the routines set grid bits,
// OverlayKind, TargetList and the unit's target cell, and answer counts.
#pragma once
#include <cstdint>

// The straight lines from the unit (up, down, left, right, up to range cells each) that end at a living
// enemy: their number; unless countOnly, each such enemy's cell is marked and the enemy listed.
int32_t FindLineTargets(int32_t unit, int32_t range, int32_t countOnly);

// The effect areas (bit 0x0002, OverlayKind 2) of the chosen spell, technique or personal skill.
void MarkMagicArea(int32_t unit);
void MarkTechniqueArea(int32_t unit);
void MarkSkillArea(int32_t unit);
// Every unblocked cell within r path steps of the unit's target cell.
void MarkAreaByPathRadius(int32_t unit, int32_t r);
// Every unblocked cell below the technique's range in path steps from the unit's target cell.
void MarkTechniqueRadius(int32_t unit);
// The band 3 cells wide and 6 deep beside the unit, turned toward its target cell (facing when that is the
// unit's own cell).
void MarkFacingBand(int32_t unit, int32_t facing);

// The technique in attack slot 0 (its id in byte 13, its range at 144): kNoTargetChoice for one that takes
// no target choice, else the number of targets marked.
int32_t MarkTechniqueTargets(int32_t unit);
bool IsTechniqueUsable(int32_t unit);
// The enemy's target cell for its technique: kNoTargetChoice, the number of party units found, or 0 (none).
int32_t ChooseEnemyTechniqueTarget(int32_t unit);
// One of the party units on a target-range cell as the unit's target cell (a random one among several): 1,
// or 0 when there is none (the target cell unchanged).
int32_t PickRandomPartyTargetCell(int32_t unit);

// The candidates of PickRandomPartyTargetCell: only cells holding a party unit enter it.
struct PartyTargetCellList {
  int32_t count;
  int16_t cells[4][2];  // column, row
};
extern PartyTargetCellList PartyTargetCells;
