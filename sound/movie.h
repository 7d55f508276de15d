// The movie player.
#pragma once
#include <cstdint>

// 1 while a movie is open.
extern uint8_t MovieOpen;
// 1: movies play through the multimedia-stream path; 0: through the AVIFile path ("DirectXMedia" "off").
extern uint8_t UseDirectShowMovies;
void CloseMovie();
// The frame of the playing movie for the screen effects (MovieFrame: gfx/fade.h). The multimedia-stream path:
// locks the movie stream's frame surface and describes it (true), or locks nothing when no frame is there
// (false); UnlockMovieFrameSurface ends the lock. The AVIFile path: the movie bitmap holding the last decoded
// frame, rows 312 pixels apart (false when there is none).
struct MovieFrame;
bool LockMovieFrameSurface(MovieFrame* frame);
void UnlockMovieFrameSurface();
bool MovieBitmapFrame(MovieFrame* frame);
void ShutdownMovieEngine();
