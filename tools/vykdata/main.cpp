// vykdata: the maintainers' inspector over the game's own readers. One subcommand per reader; an error is
// one line on standard error and a non-zero exit.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/winmain.h"
#include "base/files.h"
#include "platform/files.h"
#include "tools/exit_status.h"
#include "tools/vykdata/commands.h"
#include "tools/vykdata/sprites.h"
#include "tools/vykdata/text.h"
#include "tools/vykdata/tiles.h"
#include "tools/vykdata/window.h"

namespace {

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "vykdata: %s\n", message.c_str());
  return code;
}

// unscramble FILE: the file's bytes as the game reads them from a scrambled file.
int Unscramble(int argc, char** argv) {
  if (argc != 1) return Fail(kToolUsageError, "usage: vykdata unscramble FILE");
  const char* path = argv[0];
  int file = plat::OpenFile(path, plat::FileMode::Read);
  if (file == plat::kNoFile) return Fail(kToolFailed, std::string("unscramble: cannot open ") + path);
  static uint8_t stored[65536], plain[65536];
  int code = 0;
  for (;;) {
    uint32_t got = 0;
    if (!plat::ReadFile(file, stored, sizeof stored, &got)) {
      code = Fail(kToolFailed, std::string("unscramble: cannot read ") + path);
      break;
    }
    if (got == 0) break;
    UnscrambleCopy(plain, stored, got);
    if (std::fwrite(plain, 1, got, stdout) != got) {
      code = Fail(kToolFailed, "unscramble: cannot write the output");
      break;
    }
  }
  plat::CloseFile(file);
  if (code == 0 && std::fflush(stdout) != 0) code = Fail(kToolFailed, "unscramble: cannot write the output");
  return code;
}

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};
constexpr Command kCommands[] = {
    {"unscramble", "unscramble FILE      the unscrambled bytes of a scrambled file", Unscramble},
    {"list", "list DIR N           the index of archive N in DIR (name, offset, stored and unpacked size)",
     VykListArchive},
    {"archive", "archive DIR N NAME   the unpacked entry NAME of archive N in DIR", VykArchiveEntry},
    {"arj", "arj FILE             the first member of an ARJ archive", VykArjMember},
    {"pack", "pack DIR N FILE...   writes archive N into DIR from the files, named by their base names",
     VykPackArchive},
    {"sprite", "sprite DIR LIB PAL|- INDEX OUT.png [black]\n"
               "                       one sprite of a library (PAL -: direct colour) as PNG, on a transparent\n"
               "                       (or black) field",
     VykdataSprite},
    {"cursor", "cursor DIR CU PA INDEX OUT.png  one shape of a cursor set as PNG", VykdataCursor},
    {"palette", "palette DIR PAL OUT.png  a palette as 16 x 16 swatches", VykdataPalette},
    {"tiles", "tiles DISC NAME OUT.png  the tiles of the map tile set NAME (as a map names it) on the disc folder\n"
              "                       DISC, 16 to a row, as PNG",
     VykdataTiles},
    {"shadow", "shadow DIR LIB PAL INDEX STYLE LENGTH OUT.png\n"
               "                       a sprite over the shadow (style 1 or 3) or reflection (2) the game builds for\n"
               "                       it, LENGTH tenths long, as PNG",
     VykdataShadow},
    {"tables", "tables DIR           the rows of the master tables of the program folder DIR", TablesCommand},
    {"save", "save DIR N           the check and header of saved game N of the program folder DIR", SaveCommand},
    {"text", "text STRING OUT.png  the string (UTF-8) drawn outlined by the game's text drawer, as PNG", VykdataText},
    {"window", "window OUT.png [555|565]  skinned windows with bubble tails over a wallpaper (default 565)",
     VykdataWindow},
    {"message", "message TEXT OUT.png [FACE.png]  a message window (UTF-8 text with control codes) in the middle\n"
                "                       of its typing, with a face that has slid in when a picture is given",
     VykdataMessage},
    {"widgets", "widgets OUT.png [555|565]  lists, sliders, panels, pictures, an animation and gauges in windows",
     VykdataWidgets},
};

int Usage() {
  std::string text = "usage: vykdata COMMAND ...\n";
  for (const Command& c : kCommands) text += std::string("  vykdata ") + c.usage + "\n";
  std::fputs(text.c_str(), stderr);
  return kToolUsageError;
}

}  // namespace

int VykFail(int code, const std::string& message) { return Fail(code, message); }

int main(int argc, char** argv) {
  // A closed pipe is an error to report, not a signal to die of.
  std::signal(SIGPIPE, SIG_IGN);
  // The game's readers end a broken file through the program's way out.
  InstallProgram();
  if (argc < 2) return Usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  }
  return Fail(kToolUsageError,
              std::string("unknown command ") + argv[1] + " (vykdata with no arguments lists them)");
}
