// The event movies: twelve files of the disc's "maps" folder, played full-screen through a 640 x 480 work
// surface inside the command that names them. Three ways to play: most movies show their frames on black;
// movies 1 and 2 end by fading their last picture out and the field in; movie 8 fades the screen out and
// itself in.
#include "sound/movie.h"

#include <cstdio>

#include "base/disc.h"
#include "base/files.h"
#include "base/program.h"
#include "event/flags.h"
#include "event/scene.h"
#include "field/loop.h"
#include "gfx/display.h"
#include "gfx/drawqueue.h"
#include "gfx/fade.h"
#include "gfx/input.h"
#include "gfx/mapchip.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/music.h"
#include "ui/window.h"

namespace {

constexpr const char* kEventMovies[12] = {"01Asca.avi", "02Asura.avi", "03Flag.avi", "04Cyrup.avi",
                                          "05Daka.avi", "06End1.avi",  "07End2.avi", "08Infrn.avi",
                                          "09Map1.avi", "10Map2.avi",  "11Vs1.avi",  "12Vs2.avi"};
constexpr int kMovieX = 8, kMovieY = 80;
constexpr int kMoving = 2;  // UpdateMovieFrame and AdvanceMovie while frames come
constexpr int kTailStart = 127, kTailBlend = 64;
constexpr int kScreenFadeFrames = 32, kResumeFrame = 24, kPlainFrame = 56;

bool Escaped() { return IsKeyDown(plat::kKeyEscape) != 0; }

void Show(Surface work) { BlitSurfaceToScreen(work, nullptr, 0, 0); }

// The field into the back buffer: backdrop, ground and the draw queue (movie 1 also updates the windows).
void RedrawField(bool updateWindows) {
  if (updateWindows) UpdateWindows();
  if (LockFrame()) {
    DrawMapBackdrop(&FieldBackdrop);
    DrawMapGround(&FieldGround, 0);
    FlushDrawQueue();
    UnlockFrame();
  }
}

// Movies 3 to 7 and 9 to 12: each frame on black.
void PlayPlain(Surface work) {
  for (;;) {
    if (Escaped()) return;
    FillSurface(work, 0);
    if (UpdateMovieFrame(work, kMovieX, kMovieY) != kMoving) return;
    Show(work);
  }
}

// Movies 1 and 2: the field redrawn behind every frame; after the last, 127 frames of tail: the last picture
// fades out over black (levels 31 to 0), then the field fades in, in the rows the movie leaves free.
void PlayOverField(Surface work, bool updateWindows) {
  bool playing = true;
  int c = kTailStart;
  for (;;) {
    if (Escaped()) return;
    RedrawField(updateWindows);
    FillSurface(work, 0);
    if (playing && UpdateMovieFrame(work, kMovieX, kMovieY) != kMoving) playing = false;
    if (!playing) {
      if (c <= 0) return;
      if (c >= kTailBlend) {
        SurfaceCrossFade(work, work, kMovieX, kMovieY, kMovieX, kMovieY, c / 2 - 32);
      } else {
        SurfaceBandBlend(BackBuffer, work, c / 2);
      }
      --c;
      FieldWaitFrame();
    }
    Show(work);
  }
}

// Movie 8: the screen as it stands fades to black in the free rows (32 frames); from frame 24 the movie runs
// and fades in over black, from frame 56 its frames show plainly.
void PlayFromScreen(Surface work) {
  Surface shot = CreateWorkSurface(kBackBufferWidth, kBackBufferHeight);
  BlitSurface(BackBuffer, nullptr, shot, 0, 0);
  PauseMovie();
  for (int f = 0;; ++f) {
    if (Escaped()) break;
    FillSurface(work, 0);
    if (f < kScreenFadeFrames) SurfaceBandBlend(shot, work, f);
    if (f == kResumeFrame) ResumeMovie();
    if (f >= kPlainFrame) {
      if (UpdateMovieFrame(work, kMovieX, kMovieY) != kMoving) break;
    } else if (f >= kResumeFrame) {
      if (AdvanceMovie() != kMoving) break;
      SurfaceCrossFade(work, work, kMovieX, kMovieY, kMovieX, kMovieY, f - kResumeFrame);
    }
    FieldWaitFrame();
    Show(work);
  }
  ReleaseSurface(shot);
}

}  // namespace

const char* EventMovieFile(int32_t number) {
  return number >= 1 && number <= 12 ? kEventMovies[number - 1] : nullptr;
}

void PlayEventMovie() {
  const int32_t number = FlagBankC[255];
  if (SafeMode || !SoundEnabled) {
    plat::Trace("event-movie %d: off", number);
    return;
  }
  const char* file = EventMovieFile(number);
  if (!file) {
    plat::Trace("event-movie %d: none", number);
    FlagBankC[255] = 0;
    return;
  }
  plat::Trace("event-movie %d %s", number, file);
  StopBgm();
  char path[kMaxFilePath];
  std::snprintf(path, sizeof path, "%smaps\\%s", DiscRoot.c_str(), file);
  UpdatePrimary();
  PlayMovie(path, 0);
  Surface work = CreateWorkSurface(kBackBufferWidth, kBackBufferHeight);
  if (number == 1 || number == 2) {
    PlayOverField(work, number == 1);
  } else if (number == 8) {
    PlayFromScreen(work);
  } else {
    PlayPlain(work);
  }
  CloseMovie();
  ReleaseSurface(work);
  FlagBankC[255] = 0;
}
