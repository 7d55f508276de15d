/*
 * Checks one source file against the layering rules and returns its breaches in line order.
 * CheckFile has ScanSource pull the includes and calls out of the text, then judges each include
 * first as a multimedia library header and, failing that, as a folder dependency under the
 * LayerMap. Calls are judged against the Bypasses table, and only for files in the game folders.
 * The rules depend on where the file lies, so its path must be relative to the source root, as the
 * folder prefixes are.
 */
#include "tools/layercheck/checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/layercheck/scan.h"

namespace layercheck {

// Under walks this list up to the nullptr, so the terminator must stay last. The closing slash
// keeps "app/" from matching a folder such as "apple/".
const char* const kGameFolders[] = {"base/",  "gfx/",    "sound/", "ui/",  "data/", "field/",
                                    "event/", "battle/", "menu/",  "app/", nullptr};

// Where the multimedia headers may be included: the platform, the tests of the platform itself, and the
// benchmarks, which measure the game's blitters against SDL's.
const char* const kPlatformFolders[] = {"platform/", "tests/platform/", "tests/sdl/", "bench/", nullptr};

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  // compare clips to the end of s, so a string shorter than the prefix is simply unequal.
  return s.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a string shorter
  // than the suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool Under(const std::string& path, const char* const* folders) {
  for (; *folders != nullptr; ++folders) {
    if (StartsWith(path, *folders)) return true;
  }
  return false;
}

// The platform service for an SDL header that names one; the window for the rest.
std::string SdlService(const std::string& name) {
  static const std::map<std::string, std::string> services = {
      {"SDL_timer.h", "system"},         {"SDL_filesystem.h", "system"}, {"SDL_audio.h", "audio"},
      {"SDL_mixer.h", "audio"},          {"SDL_keyboard.h", "input"},    {"SDL_keycode.h", "input"},
      {"SDL_scancode.h", "input"},       {"SDL_mouse.h", "input"},       {"SDL_joystick.h", "input"},
      {"SDL_gamecontroller.h", "input"}, {"SDL_touch.h", "input"},       {"SDL_render.h", "display"},
      {"SDL_surface.h", "display"},      {"SDL_pixels.h", "display"},    {"SDL_rect.h", "display"},
      {"SDL_blendmode.h", "display"},    {"SDL_messagebox.h", "dialog"}, {"SDL_rwops.h", "files"},
      {"SDL_image.h", "image"},          {"SDL_ttf.h", "font"},
  };
  auto it = services.find(name);
  // "SDL_mixer.h" gives "platform/audio.h"; a name not listed, such as "SDL_video.h", gives
  // "platform/window.h".
  return "platform/" + (it == services.end() ? std::string("window") : it->second) + ".h";
}

// Whether an included path is a multimedia library's header; its owner ("SDL's") and the platform header to
// use instead.
bool LibraryHeader(const std::string& path, std::string* library, std::string* service) {
  // The first folder identifies the library and the last component the header: "SDL2/SDL_mixer.h"
  // splits into "SDL2" and "SDL_mixer.h". Names without a folder are matched by file name alone.
  size_t slash = path.find('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
  std::string name = path.substr(path.rfind('/') + 1);  // npos + 1 == 0
  bool bare = slash == std::string::npos;
  if (dir == "SDL" || dir == "SDL2" || dir == "SDL3" ||
      (bare && (name == "SDL.h" || (StartsWith(name, "SDL_") && EndsWith(name, ".h"))))) {
    *library = "SDL's";
    *service = SdlService(name);
  } else if (dir == "libavformat" || dir == "libavcodec" || dir == "libavutil" || dir == "libswscale" ||
             dir == "libswresample" || dir == "libavfilter" || dir == "libavdevice" || dir == "libpostproc") {
    *library = "FFmpeg's";
    *service = "platform/movie.h";
  } else if ((bare && name == "ft2build.h") || dir == "freetype" || dir == "freetype2") {
    *library = "FreeType's";
    *service = "platform/font.h";
  } else if (dir == "fontconfig") {
    *library = "fontconfig's";
    *service = "platform/font.h";
  } else if (bare && name == "iconv.h") {
    *library = "iconv's";
    *service = "platform/text.h";
  } else if ((bare || StartsWith(dir, "libpng")) && StartsWith(name, "png") && EndsWith(name, ".h")) {
    *library = "libpng's";
    *service = "platform/image.h";
  } else {
    // Both outputs are left untouched here, so they may be read only after a true result.
    return false;
  }
  return true;
}

// The C library functions that go around the platform, and the platform service that replaces them.
const std::map<std::string, std::string>& Bypasses() {
  // CheckFile takes the names to scan for from these keys and looks the advice up by them again,
  // so a new entry here is enough to forbid a function. Keys carry no "std::".
  static const std::map<std::string, std::string> calls = {
      {"fopen", "platform/files.h"},          {"freopen", "platform/files.h"},
      {"tmpfile", "platform/files.h"},        {"getenv", "platform/system.h"},
      {"secure_getenv", "platform/system.h"}, {"setenv", "platform/system.h"},
      {"putenv", "platform/system.h"},        {"time", "platform/system.h"},
      {"clock_gettime", "platform/system.h"}, {"gettimeofday", "platform/system.h"},
      {"exit", "platform/system.h"},          {"_exit", "platform/system.h"},
      {"_Exit", "platform/system.h"},         {"quick_exit", "platform/system.h"},
      {"abort", "platform/system.h"},
  };
  return calls;
}

// An include written relative to the including file ("../x/y.h"), as a root-relative path; false when it
// leaves the root.
bool Resolve(const std::string& from, const std::string& include, std::string* out) {
  // The path is built as a stack of components: from "field/" the include "../gfx/a.h" pushes
  // "field", pops it, then pushes "gfx" and "a.h", giving "gfx/a.h".
  std::vector<std::string> parts;
  auto add = [&](const std::string& path, bool lastIsFile) {
    size_t start = 0;
    while (start <= path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) {
        // For the including folder, whatever follows the last slash is dropped as a file name; for
        // the include, it is the header itself and is kept.
        if (!lastIsFile) break;
        slash = path.size();
      }
      std::string part = path.substr(start, slash - start);
      start = slash + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // A ".." with nothing left to pop has climbed above the root: "../../a.h" from "field/"
        // fails at its second "..". The output is then unchanged.
        if (parts.empty()) return false;
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    }
    return true;
  };
  if (!add(from, false) || !add(include, true)) return false;
  out->clear();
  for (const std::string& part : parts) *out += (out->empty() ? "" : "/") + part;
  return true;
}

std::string RuleText(const Layer& layer) {
  if (layer.includes.empty()) return layer.folder + " may include no other folder";
  std::string text = layer.folder + " may include: ";
  for (size_t i = 0; i < layer.includes.size(); ++i) text += (i ? ", " : "") + layer.includes[i];
  return text;
}

}  // namespace

std::vector<Finding> CheckFile(const std::string& path, const std::string& text, const LayerMap& map) {
  static const std::set<std::string> kNoCalls;
  static const std::set<std::string> kCalls = [] {
    std::set<std::string> names;
    for (const auto& [name, service] : Bypasses()) names.insert(name);
    return names;
  }();
  // These two are independent: a file in neither list is still refused library headers, but its
  // calls are not scanned.
  const bool platform = Under(path, kPlatformFolders);
  const bool game = Under(path, kGameFolders);
  const Layer* own = map.Owner(path);
  Scan scan = ScanSource(text, game ? kCalls : kNoCalls);

  std::vector<Finding> out;
  for (const Include& inc : scan.includes) {
    std::string written = inc.open == '<' ? "<" + inc.path + ">" : "\"" + inc.path + "\"";
    std::string library, service;
    // This test precedes the folder rules, so a library header is never reported as an unknown
    // folder, even when written in quotes.
    if (LibraryHeader(inc.path, &library, &service)) {
      if (!platform) out.push_back({inc.line, written + " is " + library + ": game code uses " + service});
      continue;
    }
    // Folder rules need a quoted include with a slash and a file that the map assigns to a layer.
    // A name without a slash names no folder to check.
    if (inc.open != '"' || own == nullptr || inc.path.find('/') == std::string::npos) continue;
    std::string target = inc.path;
    bool relative = StartsWith(target, "./") || StartsWith(target, "../");
    // For a file directly in the root, rfind gives npos, and npos + 1 is 0, so the starting folder
    // is empty.
    if (relative && !Resolve(path.substr(0, path.rfind('/') + 1), inc.path, &target)) {
      out.push_back({inc.line, written + " leaves the source root"});
      continue;
    }
    const Layer* to = map.Owner(target);
    // A folder missing from the map is reported rather than let through, so a new folder has to be
    // entered there before mapped layers can include from it.
    if (to == nullptr) {
      out.push_back({inc.line, "unknown folder: " + target + " is in no folder of the layer map"});
      continue;
    }
    // Permission is not transitive: the target's folder must itself be in the layer's list, even
    // if a permitted layer may include it.
    if (to == own || own->anything ||
        std::find(own->includes.begin(), own->includes.end(), to->folder) != own->includes.end()) {
      continue;
    }
    out.push_back({inc.line, own->folder + " may not include " + target +
                                 (relative ? ", written " + written : std::string()) + " (" + RuleText(*own) +
                                 ")"});
  }
  for (const Call& call : scan.calls) {
    // "std::fopen" is cut to "fopen" for the lookup, while the message keeps the spelling of the
    // source. at() throws on a name outside the table, so the scan must report only names it was
    // given.
    std::string bare = call.name.substr(call.name.rfind(':') + 1);  // npos + 1 == 0
    out.push_back({call.line, call.name + " bypasses the platform: use " + Bypasses().at(bare)});
  }
  // Includes and calls were gathered in separate passes; the stable sort merges them by line and
  // keeps include findings ahead of call findings on the same line.
  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return out;
}

}  // namespace layercheck
