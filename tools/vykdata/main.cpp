// vykdata: the maintainers' inspector over the game's own readers.
#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "tools/vykdata/commands.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};
constexpr Command kCommands[] = {
    {"tables", "tables DIR    the rows of DIR's master tables (Objs\\Vykran.Itc, Objs\\Vykran.Atc)", TablesCommand},
};

int Usage() {
  std::fprintf(stderr, "usage: vykdata COMMAND ...\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  plat::StartupWith(plat::BackendKind::Headless);
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "vykdata: unknown command %s\n", argv[1]);
  return Usage();
}
