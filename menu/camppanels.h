// The panels of the camp menu: the main panel, and the save and load windows.
#pragma once

#include "ui/panels.h"

// The camp menu's main panel: the field leaves out the ground rows it covers while it is fully open.
class CampMenuPanel : public ZoomPanel {
 public:
  using ZoomPanel::ZoomPanel;
  void Draw() override;
};

// The save and load windows of the camp menu: closing one by a right click lets the field go on.
class SavePanel : public ZoomPanel {
 public:
  using ZoomPanel::ZoomPanel;
  void OnRightClick() override;
};
class LoadPanel : public ZoomPanel {
 public:
  using ZoomPanel::ZoomPanel;
  void OnRightClick() override;
};
