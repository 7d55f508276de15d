// What every fuzz target shares: the game's way out is a finding.
//
// The targets hand a reader only what the reader's own check accepted (the checks answer with a reason or
// false: CheckMapChipFile, ValidSpriteBankImage, ParseItemMaster, ...), so a bad input never reaches the
// game's fatal error, which is the game's right answer to a bad file. Reached all the same, the check and the
// reader disagree: the way out then aborts, so that libFuzzer reports it and keeps the input, instead of the
// process ending quietly with status 1.
#include <cstdio>
#include <cstdlib>

#include "base/program.h"

namespace {

[[noreturn]] void QuitIsAFinding(int) {
  std::fputs("fuzz: the game's way out was taken for an input its check accepted\n", stderr);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProgramHooks hooks{};
  hooks.quit = QuitIsAFinding;
  InstallProgramHooks(hooks);
  return 0;
}
