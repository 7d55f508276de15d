// The items window's list and the item and magic target pickers of the field.
#pragma once
#include <cstdint>

void FillItemList();
// The description of the item a row of list 401 shows (null: none).
const char* ItemRowDescription(int32_t row);
void OpenItemTargetPicker(int32_t row);
void OpenMagicTargetPicker(int32_t row);
// A click on a picker panel (extra 0), or the end of the effect shown on it (extra 1).
void UseFieldItem(int32_t position, int32_t row, int32_t extra);
void CastFieldMagic(int32_t position, int32_t row, int32_t extra);
