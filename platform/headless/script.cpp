// The headless backend's script (VYKRAN_SCRIPT, LoadScript, Apply): the parser of its lines, the timeline of
// its steps, its commands, and the queued message-box answers.
#include <cctype>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "platform/headless/internal.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/window.h"

namespace plat::headless {
namespace {

constexpr uint32_t kIdleLimitMs = 600000;

struct Step {
  bool byFrame = false;
  uint32_t at = 0;
  std::string command;
  int line = 0;
};

struct Script {
  std::mutex lock;
  std::deque<Step> steps;
  bool loaded = false;
  bool scriptless = false;  // a program's run without a script: limited all the same
  uint32_t lastStepTime = 1000;
  uint32_t idleLimit = kIdleLimitMs;
  std::deque<BoxAnswer> answers;
};
Script& S() {
  static Script* s = new Script;
  return *s;
}

bool ParseAnswer(const std::string& word, BoxAnswer* out) {
  static const struct {
    const char* name;
    BoxAnswer a;
  } kAnswers[] = {{"ok", BoxAnswer::Ok},
                  {"cancel", BoxAnswer::Cancel},
                  {"retry", BoxAnswer::Retry},
                  {"yes", BoxAnswer::Yes},
                  {"no", BoxAnswer::No}};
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
const KeyName kKeyNames[] = {
    {"ESCAPE", kKeyEscape},     {"ESC", kKeyEscape},        {"RETURN", kKeyReturn},   {"ENTER", kKeyReturn},
    {"SPACE", kKeySpace},       {"TAB", kKeyTab},           {"BACK", kKeyBack},       {"SHIFT", kKeyShift},
    {"CONTROL", kKeyControl},   {"CTRL", kKeyControl},      {"UP", kKeyUp},           {"DOWN", kKeyDown},
    {"LEFT", kKeyLeft},         {"RIGHT", kKeyRight},       {"PAGEUP", kKeyPageUp},   {"PRIOR", kKeyPageUp},
    {"PAGEDOWN", kKeyPageDown}, {"NEXT", kKeyPageDown},     {"HOME", kKeyHome},       {"END", kKeyEnd},
    {"INSERT", kKeyInsert},     {"DELETE", kKeyDelete},     {"NUMLOCK", kKeyNumLock}, {"MULTIPLY", kKeyMultiply},
    {"ADD", kKeyAdd},           {"SUBTRACT", kKeySubtract}, {"DECIMAL", kKeyDecimal}, {"DIVIDE", kKeyDivide},
};

bool ParseKey(std::string name, int* code) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& k : kKeyNames) {
    if (name == k.name) {
      *code = k.code;
      return true;
    }
  }
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    *code = name[0];
    return true;
  }
  if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && std::isdigit(static_cast<unsigned char>(name[6]))) {
    *code = kKeyNumpad0 + (name[6] - '0');
    return true;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) {
      *code = kKeyF1 + n - 1;
      return true;
    }
  }
  return false;
}

// Runs one script command now. Caller holds no lock.
bool Execute(const std::string& command, std::string* error) {
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + command;
    return false;
  };
  if (verb == "key") {
    std::string name, dir;
    in >> name >> dir;
    bool alt = false;
    if (name.rfind("alt+", 0) == 0 || name.rfind("ALT+", 0) == 0) {
      alt = true;
      name = name.substr(4);
    }
    int code = 0;
    if (!ParseKey(name, &code)) return fail("unknown key");
    if (dir != "down" && dir != "up") return fail("key wants down or up");
    bool down = dir == "down";
    detail::SetKeyState(code, down);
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
      ShowMainWindow();
      PostEvent(Event{EventType::NcActivate, 1});
      PostEvent(Event{EventType::ActivateApp, 1});
      PostEvent(Event{EventType::Paint});
    } else {
      return fail("focus wants lost or gained");
    }
    return true;
  }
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
    if (!SnapDisplay(path)) Trace("snap-skipped %s", path.c_str());
    return true;
  }
  if (verb == "answer") {
    std::string word;
    in >> word;
    BoxAnswer a;
    if (!ParseAnswer(word, &a)) return fail("unknown answer");
    QueueAnswer(a);
    return true;
  }
  if (verb == "fault" || verb == "clear-fault") {
    std::string name;
    in >> name;
    if (name.empty()) return fail(verb + " wants a name");
    // The fault table refuses a name it does not know (and an argument of the wrong form).
    if (std::string problem = FaultProblem(name); !problem.empty()) return fail(problem);
    if (verb == "fault") {
      InjectFault(name);
    } else {
      ClearFault(name);
    }
    return true;
  }
  return fail("unknown command");
}

}  // namespace

void ResetScript() {
  Script& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.steps.clear();
  s.loaded = false;
  s.scriptless = false;
  s.lastStepTime = 1000;
  s.idleLimit = kIdleLimitMs;
  s.answers.clear();
}

// A step waits until its moment, and the steps after it wait behind it.
void RunDueSteps() {
  for (;;) {
    uint32_t now = ClockNow();
    uint32_t presents = Presents();
    Step step;
    {
      Script& s = S();
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.steps.empty()) return;
      const Step& front = s.steps.front();
      bool due = front.byFrame ? presents >= front.at : now >= front.at;
      if (!due) return;
      step = front;
      s.steps.pop_front();
      s.lastStepTime = now;
    }
    std::string error;
    if (!Execute(step.command, &error)) Trace("script-error line %d: %s", step.line, error.c_str());
  }
}

void CheckIdleLimit() {
  // The limit holds in real pace too (counted on the clock, which then follows real time): a run nobody
  // answers ends either way.
  uint32_t now = ClockNow();
  bool over, scriptless;
  uint32_t limit;
  {
    Script& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    over = s.loaded && s.steps.empty() && now - s.lastStepTime > s.idleLimit;
    scriptless = s.scriptless;
    limit = s.idleLimit;
  }
  if (over) {
    if (scriptless) {
      Trace("headless-limit: no script, and %u ms have passed", limit);
    } else {
      Trace("headless-limit: the script ended long ago");
    }
    ExitProcess(124);
  }
}

void LimitRunWithoutScript() {
  uint32_t now = ClockNow();
  Script& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.loaded) return;
  s.loaded = true;
  s.scriptless = true;
  s.lastStepTime = now;
}

bool TakeAnswer(BoxAnswer* answer) {
  Script& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.answers.empty()) return false;
  *answer = s.answers.front();
  s.answers.pop_front();
  return true;
}

bool LoadScript(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::deque<Step> steps;
  std::vector<BoxAnswer> answers;
  bool realPace = false;
  uint32_t idleLimit;  // the one in force unless the script names one
  {
    std::lock_guard<std::mutex> guard(S().lock);
    idleLimit = S().idleLimit;
  }
  while (std::getline(lines, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string first;
    if (!(in >> first)) continue;
    auto fail = [&](const char* why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (first == "answer") {
      std::string word;
      BoxAnswer a;
      if (!(in >> word) || !ParseAnswer(word, &a)) return fail("answer wants ok|cancel|retry|yes|no");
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
    std::getline(in, rest);
    size_t b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) return fail("at wants a command");
    rest = rest.substr(b);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    steps.push_back(Step{unit == "frame", static_cast<uint32_t>(when), rest, number});
  }
  SetRealPace(realPace);
  uint32_t now = ClockNow();
  Script& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.steps = std::move(steps);
  s.loaded = true;
  s.idleLimit = idleLimit;
  s.lastStepTime = now;
  for (BoxAnswer a : answers) s.answers.push_back(a);
  return true;
}

void QueueAnswer(BoxAnswer answer) {
  Script& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back(answer);
}

bool Apply(const std::string& command, std::string* error) { return Execute(command, error); }

}  // namespace plat::headless
