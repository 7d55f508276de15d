// Pop-up panels of the menus: a picture that zooms open and closed in six frames, and the picker groups that
// hold the party-member panels of the item and magic target pickers.
//
// A ZoomPanel is created Hidden; Open gives six frames Opening (the picture grows by sixths), then Shown;
// Close gives six frames Closing, then Hidden. A right click reports kWindowClose and closes it. The panel owns
// its picture's sprite slot (shared slots: ui/slots.h) and the decoded picture.
//
// The picture is decoded once; the scale is n/6 in single precision, and a scale of 0 draws nothing. Shown, the
// picture is copied row by row; a reduced frame is reduced straight into the back buffer (each frame of a zoom
// has a scale of its own, so a reduced copy would be made for one frame only, and a fresh block for it in the
// frame a menu opens costs more than the reduction). Every frame draws the picture as it is then.
// bench/panels.cpp measures the load panel. The two picker globals UseEffectTimer and PickerCloseRequest live here
// so that the toolkit does not reach into the menus.
#pragma once
#include <cstdint>

#include "ui/window.h"

inline constexpr int32_t kZoomFrames = 6;
// The panels keep their picture inside x 0..618 and y 0..474.
inline constexpr int32_t kPanelAreaRight = 619;
inline constexpr int32_t kPanelAreaBottom = 475;

class ZoomPanel : public Window {
 public:
  // Hidden; the picture is the sprite decoded once into a zeroed buffer (transparent pixels stay black).
  ZoomPanel(Window* parent, int32_t id, int32_t x, int32_t y, int32_t bank, int32_t index);

  int32_t HitTest() override;
  void OnRightClick() override;
  void OnRightDragEnd(Window* target) override;
  void Update() override;
  void Draw() override;
  // Keeps the picture inside the panel area.
  void SetPosition(int32_t x, int32_t y) override;
  void Destroy(uint32_t flags) override;

  // The scale the picture is drawn at now: 1 Shown, frame/6 Opening, (6 - frame)/6 Closing.
  float Scale() const;

  int32_t bank, index;
  int32_t left, top, right, bottom;
  int32_t frame;  // 0..5 through the open and close animations
  uint16_t* picture;
  int32_t pictureWidth, pictureHeight;
  int32_t xOffset, yOffset;  // the sprite's

 protected:
  // One frame of the opening animation: at the sixth, Shown.
  void StepOpening();
  void PlaceRectangle();
};

// A panel opened once that takes every click of the screen; any report of a child closes it, and it destroys
// itself on the update after the close.
class TransientPanel : public ZoomPanel {
 public:
  using ZoomPanel::ZoomPanel;
  int32_t HitTest() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void Update() override;
};

// The frames of a running item or magic use effect (the use operations set 48; the picker group counts it
// down), and the use operations' request that the picker close.
extern int32_t UseEffectTimer;
extern uint8_t PickerCloseRequest;

// The group ids of the two pickers, and their panels' first ids: a panel's party position is its id minus the
// first.
inline constexpr int32_t kItemPickerGroup = 600;
inline constexpr int32_t kMagicPickerGroup = 700;
inline constexpr int32_t kFirstItemPanelId = 610;
inline constexpr int32_t kFirstMagicPanelId = 710;

// One party member's panel of a picker. A click reports (id, kWindowClick, value, 0); the end of the use effect
// shown on it reports (id, kWindowClick, value, 1); it destroys itself at the end of its closing.
class PickerPanel : public ZoomPanel {
 public:
  PickerPanel(Window* parent, int32_t id, int32_t x, int32_t y, int32_t bank, int32_t index, int32_t value);

  void OnLeftClick() override;
  // Refused while a use effect runs or the picker is not shown; else the picker ends (its group's id with
  // kPickerEnded) and all of its panels close.
  void OnRightClick() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void OnLeftDragEnd(Window* target) override;
  void OnRightDragEnd(Window* target) override;
  void Update() override;

  int32_t value;
};

// The invisible full-screen group of a picker's panels: nothing behind it gets the mouse while it exists. It
// counts the use effect down, acts on the close request, and destroys itself when its last panel is gone.
class PickerGroup : public Window {
 public:
  PickerGroup(Window* parent, int32_t id);

  int32_t HitTest() override;
  void OnLeftClick() override;
  void OnRightClick() override;
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void OnLeftDragEnd(Window* target) override;
  void OnRightDragEnd(Window* target) override;
  void Update() override;
};
