// The shop and the yes/no confirm panel.
#pragma once
#include <cstdint>

// The shop's window callback for its controls (301..305, 310..312).
void ShopHandler(int32_t id, int32_t code, int32_t value, int32_t extra);
// True while a shop panel is open: the field's clicks are ignored.
bool ShopPanelOpen();
// The question of two lines; yes reports (yesId, 2, 0, 0) to the window callback, no reports noId (-1: none).
void ShowConfirmPanel(const char* line1, const char* line2, int32_t yesId, int32_t noId);
