// The faults the headless backend can inject, and the set injected now.
#include <strings.h>

#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "platform/headless/control.h"
#include "platform/headless/internal.h"

namespace plat::headless {
namespace {

// The names of the faults, in the order of enum Fault.
constexpr const char* kNames[] = {
    "audio-device",  "audio-buffer", "audio-mixer",  "window",       "display-open", "display-exclusive",
    "display-primary", "display-mode", "display-mode-640", "display-surface", "display-lock", "still-drawing",
    "surface-lost",  "vblank",       "pixels-555",   "pixels-other", "depth-24",     "open",
    "write",         "write-after",  "rename",       "movie-engine",
};
static_assert(std::size(kNames) == static_cast<size_t>(Fault::Count), "one name per fault");

const char* Name(Fault fault) { return kNames[static_cast<size_t>(fault)]; }

struct Faults {
  std::mutex lock;
  std::set<std::string> injected;  // as written
};
Faults& F() {
  static Faults* f = new Faults;
  return *f;
}

// True when a fault's PATH names the end of the host path at a part boundary (case and slashes ignored).
bool FaultPathMatches(std::string pattern, const std::string& hostPath) {
  for (char& c : pattern) {
    if (c == '\\') c = '/';
  }
  if (pattern.empty() || pattern.size() > hostPath.size()) return false;
  size_t start = hostPath.size() - pattern.size();
  if (strncasecmp(hostPath.c_str() + start, pattern.c_str(), pattern.size()) != 0) return false;
  return start == 0 || hostPath[start - 1] == '/' || pattern[0] == '/';
}

}  // namespace

void InjectFault(const std::string& name) {
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.insert(name);
}

void ClearFault(const std::string& name) {
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.erase(name);
}

bool FaultSet(const std::string& name) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.count(name) != 0;
}

void ResetFaults() {
  std::lock_guard<std::mutex> guard(F().lock);
  F().injected.clear();
}

bool Has(Fault fault) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.count(Name(fault)) != 0;
}

bool Take(Fault fault) {
  std::lock_guard<std::mutex> guard(F().lock);
  return F().injected.erase(Name(fault)) != 0;
}

bool FileFault(detail::FileOp op, const std::string& hostPath) {
  Fault fault = op == detail::FileOp::Open    ? Fault::Open
                : op == detail::FileOp::Write ? Fault::Write
                                              : Fault::Rename;
  std::string prefix = std::string(Name(fault)) + ":";
  std::lock_guard<std::mutex> guard(F().lock);
  for (const std::string& written : F().injected) {
    if (written.compare(0, prefix.size(), prefix) != 0) continue;
    if (FaultPathMatches(written.substr(prefix.size()), hostPath)) return true;
  }
  return false;
}

bool FileWriteLimit(const std::string& hostPath, uint64_t* limit) {
  const std::string prefix = std::string(Name(Fault::WriteAfter)) + ":";
  std::lock_guard<std::mutex> guard(F().lock);
  for (const std::string& written : F().injected) {
    if (written.compare(0, prefix.size(), prefix) != 0) continue;
    size_t colon = written.find(':', prefix.size());
    if (colon == std::string::npos || colon == prefix.size()) continue;
    std::string count = written.substr(prefix.size(), colon - prefix.size());
    if (count.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!FaultPathMatches(written.substr(colon + 1), hostPath)) continue;
    *limit = std::strtoull(count.c_str(), nullptr, 10);
    return true;
  }
  return false;
}

}  // namespace plat::headless
