// Panels: pop-up pictures that zoom open and closed, holding the menus' buttons and labels.
#pragma once
#include <cstdint>

#include "ui/window.h"

// A panel showing one sprite of a bank; created Hidden, Open zooms it open, Close zooms it shut (then Hidden).
class ZoomPanel : public Window {
 public:
  ZoomPanel(Window* parent, int32_t id, int32_t x, int32_t y, int32_t bank, int32_t index);
  void Update() override;

  int32_t bank;
  int32_t index;
};
