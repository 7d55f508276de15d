// The movie reader on any file, as the title's opening movie and the battle's movies play: the first byte
// chooses the path (bit 0: the stream path, else frame by index), the mode (bit 1: blended over the battle at
// (8, 0), else doubled at (8, 80)) and the screen's layout (bit 2: 5-5-5, else 5-6-5); the rest is the file
// ("Objs\FUZZ.avi"). A file the movie service opens (and, for the stream path, starts: the check whose failure
// brings that path's retry screen) is played by the game's player for at most 24 frame steps, each drawn onto
// the back buffer, and closed; its pictures, any size the file declares, are cut to what the screen shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/program.h"
#include "fuzz/support.h"
#include "gfx/display.h"
#include "platform/headless/control.h"
#include "platform/movie.h"
#include "sound/effects.h"
#include "sound/movie.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: the movie %s\n", what);
  std::abort();
}

constexpr int kSteps = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::UseProgramFolder();
    SoundEnabled = 1;
    if (!StartDirectSound()) Finding("found no sound device");
    return true;
  }();
  (void)once;
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t choice = data[0];
  fuzz::PutFile("Objs/FUZZ.avi", data + 1, size - 1);
  // The stream path's own open: the movie, its start and its run (a track that cannot start is a file that
  // cannot be opened, whose retry screen is the player's right answer); the other path opens the movie only.
  plat::Movie* probe = plat::OpenMovie("Objs\\FUZZ.avi");
  if (!probe) return 0;
  const plat::MovieInfo info = plat::GetMovieInfo(probe);
  const bool runs = plat::SeekMovieStream(probe, 0) && plat::RunMovieStream(probe);
  plat::ReleaseMovie(probe);
  if ((choice & 1) && !runs) return 0;
  if (info.width <= 0 || info.height <= 0 || info.width > plat::kMovieMaxSide || info.height > plat::kMovieMaxSide)
    Finding("opened a picture size it must refuse");
  // The screen's layout is the display's: the player converts into it.
  if (choice & 4) {
    plat::headless::InjectFault("pixels-555");
  } else {
    plat::headless::ClearFault("pixels-555");
  }
  DisplayInit(640, 480, 16);
  UseDirectShowMovies = choice & 1;
  const int mode = (choice >> 1) & 1;
  PlayMovie("Objs\\FUZZ.avi", mode);
  for (int step = 0; step < kSteps; ++step) {
    const int r = UpdateMovieFrame(BackBuffer, 8, mode ? 0 : 80);
    if (r != 2) break;
  }
  CloseMovie();
  if (MovieOpen) Finding("stayed open after its close");
  DisplayShutdown();
  plat::headless::ClearTrace();
  return 0;
}
