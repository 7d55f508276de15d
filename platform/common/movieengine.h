// The movie engine: the half of the movie service that runs on FFmpeg. It is built as a module of its own
// (libvykmovieav.so, next to the platform's library) that the platform loads when the first movie opens, so
// that a start without a movie does not load FFmpeg and the hundred-odd libraries it brings. The platform's
// movie functions (platform/movie.h) pass each call through this table.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/movie.h"

namespace plat::detail {

struct MovieEngine {
  Movie* (*open)(std::string_view gamePath);
  void (*release)(Movie* movie);
  MovieInfo (*info)(const Movie* movie);
  void (*setPixels)(Movie* movie, MoviePixels pixels);
  bool (*frame)(Movie* movie, int64_t index, MovieFrame* out, const MovieTarget* target);
  bool (*run)(Movie* movie);
  void (*stop)(Movie* movie);
  bool (*running)(const Movie* movie);
  bool (*seek)(Movie* movie, int64_t timeUs);
  int64_t (*time)(const Movie* movie);
  StreamUpdate (*update)(Movie* movie, MovieFrame* out, const MovieTarget* target);
};

}  // namespace plat::detail

// The module's one entry: its table (the same for every call).
extern "C" const plat::detail::MovieEngine* VykMovieEngine();
