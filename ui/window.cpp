// The window tree, its mouse protocol and its passes.
#include "ui/window.h"

#include "base/files.h"
#include "gfx/input.h"
#include "gfx/text.h"

Window* WindowRoot = nullptr;
WindowCallbackFn WindowCallback = NoWindowCallback;
int32_t MouseTaken = 0;
int32_t LeftDragActive = 0;
int32_t RightDragActive = 0;
Window* LeftDragSource = nullptr;
Window* RightDragSource = nullptr;

namespace {

// Passes running now (a handler may start another pass, so this counts).
int32_t g_passDepth = 0;
// Windows destroyed during the running passes, freed when the outermost one returns.
Window* g_deadWindows = nullptr;
int32_t g_deadCount = 0;

// Every call that the walks and the mouse protocol make on a window goes through here: a dead window (or
// none) gets nothing.
template <typename... Params, typename... Args>
void Call(Window* w, void (Window::*op)(Params...), Args... args) {
  if (w && !w->IsDead()) (w->*op)(args...);
}

// A pass function's frame: the outermost one frees what the pass destroyed.
struct PassScope {
  PassScope() { ++g_passDepth; }
  ~PassScope() {
    if (--g_passDepth == 0) FreeDeadWindows();
  }
};

// The per-button view of the protocol: 0 left, 1 right.
struct ButtonOps {
  void (Window::*press)();
  void (Window::*release)();
  void (Window::*click)();
  void (Window::*dragBegin)();
  void (Window::*drag)();
  void (Window::*dragEnd)(Window*);
  void (Window::*dragEnter)(Window*);
  void (Window::*drop)(Window*);
};
const ButtonOps kButtonOps[2] = {
    {&Window::OnLeftPress, &Window::OnLeftRelease, &Window::OnLeftClick, &Window::OnLeftDragBegin,
     &Window::OnLeftDrag, &Window::OnLeftDragEnd, &Window::OnLeftDragEnter, &Window::OnLeftDrop},
    {&Window::OnRightPress, &Window::OnRightRelease, &Window::OnRightClick, &Window::OnRightDragBegin,
     &Window::OnRightDrag, &Window::OnRightDragEnd, &Window::OnRightDragEnter, &Window::OnRightDrop},
};

uint32_t S(int b) { return b == 0 ? InputState.left : InputState.right; }
uint32_t L(const Window* w, int b) { return b == 0 ? w->lastLeft : w->lastRight; }
int32_t& A(int b) { return b == 0 ? LeftDragActive : RightDragActive; }
Window*& Src(int b) { return b == 0 ? LeftDragSource : RightDragSource; }
bool Down(uint32_t s) { return s == kButtonPressed || s == kButtonHeld; }
bool PointerMoved() {
  return InputState.fieldX != InputState.prevFieldX || InputState.fieldY != InputState.prevFieldY;
}

void BeginDrag(int b, Window* w) {
  A(b) = 1;
  Src(b) = w;
  Call(w, kButtonOps[b].dragBegin);
}

void EndDrag(int b) {
  Src(b) = nullptr;
  A(b) = 0;
}

// The b-drag's button was released over w: the source's end with w as target, w's drop, and the drag ends.
// A source that went away in the meantime took its capture with it: then nothing is sent.
void DropOn(int b, Window* w) {
  Window* source = Src(b);
  if (A(b) && source) {
    Call(source, kButtonOps[b].dragEnd, w);
    Call(w, kButtonOps[b].drop, source);
  }
  EndDrag(b);
}

// The pointer has entered w during the b-drag.
void DragEntered(int b, Window* w) {
  Call(w, kButtonOps[b].dragEnter, Src(b));
  if (S(b) == kButtonReleased) DropOn(b, w);
}

// The pointer stays on w during the b-drag.
void DragStays(int b, Window* w) {
  if (S(b) == kButtonReleased) {
    DropOn(b, w);
  } else if (Src(b) == w && PointerMoved()) {
    Call(w, kButtonOps[b].drag);
  }
}

}  // namespace

void NoWindowCallback(int32_t, int32_t, int32_t, int32_t) {}
WindowCallbackFn GetWindowCallback() { return WindowCallback; }
void SetWindowCallback(WindowCallbackFn callback) { WindowCallback = callback ? callback : NoWindowCallback; }

// ---- construction, the child list, destruction ----

Window::Window(Window* parent, int32_t id, int32_t x, int32_t y, WindowState state)
    : id(id),
      state(state),
      hovered(0),
      lastLeft(kButtonUp),
      lastRight(kButtonUp),
      parent(nullptr),
      x(x),
      y(y),
      localX(x),
      localY(y),
      prevSibling(nullptr),
      nextSibling(nullptr),
      childCount(0),
      firstChild(nullptr),
      lastChild(nullptr) {
  if (parent) {
    this->x = parent->x + x;
    this->y = parent->y + y;
    parent->AddChild(this, 1);
  }
}

Window::~Window() = default;

int32_t Window::AddChild(Window* child, int32_t atBack) {
  if (!child || child == this || child->dead_ || dead_) return childCount;
  if (child->parent) child->parent->RemoveChild(child);
  if (!firstChild) {
    firstChild = lastChild = child;
    child->prevSibling = child->nextSibling = nullptr;
  } else if (atBack) {
    lastChild->nextSibling = child;
    child->prevSibling = lastChild;
    child->nextSibling = nullptr;
    lastChild = child;
  } else {
    child->nextSibling = firstChild;
    child->prevSibling = nullptr;
    firstChild->prevSibling = child;
    firstChild = child;
  }
  child->parent = this;
  return ++childCount;
}

void Window::RemoveChild(Window* child) {
  // A dead window still names its parent but is no longer in its list.
  if (!child || child->dead_ || child->parent != this) return;
  Unlink(child, false);
}

void Window::Unlink(Window* child, bool keepLinks) {
  if (LeftDragSource == child) {
    LeftDragSource = nullptr;
    LeftDragActive = 0;
  }
  if (RightDragSource == child) {
    RightDragSource = nullptr;
    RightDragActive = 0;
  }
  if (child->prevSibling) {
    child->prevSibling->nextSibling = child->nextSibling;
  } else {
    firstChild = child->nextSibling;
  }
  if (child->nextSibling) {
    child->nextSibling->prevSibling = child->prevSibling;
  } else {
    lastChild = child->prevSibling;
  }
  // A window destroyed during a pass keeps its links, stale but pointing at memory that lives until the pass
  // ends, so that a walk standing on it can go on and handler code running on it can still reach its parent.
  if (!keepLinks) {
    child->prevSibling = nullptr;
    child->nextSibling = nullptr;
    child->parent = nullptr;
  }
  --childCount;
}

void Window::BringToFront(Window* child) {
  if (!child || child->dead_ || child->parent != this) return;
  RemoveChild(child);
  AddChild(child, 0);
}

Window* Window::FindChild(int32_t wanted) {
  for (Window* c = firstChild; c; c = c->nextSibling) {
    if (c->id == wanted) return c;
  }
  return nullptr;
}

WindowState Window::Open() {
  WindowState old = state;
  if (state != WindowState::Shown) state = WindowState::Opening;
  return old;
}

void Window::Close() {
  if (state != WindowState::Hidden) state = WindowState::Closing;
}

void Window::Destroy(uint32_t flags) {
  if (dead_) return;
  // Marked first: nothing is dispatched to it again, also from its children's clean-up.
  dead_ = true;
  for (Window* c = firstChild; c;) {
    Window* next = c->nextSibling;
    c->Destroy(1);
    c = next;
  }
  // Only a window whose memory waits for the pass's end keeps its links.
  if (parent) parent->Unlink(this, g_passDepth > 0 && (flags & 1));
  if (!(flags & 1)) {
    dead_ = false;  // torn down, but the owner keeps the memory
    return;
  }
  if (g_passDepth > 0) {
    nextDead_ = g_deadWindows;
    g_deadWindows = this;
    ++g_deadCount;
  } else {
    delete this;
  }
}

void FreeDeadWindows() {
  while (g_deadWindows) {
    Window* w = g_deadWindows;
    g_deadWindows = w->nextDead_;
    --g_deadCount;
    delete w;
  }
}

int32_t DeadWindowCount() { return g_deadCount; }

// ---- the base operations ----

int32_t Window::HitTest() { return 0; }
void Window::OnLeftPress() {}
void Window::OnLeftRelease() {}
void Window::OnRightPress() {}
void Window::OnRightRelease() {}
void Window::OnLeftClick() {}
void Window::OnRightClick() {}
void Window::ReservedA() {}
void Window::OnMouseEnter() {}
void Window::OnMouseLeave() {}
void Window::OnLeftDragBegin() {}
void Window::OnRightDragBegin() {}
void Window::OnLeftDrag() {}
void Window::OnRightDrag() {}
void Window::OnLeftDragEnd(Window*) {}
void Window::OnRightDragEnd(Window*) {}
void Window::OnLeftDragEnter(Window*) {}
void Window::ReservedB(Window*) {}
void Window::OnRightDragEnter(Window*) {}
void Window::ReservedC(Window*) {}
void Window::OnLeftDrop(Window*) {}
void Window::OnRightDrop(Window*) {}
void Window::Notify(Window*, int32_t, int32_t, int32_t) {}
void Window::Update() {}
void Window::UnmarkTile() {}
void Window::MarkTile() {}
void Window::Draw() {}
void Window::SetPosition(int32_t, int32_t) {}

// ---- the mouse protocol ----

void Window::DispatchMouse() {
  if (state != WindowState::Shown) return;
  // Children first, front-most first; the next one is read before the call.
  for (Window* c = firstChild; c;) {
    Window* next = c->nextSibling;
    Call(c, &Window::DispatchMouse);
    c = next;
  }
  DispatchOwnMouse();
}

void Window::DispatchOwnMouse() {
  if (dead_) return;
  const bool hit = HitTest() != 0;

  if (!hit) {
    if (hovered) {
      // The pointer has left this window.
      bool released = false;
      for (int b = 0; b < 2; ++b) {
        if (S(b) == kButtonHeld) {
          if (!A(b)) BeginDrag(b, this);
          if (Src(b) == this) Call(this, kButtonOps[b].drag);
        } else if (S(b) == kButtonReleased && !A(b)) {
          Call(this, kButtonOps[b].release);
          released = true;
        }
      }
      // A drag source that the pointer leaves gets no leave while its drag goes on.
      if (released || (LeftDragSource != this && RightDragSource != this)) Call(this, &Window::OnMouseLeave);
      hovered = 0;
    } else {
      for (int b = 0; b < 2; ++b) {
        if (A(b) && Src(b) == this) Call(this, kButtonOps[b].drag);
      }
    }
    return;
  }

  if (MouseTaken) {
    // Covered: a child, or a window in front, took the mouse in this pass.
    if ((LeftDragSource == this || RightDragSource == this) && PointerMoved()) {
      // Both drags' moves go to this window, whichever of them it is the source of.
      if (LeftDragActive) Call(this, &Window::OnLeftDrag);
      if (RightDragActive) Call(this, &Window::OnRightDrag);
    } else if (hovered) {
      for (int b = 0; b < 2; ++b) {
        if (Down(S(b)) && !A(b)) {
          BeginDrag(b, this);
          Call(this, kButtonOps[b].drag);
        }
      }
      // Left out only when a handler ended a drag it had just begun.
      bool undragged = false;
      for (int b = 0; b < 2; ++b) undragged = undragged || (Down(S(b)) && !A(b));
      if (!undragged) Call(this, &Window::OnMouseLeave);
      hovered = 0;
    }
    return;
  }

  if (!hovered) {
    // The pointer has entered this window.
    if (LeftDragActive) {
      DragEntered(0, this);
      if (RightDragActive) DragEntered(1, this);
    } else if (RightDragActive) {
      DragEntered(1, this);
    } else {
      Call(this, &Window::OnMouseEnter);
      for (int b = 0; b < 2; ++b) {
        if (S(b) == kButtonPressed) {
          Call(this, kButtonOps[b].press);
        } else if (S(b) == kButtonReleased) {
          Call(this, kButtonOps[b].release);  // never a click: the press was not seen here
        }
      }
    }
  } else {
    // The pointer stays on this window.
    if (LeftDragActive) {
      DragStays(0, this);
      if (RightDragActive) DragStays(1, this);
    } else if (RightDragActive) {
      DragStays(1, this);
    } else {
      for (int b = 0; b < 2; ++b) {
        const uint32_t s = S(b);
        if (s == kButtonPressed) {
          Call(this, kButtonOps[b].press);
        } else if (s == kButtonReleased) {
          Call(this, kButtonOps[b].release);
          if (Down(L(this, b))) Call(this, kButtonOps[b].click);
        } else if (s == kButtonHeld && PointerMoved()) {
          BeginDrag(b, this);
          Call(this, kButtonOps[b].drag);
        }
      }
    }
  }

  hovered = 1;
  lastLeft = S(0);
  lastRight = S(1);
  MouseTaken = 1;
}

// ---- the other walks ----

void Window::UpdateTree() {
  for (Window* c = firstChild; c;) {
    Window* next = c->nextSibling;
    Call(c, &Window::UpdateTree);
    c = next;
  }
  Call(this, &Window::Update);
}

void Window::UnmarkTileTree() {
  for (Window* c = firstChild; c;) {
    Window* next = c->nextSibling;
    Call(c, &Window::UnmarkTileTree);
    c = next;
  }
  Call(this, &Window::UnmarkTile);
}

void Window::MarkTileTree() {
  for (Window* c = firstChild; c;) {
    Window* next = c->nextSibling;
    Call(c, &Window::MarkTileTree);
    c = next;
  }
  Call(this, &Window::MarkTile);
}

void Window::DrawTree() {
  if (RetryScreenActive || state == WindowState::Hidden) return;
  Call(this, &Window::Draw);
  if (dead_ || state != WindowState::Shown) return;
  // Back-most first, so the front-most end on top; the next one is read after the call.
  for (Window* c = lastChild; c; c = c->prevSibling) Call(c, &Window::DrawTree);
}

void Window::OnLayout() {
  if (parent) {
    x = parent->x + localX;
    y = parent->y + localY;
  } else {
    x = localX;
    y = localY;
  }
  hovered = 0;
}

void Window::MoveTo(int32_t newX, int32_t newY) {
  SetPosition(newX, newY);
  for (Window* c = firstChild; c; c = c->nextSibling) Call(c, &Window::Relayout);
}

void Window::Relayout() {
  if (parent) {
    x = parent->x + localX;
    y = parent->y + localY;
  } else {
    x = localX;
    y = localY;
  }
  hovered = 0;
  OnLayout();
  for (Window* c = firstChild; c; c = c->nextSibling) Call(c, &Window::Relayout);
}

// ---- the root and the toolkit functions ----

RootWindow::RootWindow() : Window(nullptr, -1, 0, 0, WindowState::Shown) {}

void ClearMouseCapture() {
  MouseTaken = 0;
  LeftDragActive = 0;
  RightDragActive = 0;
  LeftDragSource = nullptr;
  RightDragSource = nullptr;
}

void CreateWindowRoot(WindowCallbackFn callback) {
  SetWindowCallback(callback);
  if (WindowRoot) WindowRoot->Destroy(1);
  WindowRoot = new RootWindow();
  ClearMouseCapture();
}

void DestroyWindowRoot() {
  if (WindowRoot) {
    Window* root = WindowRoot;
    WindowRoot = nullptr;
    root->Destroy(1);
  }
  // The root itself may hold a drag; no capture outlives its window.
  ClearMouseCapture();
}

void DispatchWindowMouse() {
  MouseTaken = 0;
  if (!WindowRoot) return;
  PassScope pass;
  Call(WindowRoot, &Window::DispatchMouse);
}

void UpdateWindows() {
  if (!WindowRoot) return;
  {
    PassScope pass;
    Call(WindowRoot, &Window::UpdateTree);
  }
  // The glyphs of texts a screen will show soon, a few a frame (gfx/text.h).
  RenderPreparedGlyphs();
}

void DrawWindows() {
  if (!WindowRoot) return;
  PassScope pass;
  Call(WindowRoot, &Window::DrawTree);
}

void UnmarkAllTiles() {
  if (!WindowRoot) return;
  PassScope pass;
  Call(WindowRoot, &Window::UnmarkTileTree);
}

void MarkAllTiles() {
  if (!WindowRoot) return;
  PassScope pass;
  Call(WindowRoot, &Window::MarkTileTree);
}
