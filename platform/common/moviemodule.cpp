// The movie service's front: the functions of platform/movie.h pass through the engine's table, and the engine
// (FFmpeg and every library it brings) is loaded the first time a movie is opened, or before on a worker thread
// when the program asks for it early (PrepareMovieEngine). A program that shows no movie never loads it.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/backend.h"
#include "platform/common/movieengine.h"
#include "platform/common/services.h"
#include "platform/frametimes.h"
#include "platform/movie.h"
#include "platform/system.h"

namespace plat {
namespace {

#ifndef VYK_MOVIE_ENGINE_LINKED
// The engine's one load: made by the first OpenMovie, or by the worker PrepareMovieEngine starts, which every
// later call waits for.
struct EngineLoad {
  std::mutex lock;
  std::condition_variable loaded;
  bool started = false;
  std::atomic<bool> done{false};
  const detail::MovieEngine* engine = nullptr;
};
EngineLoad& Load() {
  static EngineLoad* load = new EngineLoad;  // a worker may still be loading while the program exits
  return *load;
}

void LoadModule(EngineLoad& load) {
  auto entry = reinterpret_cast<const detail::MovieEngine* (*)()>(
      detail::LoadModuleEntry("libvykmovieav.so", "VykMovieEngine"));
  const detail::MovieEngine* engine = entry ? entry() : nullptr;
  {
    std::lock_guard<std::mutex> guard(load.lock);
    load.engine = engine;
    load.done.store(true, std::memory_order_release);
  }
  load.loaded.notify_all();
}

void* LoadWorker(void*) {
  LoadModule(Load());
  return nullptr;
}
#endif

const detail::MovieEngine* LoadEngine() {
#ifdef VYK_MOVIE_ENGINE_LINKED
  return VykMovieEngine();
#else
  EngineLoad& load = Load();
  if (load.done.load(std::memory_order_acquire)) return load.engine;
  std::unique_lock<std::mutex> guard(load.lock);
  if (!load.started) {
    load.started = true;
    guard.unlock();
    LoadModule(load);
    return load.engine;
  }
  load.loaded.wait(guard, [&] { return load.done.load(std::memory_order_relaxed); });
  return load.engine;
#endif
}

// Only a movie that was opened reaches the engine: without one there is nothing to pass on.
const detail::MovieEngine* Engine(const Movie* m) { return m ? LoadEngine() : nullptr; }

}  // namespace

// Movies are opened before any start-up too (tools): without a backend nothing is refused.
bool MovieEngineReady() { return !(detail::Installed() && detail::Current().MovieEngineFault()); }

void PrepareMovieEngine() {
#ifndef VYK_MOVIE_ENGINE_LINKED
  EngineLoad& load = Load();
  {
    std::lock_guard<std::mutex> guard(load.lock);
    if (load.started) return;
    load.started = true;
  }
  pthread_t worker;
  if (pthread_create(&worker, nullptr, LoadWorker, nullptr) == 0) {
    pthread_detach(worker);
  } else {
    LoadModule(load);  // no thread to spare: the load happens here, as the first movie would make it
  }
#endif
}

void AwaitMovieEngine() { LoadEngine(); }

Movie* OpenMovie(std::string_view gamePath) {
  NoteLoad();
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

bool GetMovieFrame(Movie* m, int64_t index, MovieFrame* out, const MovieTarget* target) {
  const detail::MovieEngine* e = Engine(m);
  return e && e->frame(m, index, out, target);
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

StreamUpdate UpdateMovieStream(Movie* m, MovieFrame* out, const MovieTarget* target) {
  const detail::MovieEngine* e = Engine(m);
  return e ? e->update(m, out, target) : StreamUpdate::Error;
}

}  // namespace plat
