/*
 * Shows message boxes and turns result codes into readable names. The fatal functions form a
 * chain: FatalBrokenFile and FatalDisplayError each format one line and hand it to FatalError,
 * which shows it and then ends the program through QuitProgramWithError. Control therefore does
 * not come back to their callers, and cleanup that matters has to happen before the call.
 */
#include "base/errors.h"

#include <cstdio>

#include "base/program.h"
#include "platform/dialog.h"
#include "platform/display.h"

namespace {

int Box(const char* caption, const char* text) {
  return static_cast<int>(
      plat::MessageBox(text, caption, plat::BoxButtons::Ok, plat::BoxIcon::None, plat::BoxOwner::ActiveWindow));
}

struct CodeName {
  int32_t code;
  const char* name;
};
// Codes such as 0x80004001 exceed the int32_t range, and the braces of the table would refuse the
// narrowing; the cast keeps the bits and gives the negative value that callers pass in.
constexpr int32_t Code(uint32_t bits) { return static_cast<int32_t>(bits); }
// The display's own results come from its header; the others are results the platform never gives, named
// here alone.
constexpr CodeName kCodeNames[] = {
    {plat::kDisplayOk, "DD OK"},
    {Code(0x80004001), "UNSUPPORTED"},
    {plat::kDisplayGeneric, "GENERIC"},
    {plat::kDisplayOutOfMemory, "OUT OF MEMORY"},
    {plat::kDisplayInvalidParams, "INVALID PARAMETERS"},
    {Code(0x88760037), "EXCEPTION"},
    {plat::kDisplayInvalidObject, "INVALID OBJECT"},
    {plat::kDisplayInvalidRect, "INVALID RECT"},
    {plat::kDisplaySurfaceBusy, "SURFACE BUSY"},
    {plat::kDisplaySurfaceLost, "SURFACE LOST"},
    {plat::kDisplayStillDrawing, "WAS STILL DRAWING"},
    {Code(0x8876023C), "NO PALETTE ATTACHED"},
    {Code(0x8876023F), "NO BLT HW"},
    {Code(0x8876024D), "NOT PALETTIZED"},
    {Code(0x8878000A), "ALLOCATED"},
    {Code(0x88780032), "INVALID CALL"},
    {Code(0x88780046), "PRIORITY LEVEL NEEDED"},
    {Code(0x88780096), "BUFFER LOST"},
};

}  // namespace

int ShowInfoBox(const char* caption, const char* text) { return Box(caption ? caption : kWindowTitle, text); }

int ShowErrorBox(const char* text) { return Box("Error", text ? text : "Unknown"); }

void FatalError(const char* text) {
  Box("致命的なエラーです。", text ? text : "不明");
  QuitProgramWithError();
}

void FatalBrokenFile(const char* name, const char* why) {
  // A longer message is cut to 599 bytes, and the reason, standing last, is lost first.
  char text[600];  // a whole path and its reason
  if (why) {
    std::snprintf(text, sizeof text, "Broken File : %s (%s)", name ? name : "", why);
  } else {
    std::snprintf(text, sizeof text, "Broken File : %s", name ? name : "");
  }
  FatalError(text);
}

// The result points to a string literal, so callers may keep it and must not free it.
const char* ResultCodeName(int32_t code) {
  for (const CodeName& c : kCodeNames) {
    if (c.code == code) return c.name;
  }
  return "UNKNOWN ERROR";
}

void FatalDisplayError(int32_t code, const char* step) {
  char text[256];
  std::snprintf(text, sizeof text, "%s - %s", ResultCodeName(code), step ? step : "");
  FatalError(text);
}
