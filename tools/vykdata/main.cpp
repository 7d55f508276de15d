// vykdata: the maintainers' inspector over the game's own readers. One command per reader; an error is one
// line on standard error and a non-zero exit (tools/exit_status.h).
//
// The commands follow one scheme. A command that shows a kind of data is named by that kind (archive, tables,
// sprite, ...); a command that turns bytes into other bytes is named by what it does (unscramble, unpack,
// pack, unarj). The arguments run from where the data is (a folder, a file, or the text itself), to what in
// it (an archive or slot number, file names, an index), to the parameters, to the picture written; an
// optional word comes last.
#include <strings.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/winmain.h"
#include "platform/system.h"
#include "tools/exit_status.h"
#include "tools/vykdata/commands.h"

namespace {

struct Command {
  const char* name;
  const char* arguments;
  int fewest, most;  // argument counts; most -1: no limit
  const char* what;
  int (*run)(int argc, char** argv);
};
// The one list of the commands: the usage below prints it, and README.md's table of the inspector shows the
// same lines (a test holds the two together: each row is a command's arguments and its text, as written here).
constexpr Command kCommands[] = {
    {"unscramble", "FILE", 1, 1, "the plain bytes of a scrambled file, on standard output", VykdataUnscramble},
    {"archive", "DIR N", 2, 2,
     "the index of data archive N in DIR: each entry's name, offset, stored and unpacked size", VykdataArchive},
    {"unpack", "DIR N NAME", 3, 3, "the unpacked bytes of entry NAME of data archive N in DIR, on standard output",
     VykdataUnpack},
    {"pack", "DIR N FILE...", 3, -1,
     "writes data archive N into DIR from the files, each entry named by its file's base name", VykdataPack},
    {"unarj", "FILE", 1, 1, "the first member of an ARJ file, unpacked, on standard output", VykdataUnarj},
    {"tables", "DIR", 1, 1, "every row of the master tables of the program folder DIR", VykdataTables},
    {"worldcells", "DIR", 1, 1,
     "the world cells (position, grid column and row, icon, links, place) and the area labels of the program "
     "folder DIR",
     VykdataWorldCells},
    {"save", "DIR N", 2, 2, "the check and the header of saved game N (1 to 11) of the program folder DIR",
     VykdataSave},
    {"sprite", "DIR LIB PAL|- INDEX OUT.png [black]", 5, 6,
     "sprite INDEX of the library LIB in data archive 0 of the program folder DIR through the palette PAL "
     "(-: direct colour), on a transparent (or black) field, as PNG",
     VykdataSprite},
    {"cursor", "DIR SET PAL INDEX OUT.png", 5, 5,
     "shape INDEX of the cursor set SET in data archive 0 of DIR through the palette PAL, as PNG", VykdataCursor},
    {"palette", "DIR PAL OUT.png", 3, 3, "the palette PAL in data archive 0 of DIR as 16 x 16 swatches, as PNG",
     VykdataPalette},
    {"tiles", "DISC NAME OUT.png", 3, 3,
     "the tiles of the map tile set NAME (as a map names it) on the disc folder DISC, 16 to a row, as PNG",
     VykdataTiles},
    {"shadow", "DIR LIB PAL INDEX STYLE LENGTH OUT.png", 7, 7,
     "sprite INDEX of LIB (data archive 0 of DIR) over the shadow (style 1 or 3) or reflection (2) the game "
     "builds for it, LENGTH tenths long, as PNG",
     VykdataShadow},
    {"text", "TEXT OUT.png", 2, 2, "the text (UTF-8) drawn outlined by the game's text drawer, as PNG",
     VykdataText},
    {"message", "TEXT [FACE.png] OUT.png", 2, 3,
     "a message window (UTF-8 text with control codes) two thirds through the typing of its first page, with "
     "the face slid in when one is given, as PNG",
     VykdataMessage},
    {"window", "OUT.png [555|565]", 1, 2,
     "skinned windows with bubble tails over a wallpaper, as PNG (default 565)", VykdataWindow},
    {"widgets", "OUT.png [555|565]", 1, 2,
     "lists, sliders, panels, pictures, an animation and gauges in windows, as PNG (default 565)", VykdataWidgets},
    {"draw", "DIR 555|565 OUT.png OP...", 4, -1,
     "a scene from the archives of the program folder DIR, drawn in order by the game's own loaders and sprite "
     "drawing onto the whole 640 x 480 back buffer of that pixel format (black at first), as PNG; OP is "
     "fill=RRGGBB (the whole buffer in that colour), picture=NAME (a full-screen \"._bm\"), sprite=LIB,PAL,I,X,Y "
     "(sprite I of library LIB through the palette PAL, -: direct colour, at X, Y) or record=LIB,PAL,I,X,Y (the "
     "same through the record form), with the game's clipping (I, X and Y from -65535 to 65535); an index "
     "outside the library draws nothing",
     VykdataDraw},
    {"map", "DIR NAME OUT.png [DISC]", 3, 4,
     "the field map NAME of the data archives in DIR: its ground (the tile set from the disc folder DISC, else "
     "the terrain) with its people, enemy areas and objects marked, as PNG",
     VykdataMap},
    {"events", "DIR NAME", 2, 2,
     "the events of the field map NAME of the data archives in DIR: each event's conditions and commands by "
     "name, with their operands",
     VykdataEvents},
    {"chars", "DIR NAME OUT.png", 3, 3,
     "the named animations of the character file NAME (without its \"._ch\") in data archive 1 of DIR, a row "
     "each, its steps left to right, as PNG",
     VykdataChars},
    {"battle", "DIR GROUP OUT.png [DISC]", 3, 4,
     "the set-up of a battle against the enemy group GROUP on the first field map in DIR with an area of it: "
     "the ground (the tile set from the disc folder DISC, else the terrain), the grid with its blocked and "
     "no-walk cells and the enemies' front and rear cells, and the units placed, as PNG",
     VykdataBattle},
};

const Command* Find(const char* name) {
  for (const Command& c : kCommands) {
    if (std::strcmp(name, c.name) == 0) return &c;
  }
  return nullptr;
}

// Every command with its arguments and, indented below, what it gives, wrapped at word breaks.
int List() {
  constexpr size_t kWidth = 110;
  const std::string indent = "      ";
  std::string text = "usage: vykdata COMMAND ARGUMENTS\n";
  for (const Command& c : kCommands) {
    text += std::string("  vykdata ") + c.name + " " + c.arguments + "\n";
    std::string line = indent, word;
    for (const char* p = c.what;; ++p) {
      if (*p && *p != ' ') {
        word += *p;
        continue;
      }
      if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line = indent;
      }
      line += (line.size() > indent.size() ? " " : "") + word;
      word.clear();
      if (!*p) break;
    }
    text += line + "\n";
  }
  std::fputs(text.c_str(), stderr);
  return kToolUsageError;
}

}  // namespace

int VykdataFail(int code, const std::string& message) {
  std::fprintf(stderr, "vykdata: %s\n", message.c_str());
  return code;
}

std::string VykdataOutputPath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return plat::CurrentDirectory() + "/" + path;
}

bool VykdataReadFile(const std::string& path, std::vector<uint8_t>* out) {
  // Only a regular file: a folder opens, but reading it fails in a way the stream reports by throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->clear();
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) out->insert(out->end(), chunk, chunk + in.gcount());
  return !in.bad();
}

std::string VykdataFindIgnoringCase(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string n = entry.path().filename().string();
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return entry.path().string();
  }
  return folder + "/" + name;
}

int VykdataUsage(const char* command) {
  const Command* c = Find(command);
  return VykdataFail(kToolUsageError, std::string("usage: vykdata ") + command + " " + (c ? c->arguments : ""));
}

int main(int argc, char** argv) {
  // A closed pipe is an error to report, not a signal to die of.
  std::signal(SIGPIPE, SIG_IGN);
  // The game's readers end a broken file through the program's way out.
  InstallProgram();
  if (argc < 2) return List();
  const Command* c = Find(argv[1]);
  if (!c) {
    return VykdataFail(kToolUsageError,
                       std::string("unknown command ") + argv[1] + " (vykdata with no arguments lists them)");
  }
  const int n = argc - 2;
  if (n < c->fewest || (c->most >= 0 && n > c->most)) return VykdataUsage(c->name);
  return c->run(n, argv + 2);
}
