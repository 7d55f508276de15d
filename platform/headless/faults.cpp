// The faults the headless backend can inject: the one table of their names (docs/headless.md's list is
// rendered from it, and tests/platform/faults_test.cpp checks that the two agree) and the set injected now.
// A name the table does not know is refused wherever it comes from: VYKRAN_FAULTS, the script, InjectFault.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "platform/headless/control.h"
#include "platform/headless/internal.h"

namespace plat::headless {
namespace {

// Keeps a constant table of fault names and, beside it, a mutex-guarded set of the faults injected
// now, stored as the text they were written in. A name enters the set only after FaultProblem has
// matched it against the table, so the file lookups can cut stored entries apart without checking
// them again. Faults without an argument are found by exact name, with Has or with Take, which
// also removes them. File faults are found by scanning the set for a name prefix and matching the
// path behind it. The refusal messages and the Markdown list are built from the same table.
enum class Argument : uint8_t { None, Path, CountAndPath };

struct FaultKind {
  Fault fault;
  const char* name;
  Argument argument;
  // Only the Markdown list reads this flag. A fault disappears on use because its caller asks with
  // Take instead of Has, so the flag and the call have to agree.
  bool oneShot;           // taken by the first operation it affects
  const char8_t* effect;  // UTF-8 (the narrow literals are CP932)
};

// The table. Its rows, in this order, are the list in docs/headless.md.
constexpr FaultKind kFaults[] = {
    {Fault::AudioDevice, "audio-device", Argument::None, false, u8"the sound device cannot be opened"},
    {Fault::AudioBuffer, "audio-buffer", Argument::None, false, u8"no sound buffer can be created"},
    {Fault::AudioMixer, "audio-mixer", Argument::None, false,
     u8"the system has no mixer: the master gain can be neither read nor set"},
    {Fault::Window, "window", Argument::None, false, u8"the main window cannot be created"},
    {Fault::DisplayOpen, "display-open", Argument::None, false, u8"the display device cannot be opened"},
    {Fault::DisplayExclusive, "display-exclusive", Argument::None, false,
     u8"the display device cannot be taken for the program's exclusive use"},
    {Fault::DisplayPrimary, "display-primary", Argument::None, false, u8"the primary surface cannot be created"},
    {Fault::DisplayMode, "display-mode", Argument::None, false, u8"every screen mode is refused"},
    {Fault::DisplayMode640, "display-mode-640", Argument::None, false,
     u8"640 × 480 is refused (the display then retries at 1280 × 960)"},
    {Fault::DisplaySurface, "display-surface", Argument::None, false,
     u8"system-memory surfaces cannot be created (out of memory)"},
    {Fault::DisplayLock, "display-lock", Argument::None, false, u8"every surface lock fails"},
    {Fault::StillDrawing, "still-drawing", Argument::None, true,
     u8"the next lock or blit reports the blitter still busy"},
    {Fault::SurfaceLost, "surface-lost", Argument::None, true,
     u8"at the display's next operation every surface is lost (until restored)"},
    {Fault::Vblank, "vblank", Argument::None, false,
     u8"the vertical-blank wait is unsupported (reports failure at once)"},
    {Fault::Pixels555, "pixels-555", Argument::None, false, u8"the screen is 5-5-5 (the default is 5-6-5)"},
    {Fault::PixelsOther, "pixels-other", Argument::None, false,
     u8"the screen is 16-bit in neither layout (4-4-4 masks)"},
    {Fault::Depth24, "depth-24", Argument::None, false, u8"the screen is 24-bit"},
    {Fault::Open, "open", Argument::Path, false,
     u8"the file cannot be opened (any mode, also as a copy's target or as a movie)"},
    {Fault::Write, "write", Argument::Path, false,
     u8"the file opens, but every write to it fails (and a copy onto it)"},
    {Fault::WriteAfter, "write-after", Argument::CountAndPath, false,
     u8"writes to the file fail once N bytes have been written to it since it was opened (the write that "
     u8"crosses the mark puts the bytes up to it, as on a full disk)"},
    {Fault::Rename, "rename", Argument::Path, false, u8"a rename over the file (the last step of a save) fails"},
    {Fault::MovieEngine, "movie-engine", Argument::None, false,
     u8"movies cannot be played at all: the stream path's `PlayMovie` takes the movie failure exit, the "
     u8"frame-by-index path opens nothing"},
};
// Kind indexes the table by enum value, so a fault without a row would read past the end.
static_assert(std::size(kFaults) == static_cast<size_t>(Fault::Count), "one row per fault");

// Evaluated at compile time. The size check alone would let two swapped rows through, and Kind
// would then return another fault's name.
constexpr bool RowsInEnumOrder() {
  for (size_t i = 0; i < std::size(kFaults); ++i) {
    if (static_cast<size_t>(kFaults[i].fault) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "the rows follow the order of enum Fault");

// Plain indexing without a search, which the two assertions above make valid. Fault::Count must
// not be passed: it is one past the last row.
const FaultKind& Kind(Fault fault) { return kFaults[static_cast<size_t>(fault)]; }

// The fault as written: NAME, NAME:PATH or NAME:N:PATH.
std::string Written(const FaultKind& k) {
  switch (k.argument) {
    case Argument::None:
      return k.name;
    case Argument::Path:
      return std::string(k.name) + ":PATH";
    case Argument::CountAndPath:
      return std::string(k.name) + ":N:PATH";
  }
  // Reached only if argument holds a value outside its enum; it gives the function a result on
  // that path too.
  return k.name;
}

struct Faults {
  std::mutex lock;
  // The whole text is the key: open:a.dat and open:b.dat are separate entries, injecting one twice
  // changes nothing, and clearing one needs the spelling it was injected with.
  std::set<std::string> injected;  // as written
};
Faults& F() {
  // Created on first use and never deleted, so the set still exists for code that runs during
  // static destruction.
  static Faults* f = new Faults;
  return *f;
}

// True when a fault's PATH names the end of the host path at a part boundary (case and slashes ignored).
bool FaultPathMatches(std::string pattern, const std::string& hostPath) {
  // Only the pattern is converted; hostPath is compared as it comes and is expected to use forward
  // slashes.
  for (char& c : pattern) {
    if (c == '\\') c = '/';
  }
  // An empty pattern matches nothing, and the size test keeps the unsigned subtraction below from
  // wrapping.
  if (pattern.empty() || pattern.size() > hostPath.size()) return false;
  size_t start = hostPath.size() - pattern.size();
  if (strncasecmp(hostPath.c_str() + start, pattern.c_str(), pattern.size()) != 0) return false;
  // For /data/save.dat the pattern save.dat starts at 6, just after a slash, and matches; ave.dat
  // starts at 7, after the s, and does not. A pattern with a leading slash brings its own
  // boundary.
  return start == 0 || hostPath[start - 1] == '/' || pattern[0] == '/';
}

// The result is always false, so a caller can report and fail in one return statement.
bool Refuse(const std::string& name, const std::string& problem) {
  std::fprintf(stderr, "Vykran: fault %s refused: %s (the faults: %s)\n", name.c_str(), problem.c_str(),
               KnownFaults().c_str());
  return false;
}

}  // namespace

// An empty result means the name is acceptable. Only the constant table is read, so no lock is
// needed.
std::string FaultProblem(const std::string& written) {
  size_t colon = written.find(':');
  // Without a colon, find gives npos and substr takes the whole text as the name.
  std::string name = written.substr(0, colon);
  for (const FaultKind& k : kFaults) {
    if (name != k.name) continue;
    std::string rest = colon == std::string::npos ? std::string() : written.substr(colon + 1);
    bool ok = false;
    switch (k.argument) {
      case Argument::None:
        // Tests for the colon itself, not for an empty rest, so "vblank:" is refused as well.
        ok = colon == std::string::npos;
        break;
      case Argument::Path:
        ok = !rest.empty();
        break;
      case Argument::CountAndPath: {
        size_t second = rest.find(':');
        // The first character that is not a digit must be the second colon, so N is one or more
        // digits, and a path must follow. In write-after:100:save.dat the rest is 100:save.dat and
        // both searches give 3; with 10x:save.dat they give 3 and 2, and it is refused.
        ok = second != std::string::npos && second > 0 && second + 1 < rest.size() &&
             rest.find_first_not_of("0123456789") == second;
        break;
      }
    }
    if (ok) return std::string();
    return k.argument == Argument::None ? name + " takes no argument" : name + " wants " + Written(k);
  }
  return "unknown fault";
}

std::string KnownFaults() {
  std::string list;
  for (const FaultKind& k : kFaults) list += (list.empty() ? "" : ", ") + Written(k);
  return list;
}

std::string FaultTableMarkdown() {
  std::string rows = "| name | effect |\n|---|---|\n";
  for (const FaultKind& k : kFaults) {
    // The effect is char8_t text; the cast appends its UTF-8 bytes unchanged to the narrow string.
    rows += "| `" + Written(k) + "` | " + (k.oneShot ? "one-shot: " : "") +
            reinterpret_cast<const char*>(k.effect) + " |\n";
  }
  return rows;
}

bool InjectFault(const std::string& name) {
  if (std::string problem = FaultProblem(name); !problem.empty()) return Refuse(name, problem);
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.insert(name);
  return true;
}

// Clearing a valid fault that is not set also succeeds; false means only that the name was
// refused.
bool ClearFault(const std::string& name) {
  if (std::string problem = FaultProblem(name); !problem.empty()) return Refuse(name, problem);
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.erase(name);
  return true;
}

// No table check here: an unknown name just gives false.
bool FaultSet(const std::string& name) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.count(name) != 0;
}

bool InjectFaultList(const std::string& list, std::string* error) {
  std::istringstream in(list);
  std::string name;
  // Names are gathered here first and injected together once the whole list has passed, so one bad
  // entry leaves the current faults as they were.
  std::set<std::string> names;
  while (std::getline(in, name, ',')) {
    if (name.empty()) continue;
    if (std::string problem = FaultProblem(name); !problem.empty()) {
      if (error) *error = name + ": " + problem + " (the faults: " + KnownFaults() + ")";
      return false;
    }
    names.insert(name);
  }
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.insert(names.begin(), names.end());
  return true;
}

void ResetFaults() {
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.clear();
}

// Suits only faults without an argument: a path fault is stored with its path, so the bare name
// "open" is never in the set.
bool Has(Fault fault) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.count(Kind(fault).name) != 0;
}

// The test and the removal are one erase under the lock, so of two threads asking at once only one
// gets true.
bool Take(Fault fault) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.erase(Kind(fault).name) != 0;
}

bool FileFault(detail::FileOp op, const std::string& hostPath) {
  Fault fault = op == detail::FileOp::Open    ? Fault::Open
                : op == detail::FileOp::Write ? Fault::Write
                                              : Fault::Rename;
  // The colon belongs to the prefix: without it, "write" would also match the entries of
  // write-after.
  std::string prefix = std::string(Kind(fault).name) + ":";
  std::lock_guard<std::mutex> guard(F().lock);
  for (const std::string& written : F().injected) {
    if (written.compare(0, prefix.size(), prefix) != 0) continue;
    if (FaultPathMatches(written.substr(prefix.size()), hostPath)) return true;
  }
  return false;
}

// limit is written only when the result is true.
bool FileWriteLimit(const std::string& hostPath, uint64_t* limit) {
  const std::string prefix = std::string(Kind(Fault::WriteAfter).name) + ":";
  std::lock_guard<std::mutex> guard(F().lock);
  for (const std::string& written : F().injected) {
    if (written.compare(0, prefix.size(), prefix) != 0) continue;
    // N lies between the prefix and this colon, and strtoull stops at the colon by itself.
    size_t colon = written.find(':', prefix.size());  // the table let in only NAME:N:PATH
    if (!FaultPathMatches(written.substr(colon + 1), hostPath)) continue;
    *limit = std::strtoull(written.c_str() + prefix.size(), nullptr, 10);
    return true;
  }
  return false;
}

}  // namespace plat::headless
