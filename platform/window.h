// The one main window and its event queue.
#pragma once
#include <cstdint>

namespace plat {

enum class EventType : uint8_t {
  None,
  Destroy,       // the window is gone
  Paint,         // the window must be redrawn (also after it was shown again)
  ActivateApp,   // value 1: the program became active, 0: another program did
  NcActivate,    // value 1: the window gained activation, 0: it lost it
  KeyDown,       // value: key code (input.h)
  KeyUp,
  SysKeyDown,    // a key with Alt held
  SysKeyUp,
  DeviceChange,  // value: kDeviceArrival or kDeviceRemoval
  Close,         // the window manager or another program asks the window to close
  Quit,          // the quit message: the queue's last word
  MouseMove,     // x, y: cursor position on the 640 x 480 picture
  ButtonDown,    // value: kKeyLButton or kKeyRButton
  ButtonUp,
  Registered,    // the registered window message (value: its id)
};

inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceRemoval = 0x8004;

struct Event {
  EventType type = EventType::None;
  uint32_t value = 0;
  int32_t x = 0;
  int32_t y = 0;
};

struct WindowDesc {
  const char* className;  // CP932
  const char* title;      // CP932
  bool topmost;
  bool fullscreen;
};

bool CreateMainWindow(const WindowDesc& desc);
bool HasMainWindow();
// Destroys the window; a Destroy event follows in the queue.
void DestroyMainWindow();
void MinimiseMainWindow();
// Shows the window normally again (restored from minimised, raised).
void ShowMainWindow();
bool MainWindowMinimised();

// The id of a registered message name; the same name gives the same id.
uint32_t RegisterMessageName(const char* name);

// True when an event waits (never blocks).
bool PeekEvent();
// Takes the next event; false when the queue is empty.
bool TakeEvent(Event* event);
// Puts an event at the end of the queue (from any thread).
void PostEvent(const Event& event);
void PostQuit();
// The default handling of an event the program does not consume: a close request destroys the window.
void DefaultEventHandling(const Event& event);

// Single instance, by window class, among the programs of the same user.
// Claims the class for this process: another instance can then find it, raise it or ask it to close. When it
// fails, lockHeld (when given) tells whether that was because another program kept the claim's lock past the
// wait (a start stopped in the middle of its claim): then nobody can tell whether a game runs.
bool ClaimWindowClass(const char* className, bool* lockHeld = nullptr);
bool WindowClassRunning(const char* className);
// True when a program of this user holds the class, whether or not it answers.
bool WindowClassHeld(const char* className);
bool RaiseRunningWindow(const char* className);
bool AskRunningWindowToClose(const char* className);
// Asks the program that holds the class to close and waits until that process has ended, waitMs at most in
// all (real time, also in the headless backend: it waits for another process).
enum class CloseOutcome {
  NotRunning,    // no program of this user holds the class
  Closed,        // it answered and its process has ended
  NoAnswer,      // it holds the class but did not answer the request within 2 s (or the wait)
  StillRunning,  // it answered, but its process had not ended when the wait was over
};
CloseOutcome CloseRunningWindow(const char* className, uint32_t waitMs);

}  // namespace plat
