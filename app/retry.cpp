#include "app/retry.h"

#include <cstring>

#include "base/files.h"
#include "base/program.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "menu/worldmap.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/text.h"
#include "ui/window.h"

namespace {

void IgnoreWindowReport(int, int, int, int) {}

bool AnyButtonDown() { return plat::KeyIsDown(plat::kKeyLButton) || plat::KeyIsDown(plat::kKeyRButton); }

}  // namespace

bool ShowRetryScreen(const char* line1, const char* line2, const char* line3, const char* line4) {
  WindowCallbackFn savedCallback = WindowCallback;
  WindowCallback = IgnoreWindowReport;
  RetryScreenActive = 1;
  bool hidCursor = MouseCursorShown();
  if (hidCursor) HideMouseCursor();

  char lines[4][kRetryLineMax + 1];
  const char* given[4] = {line1, line2, line3, line4};
  for (int i = 0; i < 4; ++i) FitRetryLine(lines[i], sizeof lines[i], given[i]);
  plat::Trace("retry-screen %s | %s | %s | %s", plat::Cp932ToUtf8(lines[0]).c_str(),
              plat::Cp932ToUtf8(lines[1]).c_str(), plat::Cp932ToUtf8(lines[2]).c_str(),
              plat::Cp932ToUtf8(lines[3]).c_str());

  // Minimised, nothing can be drawn; a click still answers. The notice is drawn and presented under one hold
  // of the display, so the loading indicator (a file missing while a map loads) never draws in between.
  if (DisplayHold hold; LockFrame()) {
    if (PixelFormat == 15) {
      DarkenRect555(8, 0, 624, 480);
    } else {
      DarkenRect565(8, 0, 624, 480);
    }
    for (int i = 0; i < 4; ++i) {
      size_t len = std::strlen(lines[i]);
      if (len) DrawStringTo(RetryLineX(len), 200 + 20 * i, lines[i], BackBufferPixels);
    }
    UnlockFrame();
    UpdatePrimary();
  }

  // The click that led here may still be held: only a press made while the notice is up answers it.
  while (PumpMessages(), AnyButtonDown()) plat::Sleep(10);
  bool retry;
  for (;;) {
    PumpMessages();
    if (plat::KeyIsDown(plat::kKeyLButton)) {
      InputState.left = kButtonPressed;
      retry = true;
      break;
    }
    if (plat::KeyIsDown(plat::kKeyRButton)) {
      InputState.right = kButtonPressed;
      retry = false;
      break;
    }
    plat::Sleep(10);
  }
  plat::Trace("retry-screen-answer %s", retry ? "retry" : "give-up");

  if (hidCursor) ShowMouseCursor();
  WindowCallback = savedCallback;
  RetryScreenActive = 0;
  return retry;
}
