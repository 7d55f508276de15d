// The commands that read a program folder's archives (draw, sprite, cursor, palette, shadow) run the game's
// own loaders inside it.
//
// The loaders end the program on a broken or missing file. Here the way out and the retry screen are the
// command's: the retry screen gives up at once (keeping its lines), and the way out writes the reason (those
// lines, or the text of the fatal box) as the command's error line and ends with kToolFailed. So every file
// is read by the game's one reader and judged by its own checks.
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/program.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "platform/headless/control.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tools/vykdata/commands.h"

namespace {

std::string g_command;     // the command, the error line's first word
std::string g_operation;   // what the loaders are doing
std::string g_retryLines;  // what the first retry screen would have shown

bool GiveUpRetry(const char* line1, const char* line2, const char* line3, const char*) {
  if (g_retryLines.empty()) {
    for (const char* line : {line1, line2, line3}) {
      if (!line || !*line) continue;
      if (!g_retryLines.empty()) g_retryLines += " ";
      g_retryLines += plat::Cp932ToUtf8(line);
    }
  }
  return false;  // the retry screen's right click: give up
}

// The text of the last message box ("msgbox CAPTION | TEXT -> ANSWER" in the trace), line feeds as spaces.
std::string LastBoxText() {
  std::vector<std::string> trace = plat::headless::TraceLines();
  for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
    if (it->rfind("msgbox ", 0) != 0) continue;
    size_t from = it->find(" | "), to = it->rfind(" -> ");
    if (from == std::string::npos || to == std::string::npos || to < from + 3) break;
    std::string text = it->substr(from + 3, to - from - 3), out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\\n") == 0) {
        out += ' ';
        ++i;
      } else {
        out += text[i];
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  return "the game's loader gave up";
}

[[noreturn]] void FailOperation(int) {
  UnlockFrame();  // a picture fails while the frame is held; the process ends with nothing held
  std::string reason = g_retryLines.empty() ? LastBoxText() : g_retryLines;
  VykdataFail(kToolFailed, g_command + ": " + g_operation + ": " + reason);
  plat::ExitProcess(kToolFailed);
}

}  // namespace

int VykdataEnterFolder(const std::string& command, const std::string& dir, const plat::PixelMasks& masks) {
  g_command = command;
  plat::StartupWith(plat::BackendKind::Headless);
  if (!plat::SetCurrentDirectory(dir)) return VykdataFail(kToolFailed, command + ": " + dir + ": not a folder");
  ProgramFolder = plat::CurrentDirectory();
  InstallProgramHooks({FailOperation, nullptr, nullptr, nullptr, nullptr, nullptr, GiveUpRetry});
  g_operation = "the display";
  plat::headless::ChooseScreenMasks(masks);
  WindowMinimised = 0;
  DisplayInit(kBackBufferWidth, kBackBufferHeight, 16);
  ResetSpriteSlots();
  AllocWorkBlock();
  return 0;
}

void VykdataLoading(const std::string& what) { g_operation = what; }
