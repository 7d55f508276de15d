// The items window's list and the item and magic target pickers of the field.
#pragma once
#include <cstdint>

// Set when the magic picker opens: 1 when the chosen magic's effect is started on every panel.
extern int32_t MagicTargetsAll;
// 1 from the click that starts a cast until the first member has been healed and the cost paid.
extern uint8_t MagicCostPending;

void FillItemList();
// The description of the item a row of list 401 shows (null: none).
const char* ItemRowDescription(int32_t row);
// The pickers: a row of party-member panels over the field; the item (or magic) of the row is bound when the
// picker opens.
void OpenItemTargetPicker(int32_t row);
void OpenMagicTargetPicker(int32_t row);
// A click on a picker panel (extra 0) starts the effect, refused while an effect runs or waits to be applied;
// the end of the effect shown on it (extra 1) applies it to the member.
void UseFieldItem(int32_t position, int32_t row, int32_t extra);
void CastFieldMagic(int32_t position, int32_t row, int32_t extra);
