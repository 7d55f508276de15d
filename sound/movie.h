// The movie player.
#pragma once
#include <cstdint>

// 1 while a movie is open.
extern uint8_t MovieOpen;
void CloseMovie();
void ShutdownMovieEngine();
