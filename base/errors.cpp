#include "base/errors.h"

#include <cstdio>

#include "base/program.h"
#include "platform/dialog.h"

namespace {

int Box(const char* caption, const char* text) {
  return static_cast<int>(
      plat::MessageBox(text, caption, plat::BoxButtons::Ok, plat::BoxIcon::None, plat::BoxOwner::ActiveWindow));
}

struct CodeName {
  uint32_t code;
  const char* name;
};
constexpr CodeName kCodeNames[] = {
    {0x00000000, "DD OK"},
    {0x80004001, "UNSUPPORTED"},
    {0x80004005, "GENERIC"},
    {0x8007000E, "OUT OF MEMORY"},
    {0x80070057, "INVALID PARAMETERS"},
    {0x88760037, "EXCEPTION"},
    {0x88760082, "INVALID OBJECT"},
    {0x88760096, "INVALID RECT"},
    {0x887601AE, "SURFACE BUSY"},
    {0x887601C2, "SURFACE LOST"},
    {0x8876021C, "WAS STILL DRAWING"},
    {0x8876023C, "NO PALETTE ATTACHED"},
    {0x8876023F, "NO BLT HW"},
    {0x8876024D, "NOT PALETTIZED"},
    {0x8878000A, "ALLOCATED"},
    {0x88780032, "INVALID CALL"},
    {0x88780046, "PRIORITY LEVEL NEEDED"},
    {0x88780096, "BUFFER LOST"},
};

}  // namespace

int ShowInfoBox(const char* caption, const char* text) { return Box(caption ? caption : kWindowTitle, text); }

int ShowErrorBox(const char* text) { return Box("Error", text ? text : "Unknown"); }

void FatalError(const char* text) {
  Box("致命的なエラーです。", text ? text : "不明");
  QuitProgramWithError();
}

const char* ResultCodeName(int32_t code) {
  for (const CodeName& c : kCodeNames) {
    if (static_cast<int32_t>(c.code) == code) return c.name;
  }
  return "UNKNOWN ERROR";
}

void FatalDisplayError(int32_t code, const char* step) {
  char text[256];
  std::snprintf(text, sizeof text, "%s - %s", ResultCodeName(code), step ? step : "");
  FatalError(text);
}
