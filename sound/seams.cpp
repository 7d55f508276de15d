// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "platform/system.h"
#include "sound/movie.h"

uint8_t MovieOpen = 0;
// SEAM(movie): storage of the setting the movie player owns.
uint8_t UseDirectShowMovies = 1;

// SEAM(movie): no movie player yet.
void CloseMovie() { MovieOpen = 0; }
void ShutdownMovieEngine() { plat::Trace("seam ShutdownMovieEngine"); }

// SEAM(movie): no movie player yet, so there is never a movie frame to blend.
bool LockMovieFrameSurface(MovieFrame*) {
  plat::Trace("seam LockMovieFrameSurface");
  return false;
}
void UnlockMovieFrameSurface() { plat::Trace("seam UnlockMovieFrameSurface"); }
bool MovieBitmapFrame(MovieFrame*) {
  plat::Trace("seam MovieBitmapFrame");
  return false;
}
