// The movie player.
#pragma once
#include <cstdint>

// 1 while a movie is open.
extern uint8_t MovieOpen;
// 1: movies play through the multimedia-stream path; 0: through the AVIFile path ("DirectXMedia" "off").
extern uint8_t UseDirectShowMovies;
void CloseMovie();
void ShutdownMovieEngine();
