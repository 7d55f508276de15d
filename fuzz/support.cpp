// What every fuzz target shares: the game's way out is a finding, and a program folder for the readers that
// read files.
//
// The targets hand a reader only what the reader's own check accepted (the checks answer with a reason or
// false: CheckMapChipFile, ValidSpriteBankImage, ParseItemMaster, ...), so a bad input never reaches the
// game's fatal error, which is the game's right answer to a bad file. Reached all the same, the check and the
// reader disagree: the way out then aborts, so that libFuzzer reports it and keeps the input, instead of the
// process ending quietly with status 1.
#include "fuzz/support.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/memory.h"
#include "base/program.h"
#include "platform/system.h"
#include "tools/writers/bytes.h"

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

namespace fuzz {

const std::string& UseProgramFolder() {
  static const std::string folder = [] {
    plat::StartupWith(plat::BackendKind::Headless);
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "";
    if (base.empty()) base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/vykfuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
      std::perror("fuzz: the program folder cannot be made");
      std::abort();
    }
    std::string made = name.data();
    // Removed when the fuzzer ends in order (a crash leaves it, beside the input that caused it).
    std::atexit([] { std::filesystem::remove_all(ProgramFolder); });
    ProgramFolder = made;
    plat::SetCurrentDirectory(made);
    if (!PackedBuffer) AllocWorkBlock();
    return made;
  }();
  return folder;
}

void PutArchive(int number, const std::vector<writers::ArchiveItem>& items) {
  if (!writers::WriteArchive(UseProgramFolder(), number, items)) {
    std::fputs("fuzz: an archive cannot be written\n", stderr);
    std::abort();
  }
}

std::vector<uint8_t> PackedAsLiterals(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return writers::PackEntry(bytes, writers::Pack::kAuto);
  constexpr size_t kBlockInput = 32768;
  std::vector<uint8_t> out;
  for (size_t at = 0; at < bytes.size(); at += kBlockInput) {
    const size_t n = bytes.size() - at < kBlockInput ? bytes.size() - at : kBlockInput;
    writers::MethodA block;
    block.Literals(bytes.data() + at, n);
    writers::AppendBlock(&out, block.data(), at + n < bytes.size());
  }
  return out;
}

void PutFile(const std::string& name, const uint8_t* data, size_t size) {
  if (!writers::SaveFile(UseProgramFolder() + "/" + name, std::vector<uint8_t>(data, data + size))) {
    std::fputs("fuzz: a file cannot be written\n", stderr);
    std::abort();
  }
}

}  // namespace fuzz
