// Movies: AVI files (any video codec the system decodes: Cinepak, Microsoft Video 1, uncompressed RGB, ...)
// read frame by index or as a timed stream whose sound plays through the audio service.
//
// Pictures come top row first, exactly as decoded: no scaling, no dithering, so the same file always gives the
// same bytes. By default as 24-bit RGB (bytes R, G, B); a movie asked for 16 bits (SetMoviePixels) gives them
// in the screen's 5-6-5 or 5-5-5 layout, each channel the 24-bit value truncated (the green of a decoder's
// own 5-5-5 output widened as 24-bit RGB would carry it: g6 = g5 * 2 + g5 / 16), converted in one pass from
// the decoder's output where it is RGB24, BGR24 or 5-5-5, else through RGB24.
//
// The service is FFmpeg behind our own interface: libavformat reads the AVI, libavcodec decodes. The decoders' own
// RGB24, BGR24, 5-5-5 and planar 8-bit YUV rows (Motion JPEG, the demo's movies; at most four pixels to a chroma
// sample across) are converted in one pass by our row converters (platform/common/moviepixels.cpp: AVX2 picked at
// run time, SSE2, a plain loop); YUV goes through the BT.601 matrix libswscale assumes, JPEG range for the yuvj
// layouts and frames marked so, studio range otherwise, in 13-bit fixed point exactly rounded to 8 bits, each
// chroma sample repeated over its pixels, then truncated. Any other layout goes through libswscale's RGB24 with
// point sampling and no dithering (the RGB24 pictures of a YUV movie too, whose libswscale rounding differs from
// ours by one 5- or 6-bit step in a few per cent of the pixels, on the compression's ringing). libswresample turns
// the sound into 16 bits at the device's 22,050 Hz (mono stays mono, as a mono sound buffer plays at full level on
// both sides). Damaged data is an error (AV_EF_EXPLODE, corrupt frames refused), never a picture patched over; a
// picture larger than 4096 on a side is refused when the movie opens.
//
// Two ways in. Frame by index decodes forward from the last frame given and returns the picture shown at the index
// (an earlier index seeks back to the start). The timed stream has a clock (microseconds) that runs from the
// platform's millisecond clock while the stream runs, so in headless the virtual clock paces it; its update sleeps
// until the next picture is due and skips pictures whose time has already passed. The picture and the sound have a
// demuxer each (the file is opened twice), so the sound can be fed from a 40 ms periodic timer while the main
// thread decodes pictures: it is written into a looping one-second sound buffer a quarter of a second ahead of the
// play cursor, so that the sample of stream time t is reached by the cursor at that time; a stall that lets the
// cursor overtake the writes drops the same stretch of sound, keeping the two together. Stopping the stream stops
// the timer and releases the buffer; seeking reopens both tracks at the time.
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

struct Movie;

struct MovieInfo {
  int width = 0;
  int height = 0;
  int64_t frameCount = 0;  // as the file's header states it
  int64_t rate = 0;        // frames per second = rate / scale
  int64_t scale = 1;
  bool hasAudio = false;
};

enum class MoviePixels {
  kRgb24,  // bytes R, G, B
  k565,    // 16-bit little-endian words: red in bits 11..15, green 5..10, blue 0..4
  k555,    // red in bits 10..14, green 5..9, blue 0..4; bit 15 clear
};

// One decoded picture: rows `pitch` bytes apart. Valid until the next call on the same movie.
struct MovieFrame {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  MoviePixels format = MoviePixels::kRgb24;
};

// Where a 16-bit picture is wanted: the caller's words, rows `pitch` words apart (0: as many as the picture
// written is wide), at most width x height pixels of it (the top left). A picture given there is converted
// straight into the words rather than into the movie's own and copied.
struct MovieTarget {
  uint16_t* words = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// The largest picture a movie may declare; a larger one is refused when it opens (the screen is 640 x 480).
inline constexpr int kMovieMaxSide = 4096;

// False when movies cannot be played at all (the headless fault "movie-engine").
bool MovieEngineReady();

// The movie engine is loaded the first time a movie opens, which takes long (it brings many libraries of its
// own). PrepareMovieEngine starts that load on a worker thread and returns at once; AwaitMovieEngine waits for
// it (or makes it) and returns when the next open no longer has to. Neither changes what the opens answer.
void PrepareMovieEngine();
void AwaitMovieEngine();

// Opens a movie by its game path (through ResolvePath). Null when the file cannot be opened (missing, the
// fault "open:PATH"), is no movie, holds no video stream, or its video cannot be decoded.
Movie* OpenMovie(std::string_view gamePath);
// Stops its stream and sound and frees everything.
void ReleaseMovie(Movie* movie);
MovieInfo GetMovieInfo(const Movie* movie);
// The layout of the pictures given from now on (kRgb24 until asked otherwise).
void SetMoviePixels(Movie* movie, MoviePixels pixels);

// Frame by index (0 = the first): decodes forward from the last frame given (an earlier index starts again from
// the beginning, which is slow). The picture shown at that index: a file that stores no new picture for an
// index gives the one before. False past the last frame or when the data cannot be decoded. With a target and
// 16-bit pixels the picture is written there, cut to the target, and `out` is that (its pixels the target's
// words, its size the cut size); the target is not used for RGB24 pictures.
bool GetMovieFrame(Movie* movie, int64_t index, MovieFrame* out, const MovieTarget* target = nullptr);

// ---- the timed stream ----
// Its clock (stream time, in microseconds) runs while the stream runs and holds while it is stopped. Its sound
// track, when it has one, plays through the audio service in step with the clock.

// Starts the clock (and the sound) at the current stream time.
bool RunMovieStream(Movie* movie);
// Holds the clock and silences the sound.
void StopMovieStream(Movie* movie);
bool MovieStreamRunning(const Movie* movie);
// Moves the stream to a time: the next picture given is the one shown at that time.
bool SeekMovieStream(Movie* movie, int64_t timeUs);
int64_t MovieStreamTime(const Movie* movie);

enum class StreamUpdate { Frame = 0, End = 1, Error = -1 };
// Sleeps until the next picture is due on the stream's clock and gives it; pictures whose time has already
// passed are skipped. End: no picture is left (given once the last picture's time is over). Error: the stream
// is not running or the data cannot be decoded. A target is used as by GetMovieFrame.
StreamUpdate UpdateMovieStream(Movie* movie, MovieFrame* out, const MovieTarget* target = nullptr);

}  // namespace plat
