// The movie player: ".avi" movies shown full-screen (mode 0: the picture doubled to 624 x 368 at (8, 80),
// opaque) or blended half and half over the battle (mode 1, at (8, 0)), with the timed captions of two movies.
//
// Two paths, chosen for the whole run by the "DirectXMedia" setting: the stream path (the movie's own clock
// paces the frames and its sound plays through the mixer) and the frame-by-index path (the millisecond clock
// chooses the frame; no sound). Every entry does nothing (returns 0) while sound is off.
//
// The player asks for the display's 16 bits and copies each picture (an RGB24 one it converts by truncation: r >>
// 3, g >> 2 or g >> 3, b >> 3) into one static picture buffer, cut to its size. The doubling writes through the
// target's locked pitch and is cut to the target's size, so no frame size can write outside it; its rows go 16
// source pixels at a time with AVX2 (picked at run time), then 8 with SSE2, then one by one, all giving the plain
// rule's words. bench/movie.cpp measures a frame against the general chain (libavcodec, libswscale straight to
// 5-6-5 or 5-5-5, SDL's scaled blit) on the fixtures and on every movie of the demo data set, in both formats.
// Both paths share the cue table, the caption slots, the caption drawing in the packed buffer and the drawing
// routines, which the tests call on plain buffers; the screen effects' cross-fade reads the same buffer
// (LockMovieFrameSurface, MovieBitmapFrame). An error from the stream ends the movie like its end (the loops that
// show movies have no other way out), and so does a frame the frame-by-index path cannot decode. The fixtures
// (tests/sound/movies/, made by make.sh with Debian's ffmpeg) show four flat quadrants whose colours encode the
// frame number, so tests can tell which frame is on the screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/display.h"
#include "gfx/fade.h"
#include "platform/movie.h"

// 1 while a movie is open.
extern uint8_t MovieOpen;
// 1: movies play through the stream path; 0: through the frame-by-index path ("DirectXMedia" "off").
extern uint8_t UseDirectShowMovies;
// 0 opaque, nonzero blended.
extern uint8_t MovieMode;

// Opens and starts a movie. A name whose second character is ':' is used unchanged, any other is taken from
// the program folder.
void PlayMovie(const char* name, int mode);
// Opens the movie the next PlayMovie of that name will play, ahead of it (a load screen's work, so that the
// movie's first frame does not open its file); that PlayMovie then plays it as though it opened it itself,
// failures included. Nothing when movies cannot play.
void PrepareMovie(const char* name);
// One frame step with drawing onto the surface at (x, y): 2 while frames come; at the end 1 on the stream
// path, 0 on the frame-by-index path (also when nothing is open there).
int UpdateMovieFrame(Surface surface, int x, int y);
// One frame step without drawing: 2 while frames come, 1 at the end (the frame-by-index path always says 2).
int AdvanceMovie();
// The player skipped the movie.
void StopMovie();
// Stop and restart the stream at the same time (the stream path only).
void PauseMovie();
void ResumeMovie();
// Releases the movie; it is no longer open.
void CloseMovie();
// At program exit.
void ShutdownMovieEngine();

// ---- captions ----

struct MovieCue {
  int16_t start;     // frame; -1 ends a movie's list
  int16_t duration;  // frames
  int16_t line;      // 0 or 1
  int16_t text;      // caption text id
};
struct MovieCueEntry {
  char name[16];
  int32_t firstCue;
};
inline constexpr int kMovieCueMovies = 2;
inline constexpr int kMovieCueRows = 43;
inline constexpr int kCaptionTextCount = 31;
inline constexpr int kCaptionTextSize = 81;
extern const MovieCueEntry MovieCueTable[kMovieCueMovies];
extern const MovieCue MovieCues[kMovieCueRows];
extern const char MovieCaptionTexts[kCaptionTextCount][kCaptionTextSize];

struct MovieCaptionSlot {
  int32_t text = -1;  // -1 free
  int32_t line = 0;
  int32_t age = 0;       // frames
  int32_t duration = 0;  // frames
};
inline constexpr int kCaptionSlots = 8;
extern MovieCaptionSlot MovieCaptionSlots[kCaptionSlots];

// The player's state, shared by both paths.
struct MoviePlayerState {
  uint32_t started = 0, running = 0, paused = 0;
  int64_t savedTime = 0;  // the stream time kept by a pause (microseconds)
  int32_t frameWidth = 0, frameHeight = 0;
  uint32_t captionStart = 0;    // the caption clock's start (milliseconds)
  int32_t captionElapsed = -1;  // -1: the caption clock has not started
  int32_t captionFrame = 0;
  int32_t cueIndex = -1;  // -1: the movie has no captions
};
extern MoviePlayerState MoviePlayer;

// The frame-by-index path's own state.
struct AviMovieState {
  uint8_t initialised = 0;
  uint8_t startFlag = 0;
  uint8_t open = 0;     // a frame decoder is open
  uint32_t period = 0;  // milliseconds per frame
  int64_t frameCount = 0;
  uint32_t startTime = 0;
  int64_t shownFrame = -1;  // the frame drawn last (-1: none yet)
};
extern AviMovieState AviMovie;

int FindFreeCaptionSlot();
// The stream path's caption clock: one caption frame per 66 ms; true when a frame was due.
bool AdvanceMovieClock();

// ---- pieces shared by the paths (and the tests) ----

// The movie's picture in the display's pixel format: rows MoviePicturePitch pixels apart. The stream path
// keeps the frame's size (at most 320 x 240, all a 640 x 480 target can show doubled); the frame-by-index path
// keeps a 312 x 184 picture (larger frames are cut to it).
inline constexpr int kMoviePictureWidth = 312;
inline constexpr int kMoviePictureHeight = 184;
inline constexpr int kMovieStreamMaxWidth = 320;
inline constexpr int kMovieStreamMaxHeight = 240;
extern uint16_t MoviePicture[kMovieStreamMaxWidth * kMovieStreamMaxHeight];
extern int32_t MoviePicturePitch;

// The frame of the playing movie for the screen effects (MovieFrame: gfx/fade.h; PlayMovie installs these as
// the cross-fade's frame source). The stream path: locks the
// stream's frame surface and describes it (true), or locks nothing when no frame is there (false);
// UnlockMovieFrameSurface ends the lock. The frame-by-index path: the movie bitmap holding the last decoded
// frame, rows 312 pixels apart (false when there is none); it keeps its picture until the program ends.
bool LockMovieFrameSurface(MovieFrame* frame);
void UnlockMovieFrameSurface();
bool MovieBitmapFrame(MovieFrame* frame);

// "%s\%s" of ProgramFolder and the name, or the name unchanged when its second character is ':'. False (and an
// empty path) when the name would leave the program folder or the path does not fit.
bool BuildMoviePath(const char* name, char* out, size_t outSize);
// The first cue row of the movie (its file part lower-cased), or -1.
int32_t FindMovieCues(const char* path);
// Milliseconds per frame of a stream whose rate is rate / scale frames a second (0 above 1,000 a second).
uint32_t MovieFramePeriod(int64_t rate, int64_t scale);
// 24-bit RGB to the display's 16 bits by truncation (format 15: 5-5-5, else 5-6-5).
void ConvertMovieRgb(const uint8_t* rgb, int rgbPitch, int width, int height, uint16_t* out, int outPitch,
                     int format);
// width x height pixels of a picture from the movie service into out (rows outPitch pixels apart): converted
// as ConvertMovieRgb when it is 24-bit, copied when it is already in the display's 16 bits (the player asks the
// service for the display's layout when it opens a movie); nothing when the picture is already there (the
// service wrote it into out, rows outPitch apart).
void TakeMoviePicture(const plat::MovieFrame& frame, int width, int height, uint16_t* out, int outPitch,
                      int format);
// The picture doubled onto a target of targetWidth x targetHeight pixels, rows targetPitch pixels apart, at
// (x, y), cut to the target. Mode 0: each pixel twice side by side, source row r to target row y + 2r (the rows
// between are left). Mode 1: each source pixel blended into the four target pixels of its 2 x 2 block.
void DrawMoviePicture(const uint16_t* source, int sourcePitch, int width, int height, uint16_t* target,
                      int targetPitch, int targetWidth, int targetHeight, int x, int y, int mode, int format);
// d = (d & keep) + ((d >> 1) & half) + ((s >> 1) & half) of the format.
uint16_t BlendMoviePixel(uint16_t d, uint16_t s, int format);
// A caption's colour at its age: grey level (f x 31) / 256, f = 240, or 24 x age while the age is below 10, or
// 24 x (duration - age) from duration - 10 on.
uint16_t CaptionColour(int32_t age, int32_t duration, int format);
// Draws the active captions into a band of 640-pixel rows, `rows` high; `ageAfter`: each drawn caption then
// ages by one and is freed at its duration (the frame-by-index path).
void DrawCaptionBand(uint16_t* band, int rows, bool ageAfter);
