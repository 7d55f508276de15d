// The headless backend: a virtual clock that sleeping advances at once, input and message-box answers from
// a script, and a trace of what the program showed.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/headless/internal.h"
#include "platform/image.h"
#include "platform/input.h"

namespace plat::headless {
namespace {

// Runs a program without a real screen or user: a script supplies the input, a virtual clock
// supplies the time, and a trace records what was shown. Sleep moves the clock on, runs the script
// steps that have come due and then checks how long ago the script ended; Poll only runs due
// steps. Script steps and Apply share Execute, which turns most commands into posted events. The
// state sits in one object with one non-recursive mutex, and helpers such as FaultSet and
// QueueAnswer lock it themselves, so it must be released before they are called.
struct Step {
  // Chooses what the moment is compared with: the count of presents when true, the clock in
  // milliseconds when false.
  bool byFrame = false;
  uint32_t at = 0;
  std::string command;
  // Line number in the script text, counted from 1, for the script-error trace.
  int line = 0;
};

struct State {
  std::mutex lock;
  uint32_t clock = 1000;
  bool realPace = false;
  std::deque<Step> script;
  bool scriptLoaded = false;
  // The clock when the last step was taken or the script was loaded. Idle time is measured from
  // here, so it starts equal to the clock.
  uint32_t lastStepTime = 1000;
  std::deque<BoxAnswer> answers;
  // Boxes given a default answer since a queued answer was last used.
  int unansweredInARow = 0;
  std::vector<std::string> trace;
  std::set<std::string> faults;
  uint32_t presents = 0;
  // Virtual milliseconds the program may go on sleeping after the last script step; 600000 is ten
  // minutes.
  uint32_t idleLimit = 600000;
  bool echo = false;
  // While this is false, masks is ignored and the pixel faults decide the format.
  bool masksChosen = false;
  PixelMasks masks = kMasks565;
  int rowPadding = 0;  // extra pixels at the end of each row of new surfaces (PadSurfaceRows)
};
State& S() {
  // Never deleted, so the state outlives static destruction.
  static State* s = new State;
  return *s;
}

// Only the exact lower-case words match; on failure out is left untouched.
bool ParseAnswer(const std::string& word, BoxAnswer* out) {
  static const struct { const char* name; BoxAnswer a; } kAnswers[] = {
      {"ok", BoxAnswer::Ok}, {"cancel", BoxAnswer::Cancel}, {"retry", BoxAnswer::Retry},
      {"yes", BoxAnswer::Yes}, {"no", BoxAnswer::No}};
  for (const auto& a : kAnswers) {
    if (word == a.name) {
      *out = a.a;
      return true;
    }
  }
  return false;
}

struct KeyName {
  const char* name;
  int code;
};
// Names here must be in upper case, because ParseKey raises its input before comparing. Several
// names may share one code.
const KeyName kKeyNames[] = {
    {"ESCAPE", kKeyEscape}, {"ESC", kKeyEscape}, {"RETURN", kKeyReturn}, {"ENTER", kKeyReturn},
    {"SPACE", kKeySpace}, {"TAB", kKeyTab}, {"BACK", kKeyBack}, {"SHIFT", kKeyShift}, {"CONTROL", kKeyControl},
    {"CTRL", kKeyControl}, {"UP", kKeyUp}, {"DOWN", kKeyDown}, {"LEFT", kKeyLeft}, {"RIGHT", kKeyRight},
    {"PAGEUP", kKeyPageUp}, {"PRIOR", kKeyPageUp}, {"PAGEDOWN", kKeyPageDown}, {"NEXT", kKeyPageDown},
    {"HOME", kKeyHome}, {"END", kKeyEnd}, {"INSERT", kKeyInsert}, {"DELETE", kKeyDelete},
    {"NUMLOCK", kKeyNumLock}, {"MULTIPLY", kKeyMultiply}, {"ADD", kKeyAdd}, {"SUBTRACT", kKeySubtract},
    {"DECIMAL", kKeyDecimal}, {"DIVIDE", kKeyDivide},
};

bool ParseKey(std::string name, int* code) {
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& k : kKeyNames) {
    if (name == k.name) {
      *code = k.code;
      return true;
    }
  }
  // A letter or digit is its own key code, so both a and A give 65.
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    *code = name[0];
    return true;
  }
  // Exactly one digit is accepted: NUMPAD7 gives kKeyNumpad0 + 7, while NUMPAD12 has eight
  // characters and ends up refused.
  if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && std::isdigit(static_cast<unsigned char>(name[6]))) {
    *code = kKeyNumpad0 + (name[6] - '0');
    return true;
  }
  // A lone F was already taken as a letter above. F12 gives kKeyF1 + 11; F13 is out of range, and
  // FOO is refused because atoi gives 0.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) {
      *code = kKeyF1 + n - 1;
      return true;
    }
  }
  return false;
}

// Takes a one-shot fault: true once after it was injected.
bool TakeFault(const std::string& name) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // erase reports how many entries it removed, so the test and the removal happen under one lock
  // and two callers cannot take the same fault.
  return s.faults.erase(name) != 0;
}

// The screen's masks: those the control API chose, else those the faults name, else 5-6-5.
PixelMasks ChosenMasks() {
  {
    // The lock ends with this block because FaultSet below takes it again, and a std::mutex cannot
    // be locked twice by one thread.
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.masksChosen) return s.masks;
  }
  // With several pixel faults set, the first test that matches wins: depth-24, then pixels-other,
  // then pixels-555.
  if (FaultSet("depth-24")) return PixelMasks{24, 0xFF0000, 0x00FF00, 0x0000FF};
  if (FaultSet("pixels-other")) return PixelMasks{16, 0x0F00, 0x00F0, 0x000F};
  if (FaultSet("pixels-555")) return kMasks555;
  return kMasks565;
}

// Runs one script command now. Caller holds no lock.
bool Execute(const std::string& command, std::string* error) {
  // Arguments are split at white space and words beyond the expected ones are ignored, so a path
  // given to snap ends at its first space.
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  // Returns false itself, so a branch can report and leave in one statement. error may be null.
  auto fail = [&](const char* why) {
    if (error) *error = std::string(why) + ": " + command;
    return false;
  };
  if (verb == "key") {
    std::string name, dir;
    in >> name >> dir;
    bool alt = false;
    // Only these two spellings are stripped; Alt+F4 keeps its prefix and fails as an unknown key.
    if (name.rfind("alt+", 0) == 0 || name.rfind("ALT+", 0) == 0) {
      alt = true;
      name = name.substr(4);
    }
    int code = 0;
    if (!ParseKey(name, &code)) return fail("unknown key");
    if (dir != "down" && dir != "up") return fail("key wants down or up");
    bool down = dir == "down";
    // The state changes before the event is queued, so code handling the event already finds the
    // key in its new state.
    detail::SetKeyState(code, down);
    // The alt+ prefix only selects the system key events; the Alt key's own state is not changed.
    EventType type = alt ? (down ? EventType::SysKeyDown : EventType::SysKeyUp)
                         : (down ? EventType::KeyDown : EventType::KeyUp);
    PostEvent(Event{type, static_cast<uint32_t>(code)});
    return true;
  }
  if (verb == "mouse") {
    int x, y;
    if (!(in >> x >> y)) return fail("mouse wants X Y");
    detail::SetCursorState(x, y);
    PostEvent(Event{EventType::MouseMove, 0, x, y});
    return true;
  }
  if (verb == "button") {
    std::string which, dir;
    in >> which >> dir;
    // Zero marks an unknown button, which the next test refuses.
    int code = which == "left" ? kKeyLButton : which == "right" ? kKeyRButton : 0;
    if (!code || (dir != "down" && dir != "up")) return fail("button wants left|right down|up");
    detail::SetKeyState(code, dir == "down");
    PostEvent(Event{dir == "down" ? EventType::ButtonDown : EventType::ButtonUp, static_cast<uint32_t>(code)});
    return true;
  }
  if (verb == "focus") {
    std::string what;
    in >> what;
    if (what == "lost") {
      PostEvent(Event{EventType::NcActivate, 0});
      PostEvent(Event{EventType::ActivateApp, 0});
    } else if (what == "gained") {
      // The window is shown before the activation events are queued, and the paint request is
      // queued behind them.
      ShowMainWindow();
      PostEvent(Event{EventType::NcActivate, 1});
      PostEvent(Event{EventType::ActivateApp, 1});
      PostEvent(Event{EventType::Paint});
    } else {
      return fail("focus wants lost or gained");
    }
    return true;
  }
  // Both words only post a Close event; what follows is up to the program.
  if (verb == "close" || verb == "quit") {
    PostEvent(Event{EventType::Close});
    return true;
  }
  if (verb == "device") {
    std::string what;
    in >> what;
    if (what == "arrival") {
      PostEvent(Event{EventType::DeviceChange, kDeviceArrival});
    } else if (what == "removal") {
      PostEvent(Event{EventType::DeviceChange, kDeviceRemoval});
    } else {
      return fail("device wants arrival or removal");
    }
    return true;
  }
  if (verb == "snap") {
    std::string path;
    in >> path;
    if (path.empty()) return fail("snap wants a path");
    // False means there was no screen to copy. That is traced but does not count as a script
    // error.
    if (!SnapDisplay(path)) Trace("snap-skipped %s", path.c_str());
    return true;
  }
  if (verb == "answer") {
    std::string word;
    in >> word;
    BoxAnswer a;
    if (!ParseAnswer(word, &a)) return fail("unknown answer");
    // Joins the same queue as the script's own answer lines, but only when this step runs.
    QueueAnswer(a);
    return true;
  }
  if (verb == "fault") {
    std::string name;
    in >> name;
    if (name.empty()) return fail("fault wants a name");
    InjectFault(name);
    return true;
  }
  if (verb == "clear-fault") {
    std::string name;
    in >> name;
    if (name.empty()) return fail("clear-fault wants a name");
    ClearFault(name);
    return true;
  }
  return fail("unknown command");
}

// Runs every script step that is due, in order: a step waits until its moment, and the steps after it wait
// behind it.
void RunDueSteps() {
  for (;;) {
    Step step;
    {
      State& s = S();
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.script.empty()) return;
      const Step& front = s.script.front();
      // Only the front step is tested: if a step at 5000 ms stands before one at 2000 ms, both run
      // once the clock reaches 5000.
      bool due = front.byFrame ? s.presents >= front.at : s.clock >= front.at;
      if (!due) return;
      // The step is copied out because front refers into the deque and dies with pop_front, and
      // because Execute needs the lock to be free.
      step = front;
      s.script.pop_front();
      s.lastStepTime = s.clock;
    }
    std::string error;
    // LoadScript checks the form of a line but not its command, so a misspelt command shows up
    // only here. It is traced and the script goes on.
    if (!Execute(step.command, &error)) Trace("script-error line %d: %s", step.line, error.c_str());
  }
}

void CheckIdleLimit() {
  State& s = S();
  bool over;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Runs without a script, with steps still waiting, or at real pace are exempt. With the last
    // step at 5000 and the default limit, the run ends once the clock is past 605000.
    over = s.scriptLoaded && s.script.empty() && !s.realPace && s.clock - s.lastStepTime > s.idleLimit;
  }
  // Handled after the lock is released, since recording a trace line takes the same lock.
  if (over) {
    Trace("headless-limit: the script ended long ago");
    ExitProcess(124);
  }
}

// Moves the clock on by ms, stopping at every periodic timer due on the way: the audio is mixed up to that
// moment and the timer runs there, so that what a tick sees does not depend on how the sleeps were cut.
void PassTime(uint32_t ms) {
  State& s = S();
  bool real;
  uint32_t now;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    real = s.realPace;
    now = s.clock;
  }
  uint32_t left = ms;
  // The body runs at least once, so a sleep of 0 still reports the current moment. With 50 ms to
  // pass and a timer due in 20, the first pass moves 20 and the next starts with 30 left. A step
  // must never exceed left, or the unsigned subtraction would wrap.
  do {
    uint32_t step = detail::MillisToNextTimer(now, left);
    {
      std::lock_guard<std::mutex> guard(s.lock);
      // Adds to the shared clock instead of storing a value computed from now, so time passed by
      // another thread in between is kept.
      s.clock += step;
      now = s.clock;
    }
    // The real wait happens outside the lock, so other threads can read the clock meanwhile.
    if (real && step) std::this_thread::sleep_for(std::chrono::milliseconds(step));
    left -= step;
    // Called without the lock, so that a timer running here can ask for the time.
    detail::VirtualTimePassed(now);
  } while (left > 0);
}

// Answers the platform calls without any device: an operation succeeds unless an injected fault
// says otherwise, and the window operations have nothing to do.
class HeadlessBackend : public detail::Backend {
 public:
  BackendKind Kind() const override { return BackendKind::Headless; }
  uint32_t Millis() override {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.clock;
  }
  void Sleep(uint32_t ms) override {
    // The order matters: steps are compared with the clock after the sleep, and a step that runs
    // now restarts the idle time before the limit is checked. A step due in the middle of a long
    // sleep runs at its end.
    PassTime(ms);
    RunDueSteps();
    CheckIdleLimit();
  }
  // No time passes here, so this picks up steps made due by presents or by earlier clock moves.
  void Poll() override { RunDueSteps(); }
  bool CreateWindow(const WindowDesc&) override { return !FaultSet("window"); }
  void DestroyWindow() override {}
  void Minimise() override {}
  void Show() override {}
  int32_t DisplayFault(detail::DisplayOp op) override {
    using detail::DisplayOp;
    // Taken on whichever display operation comes next. It only marks the surfaces lost; the
    // operation's own result still comes from the switch.
    if (TakeFault("surface-lost")) detail::NoteSurfacesLost();
    switch (op) {
      case DisplayOp::Open: return FaultSet("display-open") ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::TakeScreen: return FaultSet("display-exclusive") ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::CreatePrimary: return FaultSet("display-primary") ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::CreateSurface: return FaultSet("display-surface") ? kDisplayOutOfMemory : kDisplayOk;
      case DisplayOp::Lock:
        // Tested first, so locks failing for this reason do not use up a pending still-drawing
        // fault.
        if (FaultSet("display-lock")) return kDisplayGeneric;
        return TakeFault("still-drawing") ? kDisplayStillDrawing : kDisplayOk;
      case DisplayOp::Blit:
        return TakeFault("still-drawing") ? kDisplayStillDrawing : kDisplayOk;
      case DisplayOp::Fill:
      case DisplayOp::Check: return kDisplayOk;
    }
    return kDisplayOk;
  }
  bool SetDisplayMode(int width, int height, int bits) override {
    // The second fault refuses just this one size, at any bit depth, so another size can still be
    // set.
    if (FaultSet("display-mode") || (FaultSet("display-mode-640") && width == 640 && height == 480)) {
      Trace("display-mode-refused %d %d %d", width, height, bits);
      return false;
    }
    Trace("display-mode %d %d %d", width, height, bits);
    return true;
  }
  PixelMasks ScreenMasks() override { return ChosenMasks(); }
  int SurfaceRowPadding() override {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().rowPadding;
  }
  void ShowScreen(const uint16_t*, int, int, const PixelMasks&) override {
    // Counted before it is traced, so the first present is traced as 1. Steps waiting for a frame
    // see the new count at the next Sleep or Poll.
    CountPresent();
    Trace("present %u", Presents());
  }
  bool WaitVerticalBlank() override { return !FaultSet("vblank"); }
  void CloseDisplay() override { Trace("display-closed"); }

  BoxAnswer MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                       BoxIcon) override {
    State& s = S();
    BoxAnswer answer;
    bool queued = false;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (!s.answers.empty()) {
        answer = s.answers.front();
        s.answers.pop_front();
        queued = true;
        // One scripted answer ends the row, so only boxes without any queued answer between them
        // add up.
        s.unansweredInARow = 0;
      } else {
        // Without a queued answer the box gets Ok or Yes according to its buttons, and Retry for
        // every other set.
        answer = buttons == BoxButtons::Ok ? BoxAnswer::Ok
                 : buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Retry;
        // A default of Retry can keep a program asking for ever, so these answers are counted; the
        // 101st in a row ends the process.
        ++s.unansweredInARow;
      }
    }
    detail::TraceMessageBox(caption, text, answer, queued ? "" : " (default)");
    if (!queued && s.unansweredInARow > 100) {
      Trace("headless-limit: too many unanswered message boxes");
      ExitProcess(124);
    }
    return answer;
  }
};

}  // namespace

void Reset() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.clock = 1000;
  s.realPace = false;
  s.script.clear();
  s.scriptLoaded = false;
  // Must equal the clock set above: a larger value left from an earlier run would make the
  // unsigned difference in CheckIdleLimit wrap to a huge idle time.
  s.lastStepTime = 1000;
  s.answers.clear();
  s.unansweredInARow = 0;
  s.trace.clear();
  s.faults.clear();
  s.presents = 0;
  s.masksChosen = false;
  s.masks = kMasks565;
  s.rowPadding = 0;
  s.echo = false;
}

void PadSurfaceRows(int pixels) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // A negative padding counts as none, so a row is never shorter than its width.
  s.rowPadding = pixels < 0 ? 0 : pixels;
}

void ChooseScreenMasks(const PixelMasks& masks) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // Set even when the masks equal the default, so the pixel faults stay overridden.
  s.masksChosen = true;
  s.masks = masks;
}

bool CaptureScreen(Picture* picture) {
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  PixelMasks masks;
  // The picture is written only on success.
  if (!detail::CopyScreen(&pixels, &w, &h, &masks)) return false;
  *picture = PictureFrom16(pixels.data(), w, h, w, masks);
  return true;
}

bool LoadScript(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // The text is parsed into these locals, and the shared script is replaced only after the last
  // line has passed, so a bad line leaves the earlier script in place.
  std::deque<Step> steps;
  std::vector<BoxAnswer> answers;
  // A script without a pace line therefore returns to virtual time, even if the one before it ran
  // in real time.
  bool realPace = false;
  uint32_t idleLimit = S().idleLimit;
  while (std::getline(lines, line)) {
    ++number;
    // A # starts a comment anywhere in the line, so a command cannot contain one.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string first;
    // Blank and comment lines are skipped, but they have been counted, so reported numbers match
    // the text.
    if (!(in >> first)) continue;
    auto fail = [&](const char* why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (first == "answer") {
      std::string word;
      BoxAnswer a;
      if (!(in >> word) || !ParseAnswer(word, &a)) return fail("answer wants ok|cancel|retry|yes|no");
      // An answer line has no moment of its own: it is queued at loading, wherever it stands among
      // the steps.
      answers.push_back(a);
      continue;
    }
    if (first == "pace") {
      std::string how;
      in >> how;
      if (how != "real" && how != "virtual") return fail("pace wants real or virtual");
      realPace = how == "real";
      continue;
    }
    if (first == "idle-limit") {
      long ms = -1;
      if (!(in >> ms) || ms < 0) return fail("idle-limit wants milliseconds");
      idleLimit = static_cast<uint32_t>(ms);
      continue;
    }
    if (first != "at") return fail("a line begins with at, answer, pace or idle-limit");
    std::string unit;
    long when = -1;
    if (!(in >> unit >> when) || when < 0 || (unit != "ms" && unit != "frame")) {
      return fail("at wants ms T or frame N");
    }
    std::string rest;
    // The command stays plain text until it is due. "at ms 2000 key alt+F4 down" gives the moment
    // 2000 and the command "key alt+F4 down".
    std::getline(in, rest);
    size_t b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) return fail("at wants a command");
    // Leading blanks go here; the loop below trims the end, including the carriage return of a
    // CRLF line.
    rest = rest.substr(b);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    steps.push_back(Step{unit == "frame", static_cast<uint32_t>(when), rest, number});
  }
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.script = std::move(steps);
  s.scriptLoaded = true;
  s.realPace = realPace;
  s.idleLimit = idleLimit;
  // Idle time starts at loading, so a script loaded late in a run does not meet the limit at once.
  s.lastStepTime = s.clock;
  // Appended, unlike the steps, which replace the old ones: answers queued earlier are used first.
  for (BoxAnswer a : answers) s.answers.push_back(a);
  return true;
}

void QueueAnswer(BoxAnswer answer) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back(answer);
}

bool Apply(const std::string& command, std::string* error) { return Execute(command, error); }

void AdvanceClock(uint32_t ms) { PassTime(ms); }

std::vector<std::string> TraceLines() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // The caller gets a copy made under the lock, so later trace lines do not disturb it.
  return s.trace;
}

void ClearTrace() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.trace.clear();
}

void InjectFault(const std::string& name) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.faults.insert(name);
}

void ClearFault(const std::string& name) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.faults.erase(name);
}

namespace {

// True when a fault's PATH names the end of the host path at a part boundary (case and slashes ignored).
bool FaultPathMatches(std::string pattern, const std::string& hostPath) {
  for (char& c : pattern) {
    if (c == '\\') c = '/';
  }
  if (pattern.empty() || pattern.size() > hostPath.size()) return false;
  // For a.dat in dir/a.dat this is 9 - 5 = 4, and the character before it is the slash that the
  // last test looks for.
  size_t start = hostPath.size() - pattern.size();
  if (strncasecmp(hostPath.c_str() + start, pattern.c_str(), pattern.size()) != 0) return false;
  return start == 0 || hostPath[start - 1] == '/' || pattern[0] == '/';
}

}  // namespace

bool FileFault(const char* kind, const std::string& hostPath) {
  // With its colon the prefix for one kind cannot match a longer kind that begins with the same
  // word.
  std::string prefix = std::string(kind) + ":";
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const std::string& fault : s.faults) {
    if (fault.compare(0, prefix.size(), prefix) != 0) continue;
    if (FaultPathMatches(fault.substr(prefix.size()), hostPath)) return true;
  }
  return false;
}

bool FileWriteLimit(const std::string& hostPath, uint64_t* limit) {
  static const std::string prefix = "write-after:";
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const std::string& fault : s.faults) {
    if (fault.compare(0, prefix.size(), prefix) != 0) continue;
    size_t colon = fault.find(':', prefix.size());
    // Entries without a second colon or with an empty count are passed over. In
    // write-after:100:save.dat the prefix is 12 characters long and the colon is at 15, which
    // leaves 100 as the count.
    if (colon == std::string::npos || colon == prefix.size()) continue;
    std::string count = fault.substr(prefix.size(), colon - prefix.size());
    if (count.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!FaultPathMatches(fault.substr(colon + 1), hostPath)) continue;
    *limit = std::strtoull(count.c_str(), nullptr, 10);
    return true;
  }
  return false;
}

bool FaultSet(const std::string& name) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.faults.count(name) != 0;
}

uint32_t Presents() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.presents;
}

void RecordTrace(const std::string& line) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.trace.push_back(line);
  // Echoed under the lock, so lines from several threads reach stderr in the order they are
  // stored.
  if (s.echo) std::fprintf(stderr, "trace: %s\n", line.c_str());
}

void EchoTrace(bool on) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.echo = on;
}

void CountPresent() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.presents;
}

bool SnapDisplay(const std::string& path) {
  Picture picture;
  if (!CaptureScreen(&picture)) return false;
  if (!WritePng(path, picture)) {
    Trace("snap-failed %s", path.c_str());
    // A failed write still gives true, because false is kept for having no screen, which Execute
    // traces as skipped.
    return true;
  }
  Trace("snap %s", path.c_str());
  return true;
}

}  // namespace plat::headless

namespace plat::detail {

std::unique_ptr<Backend> MakeHeadlessBackend() {
  // Comes before the environment is read, since it would otherwise clear the faults and the script
  // taken from there.
  headless::Reset();
  if (const char* faults = std::getenv("VYKRAN_FAULTS"); faults && *faults) {
    std::istringstream in(faults);
    std::string name;
    while (std::getline(in, name, ',')) {
      if (!name.empty()) headless::InjectFault(name);
    }
  }
  if (const char* path = std::getenv("VYKRAN_SCRIPT"); path && *path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    // An unreadable or faulty script ends the process here, before a backend exists, so a run
    // never starts without the input it was given.
    if (!file || !headless::LoadScript(text.str(), &error)) {
      std::fprintf(stderr, "Vykran: script %s: %s\n", path, file ? error.c_str() : "cannot be read");
      std::exit(2);
    }
  }
  return std::make_unique<headless::HeadlessBackend>();
}

}  // namespace plat::detail
