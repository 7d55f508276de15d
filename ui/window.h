// The window tree: every thing on the screen that draws or takes the mouse is a Window under one WindowRoot.
//
// A screen's frame runs three passes over its tree: DispatchWindowMouse, UpdateWindows, then (with the frame
// locked) DrawWindows. Windows report to the screen through WindowCallback and to their parent by Notify.
//
// Coordinates: windows hold play-area positions (screen x - 8, screen y) and add 8 to x when they draw.
//
// Destruction. A window leaves the tree by Destroy(1). The window is torn down at once: its own clean-up
// (a subclass's Destroy, before it calls Window::Destroy), its children, then its removal from the parent,
// which also drops any drag capture it holds; FindChild and every list see it gone at once. During a pass
// (any of the toolkit's pass functions, at any depth) the memory is not freed but kept until the outermost
// pass returns: the window is marked dead, keeps its parent and sibling links, and the walks and the mouse
// protocol call nothing on a dead window. So a handler may destroy itself, a sibling, an ancestor, or the
// source or target of a drag, and nothing is ever called on a freed or dead window. Outside passes the
// memory is freed at once.
//
// Subclasses put their clean-up in a Destroy override that ends by calling Window::Destroy(flags); their C++
// destructors run only when the memory is freed.
//
// One known exception to "one window takes the mouse per pass": a handler may itself clear MouseTaken (the
// slider thumb does while the pointer is off it), letting a window behind take the mouse in the same pass.
//
// Each frame runs the mouse pass, the update pass and, with the frame locked, the draw pass. Every call the walks
// and the mouse protocol make goes through one gate that skips dead windows; a dead window's stale links point at
// memory that also lives until the pass ends, and the outermost pass empties the graveyard when it returns. Also
// sound where the tree would otherwise break: bringing to front a window that is not a child does nothing; adding
// a window that has a parent first removes it there; the passes do nothing without a root; destroying the root
// clears the mouse capture; WindowCallback is never null (an empty function stands in).
#pragma once
#include <cstdint>

enum class WindowState : int32_t {
  Shown = 0,    // takes the mouse, draws itself and its children
  Opening = 1,  // draws itself only
  Hidden = 2,   // draws nothing
  Closing = 3,  // draws itself only
};

class Window {
 public:
  // x, y relative to the parent; with a parent the window is linked at the back of its child list.
  Window(Window* parent, int32_t id, int32_t x, int32_t y, WindowState state);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The virtual operations, in their fixed order. The mouse operations read InputState themselves.
  virtual int32_t HitTest();  // base: 0, never hit
  virtual void OnLeftPress();
  virtual void OnLeftRelease();
  virtual void OnRightPress();
  virtual void OnRightRelease();
  virtual void OnLeftClick();
  virtual void OnRightClick();
  virtual void ReservedA();  // nothing calls it
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnLeftDragBegin();
  virtual void OnRightDragBegin();
  virtual void OnLeftDrag();
  virtual void OnRightDrag();
  virtual void OnLeftDragEnd(Window* target);
  virtual void OnRightDragEnd(Window* target);
  virtual void OnLeftDragEnter(Window* source);
  virtual void ReservedB(Window* window);  // nothing calls it
  virtual void OnRightDragEnter(Window* source);
  virtual void ReservedC(Window* window);  // nothing calls it
  virtual void OnLeftDrop(Window* source);
  virtual void OnRightDrop(Window* source);
  virtual void Notify(Window* sender, int32_t senderId, int32_t code, int32_t value);
  virtual void DispatchMouse();  // the mouse protocol over this window and its subtree
  virtual void Update();
  virtual void UpdateTree();  // children front to back, then own Update; in every state
  virtual void UnmarkTile();
  virtual void MarkTile();
  virtual void UnmarkTileTree();
  virtual void MarkTileTree();
  virtual void Draw();
  virtual void DrawTree();                         // own Draw, then (Shown only) the children back to front
  virtual void SetPosition(int32_t x, int32_t y);  // absolute; base: nothing
  virtual void OnLayout();                         // x, y from the parent, hovered = 0
  virtual void MoveTo(int32_t x, int32_t y);       // SetPosition, then each child's Relayout
  virtual void Relayout();
  // Tears the window down (see the file comment); frees it when bit 0 of flags is set (always passed).
  virtual void Destroy(uint32_t flags);

  // Links child at the front (atBack 0) or the back; returns the new child count. The child's position is
  // not recomputed. A child linked elsewhere is first removed from its old parent; a dead one is refused.
  int32_t AddChild(Window* child, int32_t atBack);
  // Drops the drag captures the child holds and unlinks it. A window that is not a child: nothing.
  void RemoveChild(Window* child);
  // Makes the child front-most (hit first, drawn last); like any removal it drops the child's drag captures.
  void BringToFront(Window* child);
  // The first direct child, front to back, with the id; null when none.
  Window* FindChild(int32_t id);
  // Returns the old state; any state but Shown becomes Opening.
  WindowState Open();
  // Any state but Hidden becomes Closing.
  void Close();
  // True once the window was destroyed during a pass (its memory lives until the pass ends).
  bool IsDead() const { return dead_; }

  int32_t id;  // reported in callbacks, found by FindChild; -1 for none
  WindowState state;
  int32_t hovered;    // hit, and not covered, at the last mouse pass
  uint32_t lastLeft;  // ButtonState stored by each mouse pass that hits this window uncovered
  uint32_t lastRight;
  Window* parent;
  int32_t x, y;            // absolute, play-area coordinates
  int32_t localX, localY;  // relative to the parent
  Window* prevSibling;     // towards the front of the parent's list
  Window* nextSibling;     // towards the back
  int32_t childCount;
  Window* firstChild;  // front-most: hit first, drawn last
  Window* lastChild;   // back-most: hit last, drawn first

 protected:
  // Runs when the memory is freed (after Destroy, at once or at the end of the pass).
  virtual ~Window();
  // The window's own part of the mouse protocol, after its children had theirs (a window that replaces the
  // children's dispatch, as the field root does, still runs this one).
  void DispatchOwnMouse();

 private:
  friend void FreeDeadWindows();
  void Unlink(Window* child, bool keepLinks);
  bool dead_ = false;
  Window* nextDead_ = nullptr;
};

// The class of WindowRoot, the root of a screen's tree: at (0, 0), id -1, Shown, no parent; it takes every
// pointer position and has nothing else of its own.
class RootWindow : public Window {
 public:
  RootWindow();
  int32_t HitTest() override { return 1; }
};

// The codes of WindowCallback reports; what value and extra carry is the sender's. The field root adds its
// own (field/root.h).
enum WindowCode : int32_t {
  kWindowPress = 0,             // a press
  kPickerEnded = kWindowPress,  // a picker ended: reported with its group's id
  kWindowClick = 2,             // a click, or a choice
  kWindowClose = 5,             // closed by a right click
  kWindowChoose = 7,            // a second click on the selected row
};

// The screen's report function: control id, code (a WindowCode), value, extra.
using WindowCallbackFn = void (*)(int32_t id, int32_t code, int32_t value, int32_t extra);

// The root of the current screen's tree, null when no screen has one.
extern Window* WindowRoot;
// Never null: an empty function stands in while no screen has set one.
extern WindowCallbackFn WindowCallback;
// The mouse capture.
extern int32_t MouseTaken;
extern int32_t LeftDragActive;
extern int32_t RightDragActive;
extern Window* LeftDragSource;
extern Window* RightDragSource;

WindowCallbackFn GetWindowCallback();
// A null callback is replaced by the empty one.
void SetWindowCallback(WindowCallbackFn callback);
// The callback that does nothing (the retry screen parks the tree on it).
void NoWindowCallback(int32_t id, int32_t code, int32_t value, int32_t extra);

void ClearMouseCapture();
// Stores the callback, destroys the current tree, creates a new root and clears the capture.
void CreateWindowRoot(WindowCallbackFn callback);
// Destroys the tree, if any; the root becomes null and the capture is cleared.
void DestroyWindowRoot();
// The passes; each does nothing while there is no root.
void DispatchWindowMouse();
// UpdateWindows also renders the frame's share of the glyphs queued by PrepareGlyphs (gfx/text.h).
void UpdateWindows();
void DrawWindows();  // the frame must be locked
void UnmarkAllTiles();
void MarkAllTiles();

// Frees the windows destroyed during the pass now ending; the pass functions call it when the outermost
// pass returns. Nothing to do outside passes.
void FreeDeadWindows();
// How many windows wait to be freed (for tests).
int32_t DeadWindowCount();
