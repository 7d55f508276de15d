// vykholder CLASS LINGER_MS: a stand-in for a running game in the single-instance tests. It claims the window
// class (in the socket folder of its environment), then waits for a close request; once one comes it ends
// LINGER_MS real milliseconds later, or never when LINGER_MS is -1. It ends by itself after two minutes, so
// that a test that dies leaves nothing behind.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/system.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vykholder CLASS LINGER_MS\n");
    return 2;
  }
  long linger = std::strtol(argv[2], nullptr, 10);
  plat::StartupWith(plat::BackendKind::Headless);
  if (!plat::ClaimWindowClass(argv[1])) {
    std::fprintf(stderr, "vykholder: the class %s is taken\n", argv[1]);
    return 1;
  }
  for (int waited = 0; waited < 120000; waited += 10) {
    plat::Event e;
    while (plat::TakeEvent(&e)) {
      if (e.type != plat::EventType::Close || linger < 0) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(linger));
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 3;
}
