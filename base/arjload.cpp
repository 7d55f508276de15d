// ArjLoad: the tile-set file from the disc through the path resolver, with its
// own retry screen.
#include <cstdio>
#include <string>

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
  std::FILE *f = nullptr;
  for (;;) {
    std::string host;
    if (plat::ResolvePath(name, &host)) f = std::fopen(host.c_str(), "rb");
    if (f) break;
    char line1[600];
    std::snprintf(line1, sizeof line1, "[%s]", name);
    if (!RetryScreen(line1, kRetryOpenFailedLine, "", kRetryClickLine)) {
      QuitProgram();
    }
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    ArjError(name, "cannot be read");
  }
  if (static_cast<unsigned long>(size) > kArjMaxFile) {
    std::fclose(f);
    ArjError(name, ArjResultText(kArjTooLarge));
  }
  uint32_t fileSize = static_cast<uint32_t>(size);
  uint8_t *image = static_cast<uint8_t *>(MemAlloc(fileSize));
  size_t got = std::fread(image, 1, fileSize, f);
  std::fclose(f);
  if (got != fileSize) {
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
