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

#include "app/battles.h"
#include "app/menus.h"
#include "base/disc.h"
#include "base/memory.h"
#include "base/program.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "tools/writers/bytes.h"
#include "tools/writers/effects.h"
#include "tools/writers/objects.h"
#include "tools/writers/sprites.h"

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
  // The field's contacts and the events' BATTLE command fight their battles, and the field opens its menus, as
  // in the game.
  InstallBattleHooks();
  InstallMenuHooks();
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

const std::string& UseDisc() {
  static const std::string maps = [] {
    const std::string disc = UseProgramFolder() + "/disc";
    std::filesystem::create_directories(disc + "/maps");
    for (int n = 1; n <= 3; ++n) PutFile("disc/vyk_win.cd" + std::to_string(n), nullptr, 0);
    plat::ClearDrives();
    plat::SetDrive('q', disc, plat::kDriveCdrom);
    InitDriveTable(&Drives);
    DiscRoot = "q:\\";
    return disc + "/maps";
  }();
  return maps;
}

void PutObjectFiles() {
  writers::SpriteImage frame;
  frame.width = 8, frame.height = 8, frame.xOffset = -4, frame.yOffset = -8;
  frame.pixels.assign(64, 1);
  frame.covered.assign(64, 1);
  const std::vector<writers::SpriteImage> frames(8, frame);
  const std::vector<uint8_t> palette(768, 0);
  const std::vector<uint8_t> library = writers::WriteSpriteFile(frames, 1);
  PutArchive(0, {{"sign._sp", library}, {"sign._pa", palette}, {"trbox._sp", library}, {"trbox._pa", palette}});
  const std::vector<uint8_t> bank = writers::WriteSpriteBank({}, {frame, frame});
  std::array<int32_t, 16> door{};
  door[1] = 1;
  const std::vector<uint8_t> noRows = writers::WriteFxDefinitionFile({});
  PutArchive(5, {{"D1._OB", writers::WriteObjectSpriteFileNoSequence(door, bank)},
                 {"O1._OB", writers::WriteObjectSpriteFile(1, 0, {1, 2}, bank)},
                 {"E1._OB", noRows},
                 {"ELIGHT1._OB", noRows}});
}

}  // namespace fuzz
