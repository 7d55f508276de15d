// vykmovie: plays one movie through the game's own start-up and movie player, full-screen as the opening
// movie shows it (mode 0: UpdateMovieFrame on the primary surface at (8, 80)), or blended over a grey test
// picture in the back buffer (mode 1, at (8, 0)). Escape, Enter, Space or a mouse button skips it.
//
//   vykmovie [--mode 0|1] [--frame-by-index] FILE.avi
//
// The file's folder becomes the program folder. Exit code 0 when the movie played to its end or was skipped,
// kToolUsageError for a wrong command line; kToolFailed after an error (a file that is missing or not a movie
// the player can show: one line on standard error, before any window opens; no window, the movie failure
// exit).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/winmain.h"
#include "base/memory.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/music.h"
#include "tools/exit_status.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vykmovie [--mode 0|1] [--frame-by-index] FILE.avi\n");
  return kToolUsageError;
}

bool SkipAsked() {
  return IsKeyDown(plat::kKeyEscape) || IsKeyDown(plat::kKeyReturn) || IsKeyDown(plat::kKeySpace) ||
         IsKeyDown(plat::kKeyLButton) || IsKeyDown(plat::kKeyRButton);
}

// The movie opens and its first picture decodes; else the error line names the file and why.
// The file's folder is the current directory when inFolder is true.
bool Playable(bool inFolder, const std::string& name, const std::string& given) {
  // Without a movie engine the game's own failure box says so.
  if (!plat::MovieEngineReady()) return true;
  if (!inFolder || !plat::FileExists(name)) {
    std::fprintf(stderr, "vykmovie: %s: no such file\n", given.c_str());
    return false;
  }
  plat::Movie* movie = plat::OpenMovie(name);
  plat::MovieFrame frame;
  const bool shown = movie && plat::GetMovieFrame(movie, 0, &frame);
  plat::ReleaseMovie(movie);
  if (!shown) std::fprintf(stderr, "vykmovie: %s: not a movie the player can show\n", given.c_str());
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  int mode = 0;
  bool frameByIndex = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      mode = std::atoi(argv[++i]) ? 1 : 0;
    } else if (std::strcmp(argv[i], "--frame-by-index") == 0) {
      frameByIndex = true;
    } else if (argv[i][0] == '-' || file) {
      return Usage();
    } else {
      file = argv[i];
    }
  }
  if (!file) return Usage();
  // The program folder is absolute: a relative one would be taken again from inside itself once it is the
  // current directory.
  std::string path = file[0] == '/' ? file : plat::CurrentDirectory() + "/" + file;
  size_t cut = path.rfind('/');
  std::string folder = cut == 0 ? "/" : path.substr(0, cut);
  std::string name = path.substr(cut + 1);

  InstallProgram();
  plat::Startup();
  ProgramFolder = folder;
  if (!Playable(plat::SetCurrentDirectory(folder), name, file)) plat::ExitProcess(kToolFailed);
  if (!CreateMainWindow()) return kToolFailed;
  AllocWorkBlock();
  SoundEnabled = 1;
  if (!SoundStartup()) return kToolFailed;
  // The parts of the game's start-up a movie needs (no archives: the cursor and the settings stay out).
  DisplayInit(640, 480, 16);
  InitMixerVolume();
  SetVolumeBase(65535);  // the player's volume setting is not read: full volume
  SetVolumeLevel(31);
  InitTextSystem();
  UseDirectShowMovies = frameByIndex ? 0 : 1;
  PumpMessages();

  PlayMovie(name.c_str(), mode);
  Surface target = mode == 0 ? PrimarySurface : BackBuffer;
  int x = 8, y = mode == 0 ? 80 : 0;
  int frames = 0;
  for (;;) {
    if (mode == 1) {
      // The battle stands in: a grey picture with a lighter band, redrawn every frame.
      FillSurface(BackBuffer, PixelFormat == 15 ? 0x294A : 0x528A);
    }
    if (SkipAsked()) StopMovie();
    if (UpdateMovieFrame(target, x, y) != 2) break;
    if (mode == 1) UpdatePrimary();
    ++frames;
  }
  plat::Trace("vykmovie frames %d", frames);
  CloseMovie();
  FillSurface(PrimarySurface, 0);
  FillSurface(BackBuffer, 0);
  RestoreMixerVolume();
  DisplayShutdown();
  ShutdownDone = 1;
  ShutdownMovieEngine();
  ShutdownSound();
  plat::ExitProcess(0);
}
