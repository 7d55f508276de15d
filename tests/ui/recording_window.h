// A window that logs every virtual call made on it, with a settable hit rectangle and hooks that run inside
// any operation (to destroy itself or others, to bring windows to the front, ...).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "ui/window.h"

namespace vyktest {

// Every recorded call, "name.Operation" or "name.Operation(argument)", in order.
extern std::vector<std::string> CallLog;
// Also record the walks (DispatchMouse, UpdateTree, DrawTree, the tile-tree walks, MoveTo, Relayout) and
// HitTest; off by default, so that the protocol logs show the events only.
extern bool LogWalks;
// The name a window logs under (the root is "root"); "null" for none, "?" for an unknown window.
std::string WindowName(const Window* w);
// How many recording windows have been freed (their C++ destructor ran).
extern int FreedWindows;

class RecordingWindow : public Window {
 public:
  // A Shown child at (x, y) relative to the parent, hit over width x height from its absolute corner.
  RecordingWindow(Window* parent, std::string name, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t id = -1, WindowState state = WindowState::Shown);

  std::string name;
  int32_t width, height;
  bool hitAlways = false;
  // Runs after the call named (the operation's name without "On": "LeftClick", "Update", "Destroy", ...).
  std::map<std::string, std::function<void()>> hooks;

  int32_t HitTest() override;
  void OnLeftPress() override { Log("LeftPress"); }
  void OnLeftRelease() override { Log("LeftRelease"); }
  void OnRightPress() override { Log("RightPress"); }
  void OnRightRelease() override { Log("RightRelease"); }
  void OnLeftClick() override { Log("LeftClick"); }
  void OnRightClick() override { Log("RightClick"); }
  void ReservedA() override { Log("ReservedA"); }
  void OnMouseEnter() override { Log("MouseEnter"); }
  void OnMouseLeave() override { Log("MouseLeave"); }
  void OnLeftDragBegin() override { Log("LeftDragBegin"); }
  void OnRightDragBegin() override { Log("RightDragBegin"); }
  void OnLeftDrag() override { Log("LeftDrag"); }
  void OnRightDrag() override { Log("RightDrag"); }
  void OnLeftDragEnd(Window* target) override { Log("LeftDragEnd", WindowName(target)); }
  void OnRightDragEnd(Window* target) override { Log("RightDragEnd", WindowName(target)); }
  void OnLeftDragEnter(Window* source) override { Log("LeftDragEnter", WindowName(source)); }
  void ReservedB(Window* w) override { Log("ReservedB", WindowName(w)); }
  void OnRightDragEnter(Window* source) override { Log("RightDragEnter", WindowName(source)); }
  void ReservedC(Window* w) override { Log("ReservedC", WindowName(w)); }
  void OnLeftDrop(Window* source) override { Log("LeftDrop", WindowName(source)); }
  void OnRightDrop(Window* source) override { Log("RightDrop", WindowName(source)); }
  void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value) override;
  void DispatchMouse() override;
  void Update() override { Log("Update"); }
  void UpdateTree() override;
  void UnmarkTile() override { Log("UnmarkTile"); }
  void MarkTile() override { Log("MarkTile"); }
  void UnmarkTileTree() override;
  void MarkTileTree() override;
  void Draw() override { Log("Draw"); }
  void DrawTree() override;
  void SetPosition(int32_t x, int32_t y) override;
  void OnLayout() override;
  void MoveTo(int32_t x, int32_t y) override;
  void Relayout() override;
  void Destroy(uint32_t flags) override;

 protected:
  ~RecordingWindow() override;

 private:
  void Log(const std::string& op, const std::string& arg = "");
  void Walk(const std::string& op);
};

// One frame of scripted input: pointer position (field coordinates) and whether each button is down.
struct InputFrame {
  int32_t x, y;
  bool left = false, right = false;
};
// Puts the pointer at (x, y), previous position included, both buttons up.
void ResetInputAt(int32_t x, int32_t y);
// One poll: the previous position moves along, the button states step as the game's poll steps them.
void PollFrame(const InputFrame& frame);

}  // namespace vyktest
