// The one main window and its event queue.
//
// Single instance: the window class is claimed when the main window is created, by listening on a local socket
// vykran-CLASS.sock in $XDG_RUNTIME_DIR when that is a folder of ours we may write to, otherwise in a private
// folder of our own under $TMPDIR (or /tmp): vykran-UID/, or, when that is somebody else's or no real folder, the
// first of vykran-UID-1/ to vykran-UID-9/ that is ours or can be made (every start walks the same names, so all
// meet in one; the trace line "instance-folder FOLDER (WHY)" and one line on stderr say so). A lock file
// serialises two starts (a claim waits at most 5 s for it); a socket nobody accepts on is stale and replaced. A
// start checks for a running game before the insert-disc loop; when its own claim at window creation fails because
// another start claimed first, it raises that game and ends. A start that cannot tell whether another game runs
// ends with status 1 and says why on stderr: a program of the user holds the socket but does not answer
// (instance-held), or another program keeps the claim's lock past every try (instance-lock-held). A claim that
// fails with nobody holding the socket is tried again; only when no socket can be made at all does the game run
// without the check, and says so (instance-unguarded). Requests (ping, raise, close) are answered only for a peer
// of the same user (SO_PEERCRED), all clients side by side (poll): an idle client keeps only its own place, for 2
// s at most, and never delays another's answer.
//
// CloseRunningWindow takes the holder's process id from the connection (SO_PEERCRED), holds the process by a
// process descriptor before it asks, and after the answer waits on that descriptor, in real time and bounded,
// until the process has ended (a zombie has ended); a holder that does not answer within 2 s is not waited for.
// The game acts on "close" as on the window manager's close: the pump destroys the window, the quit message
// follows, and the game leaves in order (status 0).
#pragma once
#include <cstdint>

namespace plat {

enum class EventType : uint8_t {
  None,
  Destroy,      // the window is gone
  Paint,        // the window must be redrawn (also after it was shown again)
  ActivateApp,  // value 1: the program became active, 0: another program did
  NcActivate,   // value 1: the window gained activation, 0: it lost it
  KeyDown,      // value: key code (input.h)
  KeyUp,
  SysKeyDown,  // a key with Alt held
  SysKeyUp,
  DeviceChange,  // value: kDeviceArrival or kDeviceRemoval
  Close,         // the window manager or another program asks the window to close
  Quit,          // the quit message: the queue's last word
  MouseMove,     // x, y: cursor position on the 640 x 480 picture
  ButtonDown,    // value: kKeyLButton or kKeyRButton
  ButtonUp,
  Registered,  // the registered window message (value: its id)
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
