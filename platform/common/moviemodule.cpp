// The movie service's front: the functions of platform/movie.h pass through the engine's table, and the engine
// (FFmpeg and every library it brings) is loaded the first time a movie is opened. A program that shows no
// movie never loads it.
#include "platform/backend.h"
#include "platform/common/movieengine.h"
#include "platform/common/services.h"
#include "platform/movie.h"
#include "platform/system.h"

namespace plat {
namespace {

const detail::MovieEngine* LoadEngine() {
#ifdef VYK_MOVIE_ENGINE_LINKED
  return VykMovieEngine();
#else
  static const detail::MovieEngine* engine = [] {
    auto entry = reinterpret_cast<const detail::MovieEngine* (*)()>(
        detail::LoadModuleEntry("libvykmovieav.so", "VykMovieEngine"));
    return entry ? entry() : nullptr;
  }();
  return engine;
#endif
}

// Only a movie that was opened reaches the engine: without one there is nothing to pass on.
const detail::MovieEngine* Engine(const Movie* m) { return m ? LoadEngine() : nullptr; }

}  // namespace

// Movies are opened before any start-up too (tools): without a backend nothing is refused.
bool MovieEngineReady() { return !(detail::Installed() && detail::Current().MovieEngineFault()); }

Movie* OpenMovie(std::string_view gamePath) {
  const detail::MovieEngine* e = LoadEngine();
  return e ? e->open(gamePath) : nullptr;
}

void ReleaseMovie(Movie* m) {
  if (const detail::MovieEngine* e = Engine(m)) e->release(m);
}

MovieInfo GetMovieInfo(const Movie* m) {
  const detail::MovieEngine* e = Engine(m);
  return e ? e->info(m) : MovieInfo{};
}

void SetMoviePixels(Movie* m, MoviePixels pixels) {
  if (const detail::MovieEngine* e = Engine(m)) e->setPixels(m, pixels);
}

bool GetMovieFrame(Movie* m, int64_t index, MovieFrame* out) {
  const detail::MovieEngine* e = Engine(m);
  return e && e->frame(m, index, out);
}

bool RunMovieStream(Movie* m) {
  const detail::MovieEngine* e = Engine(m);
  return e && e->run(m);
}

void StopMovieStream(Movie* m) {
  if (const detail::MovieEngine* e = Engine(m)) e->stop(m);
}

bool MovieStreamRunning(const Movie* m) {
  const detail::MovieEngine* e = Engine(m);
  return e && e->running(m);
}

bool SeekMovieStream(Movie* m, int64_t timeUs) {
  const detail::MovieEngine* e = Engine(m);
  return e && e->seek(m, timeUs);
}

int64_t MovieStreamTime(const Movie* m) {
  const detail::MovieEngine* e = Engine(m);
  return e ? e->time(m) : 0;
}

StreamUpdate UpdateMovieStream(Movie* m, MovieFrame* out) {
  const detail::MovieEngine* e = Engine(m);
  return e ? e->update(m, out) : StreamUpdate::Error;
}

}  // namespace plat
