// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "event/events.h"

// SEAM(events): with no event table yet the event state is only the command slot area (2,400 bytes and 24
// zero bytes) and the pending start index, all 0 here.
#include "base/files.h"
#include "platform/system.h"
namespace {
constexpr uint32_t kSeamEventBytes = 2400 + 24 + 4;
}
bool SaveEventState(int32_t file) {
  plat::Trace("seam SaveEventState");
  uint8_t zeros[kSeamEventBytes] = {};
  return WriteScrambled(zeros, sizeof zeros, 1, file);
}
bool LoadEventState(int32_t file) {
  plat::Trace("seam LoadEventState");
  uint8_t bytes[kSeamEventBytes];
  return ReadScrambled(bytes, sizeof bytes, 1, file);
}

// SEAM(events): storage of the input lock until the command slots that set it exist; nothing sets it yet.
int32_t InputLock = 0;
