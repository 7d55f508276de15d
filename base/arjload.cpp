// ArjLoad: the tile-set file from the disc through the platform's open files, with its own retry screen.
#include "base/arjload.h"

#include <cstdio>

#include "base/arj.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "platform/files.h"

namespace {

[[noreturn]] void ArjError(const char *name, const char *what) {
  char text[600];
  std::snprintf(text, sizeof text, "%s: %s", name, what);
  FatalError(text);
}

}  // namespace

uint8_t *ArjLoad(const char *name, uint32_t *length) {
  // Through the platform's open files, like every other game file: the path rules and the injected open
  // faults apply to tile sets too.
  int file = -1;
  for (;;) {
    file = plat::OpenFile(name, plat::FileMode::Read);
    if (file != plat::kNoFile) break;
    char line1[600];
    std::snprintf(line1, sizeof line1, "[%s]", name);
    if (!RetryScreen(line1, kRetryOpenFailedLine, "", kRetryClickLine)) {
      QuitProgramWithError();
    }
  }
  int64_t size = plat::FileSize(file);
  if (size < 0) {
    plat::CloseFile(file);
    ArjError(name, "cannot be read");
  }
  if (static_cast<uint64_t>(size) > kArjMaxFile) {
    plat::CloseFile(file);
    ArjError(name, ArjResultText(kArjTooLarge));
  }
  uint32_t fileSize = static_cast<uint32_t>(size);
  uint8_t *image = static_cast<uint8_t *>(MemAlloc(fileSize));
  uint32_t got = 0;
  bool read = plat::ReadFile(file, image, fileSize, &got);
  plat::CloseFile(file);
  if (!read || got != fileSize) {
    MemFree(image, fileSize);
    ArjError(name, "cannot be read");
  }
  uint8_t *out = nullptr;
  uint32_t outSize = 0;
  int result = ArjUnpack(image, fileSize, &out, &outSize);
  MemFree(image, fileSize);
  if (result != kArjOk) ArjError(name, ArjResultText(result));
  *length = outSize;
  return out;
}
