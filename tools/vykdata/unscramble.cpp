// vykdata unscramble FILE: the file's bytes as the game reads them from a scrambled file.
#include <cstdio>
#include <string>

#include "base/files.h"
#include "platform/files.h"
#include "tools/vykdata/commands.h"

// Copies a file to standard output in blocks of up to 65536 bytes, passing each through
// UnscrambleCopy. A read of 0 bytes ends the loop, and a failure leaves it with an error code, so
// the file is closed either way.
int VykdataUnscramble(int, char** argv) {
  const char* path = argv[0];
  int file = plat::OpenFile(path, plat::FileMode::Read);
  if (file == plat::kNoFile) return VykdataFail(kToolFailed, std::string("unscramble: cannot open ") + path);
  static uint8_t stored[65536], plain[65536];
  int code = 0;
  for (;;) {
    uint32_t got = 0;
    if (!plat::ReadFile(file, stored, sizeof stored, &got)) {
      code = VykdataFail(kToolFailed, std::string("unscramble: cannot read ") + path);
      break;
    }
    if (got == 0) break;
    UnscrambleCopy(plain, stored, got);
    if (std::fwrite(plain, 1, got, stdout) != got) {
      code = VykdataFail(kToolFailed, "unscramble: cannot write the output");
      break;
    }
  }
  plat::CloseFile(file);
  // Buffered output can still fail here after every fwrite succeeded; an earlier error is kept.
  if (code == 0 && std::fflush(stdout) != 0)
    code = VykdataFail(kToolFailed, "unscramble: cannot write the output");
  return code;
}
