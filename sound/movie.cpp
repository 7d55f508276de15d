// The movie player: both paths, the cue table and the captions.
#include "sound/movie.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "base/files.h"
#include "base/memory.h"
#include "base/program.h"
#include "gfx/display.h"
#include "gfx/fade.h"
#include "gfx/text.h"
#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/frametimes.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/system.h"
#include "sound/effects.h"

uint8_t MovieOpen = 0;
uint8_t UseDirectShowMovies = 1;
uint8_t MovieMode = 0;
MovieCaptionSlot MovieCaptionSlots[kCaptionSlots];
MoviePlayerState MoviePlayer;
AviMovieState AviMovie;
uint16_t MoviePicture[kMovieStreamMaxWidth * kMovieStreamMaxHeight];
int32_t MoviePicturePitch = kMoviePictureWidth;

const MovieCueEntry MovieCueTable[kMovieCueMovies] = {{"09map1.avi", 0}, {"03flag.avi", 20}};

const MovieCue MovieCues[kMovieCueRows] = {
    // "09map1.avi": the war council.
    {270, 80, 0, 0},
    {420, 80, 0, 1},
    {600, 80, 0, 2},
    {602, 80, 1, 3},
    {750, 80, 0, 4},
    {752, 80, 1, 5},
    {890, 80, 0, 6},
    {1130, 100, 0, 7},
    {1160, 75, 1, 8},
    {-1, 0, 0, 0},
    // rows 10..19 hold nothing
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    {-1, 0, 0, 0},
    // "03flag.avi": the commander's speech.
    {40, 70, 0, 9},
    {42, 70, 1, 10},
    {100, 70, 0, 11},
    {102, 70, 1, 12},
    {160, 70, 0, 13},
    {162, 70, 1, 14},
    {220, 50, 0, 15},
    {260, 70, 0, 16},
    {262, 70, 1, 17},
    {320, 70, 0, 18},
    {322, 70, 1, 19},
    {380, 70, 0, 20},
    {382, 70, 1, 21},
    {440, 70, 0, 22},
    {442, 70, 1, 23},
    {500, 70, 0, 24},
    {502, 70, 1, 25},
    {560, 70, 0, 26},
    {562, 70, 1, 27},
    {620, 70, 0, 28},
    {622, 70, 1, 29},
    {690, 60, 0, 30},
    {-1, 0, 0, 0},
};

const char MovieCaptionTexts[kCaptionTextCount][kCaptionTextSize] = {
    // The orders of the war council.
    "第一隊は夜明けとともに北の峠を越えよ。",
    "第二隊は川沿いに進み、敵の補給路を断て。",
    "弓兵は丘の上に陣を張り、合図を待て。",
    "合図の狼煙が上がるまで、決して矢を放つな。",
    "騎兵は森に潜み、敵の側面を突く。",
    "敵が崩れたら、深追いせず砦へ向かえ。",
    "砦の門は内側から開ける手はずだ。",
    "各隊の隊長は、日没までに配置を終えよ。",
    "この戦、必ず勝って帰るぞ。",
    // The commander's speech.
    "兵士諸君、よく集まってくれた。",
    "我らはこの地を長く守り続けてきた。",
    "だが今、北から大軍が迫っている。",
    "その数は我らの三倍を超えるという。",
    "逃げたいと思う者もいるだろう。",
    "それを責めはしない。",
    "だが聞いてほしい。",
    "この旗の下で倒れた者たちのことを。",
    "彼らは家族を、故郷を守るために戦った。",
    "我らの後ろには、守るべき村がある。",
    "畑を耕す者、子を育てる者がいる。",
    "我らが退けば、彼らに帰る場所はない。",
    "剣を取れ。盾を掲げよ。",
    "恐れを胸に抱いたままでいい。",
    "恐れを知る者こそ、本当の勇者だ。",
    "仲間の背中を信じよ。",
    "夜が明ければ、戦いが始まる。",
    "最後の一人になるまで、この旗を守れ。",
    "勝利の朝を、共に迎えよう。",
    "我らの名は、この地に刻まれるだろう。",
    "全軍、進め！",
    "　　　　　　　　砦の守将　ガルディス",
};
static_assert(sizeof MovieCaptionTexts[kCaptionTextCount - 1] == kCaptionTextSize);

namespace {

bool StreamPathChosen() { return UseDirectShowMovies != 0; }

plat::Movie* g_movie = nullptr;  // the movie of either path
int32_t g_viewWidth = 0;         // the picture in MoviePicture: the stream's frame surface (until the movie
int32_t g_viewHeight = 0;        // closes) or the movie bitmap (until the program ends)
bool g_frameLocked = false;
char g_retryText[kMaxFilePath + 32];

// A movie opened ahead of its PlayMovie (PrepareMovie): the path and what its open answered, null when it
// failed. The next open of that path takes it instead of opening again, so the opens and their failures stay
// as many as without it.
struct PreparedMovie {
  bool held = false;
  char path[kMaxFilePath] = {};
  plat::Movie* movie = nullptr;
};
PreparedMovie g_prepared;

void DropPreparedMovie() {
  if (g_prepared.held) plat::ReleaseMovie(g_prepared.movie);
  g_prepared = PreparedMovie{};
}

plat::Movie* OpenMovieFile(const char* path) {
  if (g_prepared.held && std::strcmp(g_prepared.path, path) == 0) {
    plat::Movie* movie = g_prepared.movie;
    g_prepared = PreparedMovie{};
    return movie;
  }
  DropPreparedMovie();
  return plat::OpenMovie(path);
}

constexpr const char* kRetryLine2 = "再生に失敗しました";

int Format() { return PixelFormat == 15 ? 15 : 16; }

void FreeCaptionSlots() {
  for (MovieCaptionSlot& s : MovieCaptionSlots) s = MovieCaptionSlot{};
}

// Cue lookup and free slots: the first steps of both paths.
void PrepareCaptions(const char* path) {
  MoviePlayer.cueIndex = FindMovieCues(path);
  MoviePlayer.captionFrame = 0;
  FreeCaptionSlots();
}

// Starts every cue due by the caption frame counter in a free slot (a cue finding none is dropped).
void StartDueCues(int32_t frame) {
  if (MoviePlayer.cueIndex < 0) return;
  while (MoviePlayer.cueIndex < kMovieCueRows) {
    const MovieCue& cue = MovieCues[MoviePlayer.cueIndex];
    if (cue.start < 0 || cue.start > frame) break;
    int slot = FindFreeCaptionSlot();
    if (slot >= 0 && cue.text >= 0 && cue.text < kCaptionTextCount)
      MovieCaptionSlots[slot] = MovieCaptionSlot{cue.text, cue.line, 0, cue.duration};
    ++MoviePlayer.cueIndex;
  }
}

void AgeCaption(MovieCaptionSlot& s) {
  if (++s.age >= s.duration) s = MovieCaptionSlot{};
}

// The band's rows 0..rows-1, pixels 8..631, onto the target at row 408, x 8 (cut to the target).
void CopyCaptionBand(const uint16_t* band, int rows, uint16_t* target, int pitch, int width, int height) {
  int right = width < kPlayAreaRight ? width : kPlayAreaRight;
  if (right <= kPlayAreaLeft) return;
  for (int r = 0; r < rows && 408 + r < height; ++r)
    std::memcpy(target + (408 + r) * pitch + kPlayAreaLeft, band + r * kBackBufferWidth + kPlayAreaLeft,
                static_cast<size_t>(right - kPlayAreaLeft) * 2);
}

// Draws the picture in MoviePicture onto the surface, then the captions (`bandRows` high; the frame-by-index
// path ages them per drawn frame).
void DrawFrameOnto(Surface surface, int x, int y, int bandRows, bool frameByIndex) {
  int width = 0, height = 0;
  plat::GetSurfaceSize(surface, &width, &height);
  int pitchBytes = 0;
  uint16_t* target = LockSurface(surface, &pitchBytes);
  int pitch = pitchBytes / 2;
  if (pitch < width) width = pitch;
  DrawMoviePicture(MoviePicture, MoviePicturePitch, g_viewWidth, g_viewHeight, target, pitch, width, height, x, y,
                   MovieMode, Format());
  if (MoviePlayer.cueIndex >= 0 && PackedBuffer) {
    uint16_t* band = reinterpret_cast<uint16_t*>(PackedBuffer);
    std::memset(band, 0, static_cast<size_t>(kBackBufferWidth) * bandRows * 2);
    if (frameByIndex) {
      StartDueCues(MoviePlayer.captionFrame);
      DrawCaptionBand(band, bandRows, true);
      ++MoviePlayer.captionFrame;
    } else {
      while (AdvanceMovieClock()) {
      }
      DrawCaptionBand(band, bandRows, false);
    }
    CopyCaptionBand(band, bandRows, target, pitch, width, height);
  }
  UnlockSurface(surface);
}

void StartCaptionClock() {
  if (MoviePlayer.captionElapsed != -1) return;
  MoviePlayer.captionStart = plat::Millis();
  MoviePlayer.captionElapsed = 0;
}

void ReleaseStream() {
  plat::ReleaseMovie(g_movie);
  g_movie = nullptr;
  g_viewWidth = g_viewHeight = 0;
}

// ---- the movie failure exit ----

[[noreturn]] void MovieFailureExit() {
  ShutdownGame();
  plat::ShowSystemCursor(true);
  plat::MessageBox("ムービーの再生が出来ません。\nIndeo Video及びDirectX Mediaの\nインストールを行ってください。",
                   "ヴォルネからのお知らせ", plat::BoxButtons::Ok, plat::BoxIcon::None,
                   plat::BoxOwner::ActiveWindow);
  plat::ExitProcess(kExitError);
}

// ---- the stream path ----

// Opens the file, takes its picture's size and runs it from the start; false (nothing open) on any failure.
bool OpenStream(const char* path) {
  plat::ZoneTimer zone(plat::kZoneMovie);
  if (path[0] == 0) return false;
  g_movie = OpenMovieFile(path);
  if (g_movie) plat::SetMoviePixels(g_movie, Format() == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
  if (!g_movie) return false;
  plat::MovieInfo info = plat::GetMovieInfo(g_movie);
  MoviePlayer.frameWidth = info.width;
  MoviePlayer.frameHeight = info.height;
  if (!plat::SeekMovieStream(g_movie, 0) || !plat::RunMovieStream(g_movie)) {
    ReleaseStream();
    return false;
  }
  plat::Trace("movie-open %s %dx%d %lld frames %lld/%lld fps %s", path, info.width, info.height,
              static_cast<long long>(info.frameCount), static_cast<long long>(info.rate),
              static_cast<long long>(info.scale), info.hasAudio ? "sound" : "silent");
  return true;
}

// `name` is the movie as the game names it (the form the notice shows the player, as every file notice does);
// `path` the one opened.
void PlayStream(const char* name, const char* path, int mode) {
  MovieMode = static_cast<uint8_t>(mode);
  std::snprintf(g_retryText, sizeof g_retryText, "ファイル[%s]の", name);
  PrepareCaptions(path);
  StopAllEffects();
  if (!plat::MovieEngineReady()) MovieFailureExit();
  ReleaseStream();
  while (!OpenStream(path)) {
    if (!RetryScreen(g_retryText, kRetryLine2, "", kRetryClickLine)) QuitProgramWithError();
  }
  MoviePlayer.paused = 0;
  MoviePlayer.started = 1;
  MoviePlayer.running = 1;
  MoviePlayer.captionElapsed = -1;
}

// The stream's picture into MoviePicture, cut to what a 640 x 480 target can show doubled.
void TakeStreamPicture(const plat::MovieFrame& frame) {
  int w = frame.width < kMovieStreamMaxWidth ? frame.width : kMovieStreamMaxWidth;
  int h = frame.height < kMovieStreamMaxHeight ? frame.height : kMovieStreamMaxHeight;
  MoviePicturePitch = w;
  TakeMoviePicture(frame, w, h, MoviePicture, w, Format());
  g_viewWidth = w;
  g_viewHeight = h;
}

// Step 3 of both stream entries: 2 a frame came (`frame` filled when asked), 1 the end. A stream that cannot
// go on (an error) ends too, rather than repeating its last frame for ever.
int StepStream(plat::MovieFrame* frame) {
  plat::ZoneTimer zone(plat::kZoneMovie);
  // A movie its caller stopped (skipped) has ended; only a stream that fails while playing is an error.
  if (g_movie && MoviePlayer.started && !MoviePlayer.running && !MoviePlayer.paused) {
    plat::Trace("movie-end");
    return 1;
  }
  plat::MovieFrame local;
  // A picture that is wanted is written straight into the movie picture (TakeStreamPicture then finds it
  // there); a frame only stepped over leaves the movie picture as it is.
  const plat::MovieTarget target{MoviePicture, 0, kMovieStreamMaxWidth, kMovieStreamMaxHeight};
  plat::StreamUpdate r = g_movie
                             ? plat::UpdateMovieStream(g_movie, frame ? frame : &local, frame ? &target : nullptr)
                             : plat::StreamUpdate::End;
  if (r == plat::StreamUpdate::Frame) return 2;
  MoviePlayer.running = 0;
  if (g_movie) plat::StopMovieStream(g_movie);
  plat::Trace(r == plat::StreamUpdate::End ? "movie-end" : "movie-error");
  return 1;
}

// ---- the frame-by-index path ----

void CloseAvi() {
  if (AviMovie.open) {
    // The movie bitmap keeps its last picture.
    int32_t w = g_viewWidth, h = g_viewHeight;
    ReleaseStream();
    g_viewWidth = w;
    g_viewHeight = h;
  }
  AviMovie.open = 0;
  AviMovie.startFlag = 0;
  MoviePlayer.started = MoviePlayer.running = MoviePlayer.paused = 0;
}

void PlayAvi(const char* path, int mode) {
  MovieMode = static_cast<uint8_t>(mode);
  PrepareCaptions(path);
  // The path's own close: the movie stays open for the program's shutdown.
  CloseAvi();
  if (!AviMovie.initialised) {
    if (!plat::MovieEngineReady()) return;
    MoviePicturePitch = kMoviePictureWidth;
    AviMovie.initialised = 1;
  }
  if (path[0] == 0) return;
  g_movie = OpenMovieFile(path);
  if (g_movie) plat::SetMoviePixels(g_movie, Format() == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
  if (!g_movie) return;
  plat::MovieInfo info = plat::GetMovieInfo(g_movie);
  MoviePlayer.frameWidth = info.width;
  MoviePlayer.frameHeight = info.height;
  AviMovie.open = 1;
  AviMovie.period = MovieFramePeriod(info.rate, info.scale);
  AviMovie.frameCount = info.frameCount;
  AviMovie.startFlag = 1;
  AviMovie.shownFrame = -1;
  plat::Trace("movie-open %s %dx%d %lld frames %lld/%lld fps frame-by-index", path, info.width, info.height,
              static_cast<long long>(info.frameCount), static_cast<long long>(info.rate),
              static_cast<long long>(info.scale));
}

// Frame f into the 312 x 184 picture; false when it cannot be decoded.
bool TakeAviPicture(int64_t f) {
  plat::ZoneTimer zone(plat::kZoneMovie);
  plat::MovieFrame frame;
  const plat::MovieTarget target{MoviePicture, kMoviePictureWidth, kMoviePictureWidth, kMoviePictureHeight};
  if (!plat::GetMovieFrame(g_movie, f, &frame, &target)) return false;
  int w = frame.width < kMoviePictureWidth ? frame.width : kMoviePictureWidth;
  int h = frame.height < kMoviePictureHeight ? frame.height : kMoviePictureHeight;
  MoviePicturePitch = kMoviePictureWidth;
  TakeMoviePicture(frame, w, h, MoviePicture, kMoviePictureWidth, Format());
  g_viewWidth = w;
  g_viewHeight = h;
  return true;
}

int UpdateAvi(Surface surface, int x, int y) {
  StartCaptionClock();
  PumpMessages();
  WaitWhileMinimised();
  if (!AviMovie.open) return 0;
  uint32_t now = plat::Millis();
  if (AviMovie.startFlag) {
    AviMovie.startTime = now;
    AviMovie.startFlag = 0;
  }
  if (AviMovie.period != 0) {
    int64_t frame = (now - AviMovie.startTime) / AviMovie.period;
    if (frame <= AviMovie.shownFrame) {
      // The frame on screen is still the one due: sleep until the next one's time, as every frame loop does.
      uint32_t due = AviMovie.startTime + static_cast<uint32_t>((AviMovie.shownFrame + 1) * AviMovie.period);
      plat::Sleep(due - now);
      now = plat::Millis();
      frame = (now - AviMovie.startTime) / AviMovie.period;
    }
    if (frame < AviMovie.frameCount) {
      // A frame that cannot be decoded ends the movie; it is not drawn.
      if (TakeAviPicture(frame)) {
        AviMovie.shownFrame = frame;
        DrawFrameOnto(surface, x, y, 72, true);
        return 2;
      }
      plat::Trace("movie-error");
    }
  }
  CloseMovie();
  return 0;
}

}  // namespace

// ---- shared pieces ----

bool BuildMoviePath(const char* name, char* out, size_t outSize) {
  if (outSize == 0) return false;
  out[0] = 0;
  FileHandle file;
  file.programRelative = name[0] != 0 && name[1] == ':' ? 0 : 1;
  return BuildFilePath(&file, out, outSize, name);
}

int32_t FindMovieCues(const char* path) {
  const char* file = std::strrchr(path, '\\');
  file = file ? file + 1 : path;
  char lower[sizeof MovieCueTable[0].name];
  size_t n = 0;
  for (; file[n] != 0; ++n) {
    if (n + 1 >= sizeof lower) return -1;  // longer than any name of the table
    char c = file[n];
    lower[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[n] = 0;
  for (const MovieCueEntry& e : MovieCueTable)
    if (std::strcmp(e.name, lower) == 0) return e.firstCue;
  return -1;
}

uint32_t MovieFramePeriod(int64_t rate, int64_t scale) {
  if (rate <= 0 || scale <= 0) return 0;
  int64_t period = 1000 * scale / rate;
  return period > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(period);
}

void ConvertMovieRgb(const uint8_t* rgb, int rgbPitch, int width, int height, uint16_t* out, int outPitch,
                     int format) {
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = rgb + static_cast<ptrdiff_t>(r) * rgbPitch;
    uint16_t* d = out + static_cast<ptrdiff_t>(r) * outPitch;
    if (format == 15) {
      for (int c = 0; c < width; ++c, s += 3) d[c] = PackRgb555(s[0], s[1], s[2]);
    } else {
      for (int c = 0; c < width; ++c, s += 3) d[c] = PackRgb565(s[0], s[1], s[2]);
    }
  }
}

void TakeMoviePicture(const plat::MovieFrame& frame, int width, int height, uint16_t* out, int outPitch,
                      int format) {
  if (frame.format == plat::MoviePixels::kRgb24) {
    ConvertMovieRgb(frame.pixels, frame.pitch, width, height, out, outPitch, format);
    return;
  }
  // Written there already by the movie service (the picture's rows are the target's).
  if (frame.pixels == reinterpret_cast<const uint8_t*>(out) && frame.pitch == outPitch * 2) return;
  for (int r = 0; r < height; ++r)
    std::memcpy(out + static_cast<ptrdiff_t>(r) * outPitch, frame.pixels + static_cast<ptrdiff_t>(r) * frame.pitch,
                static_cast<size_t>(width) * 2);
}

uint16_t BlendMoviePixel(uint16_t d, uint16_t s, int format) {
  uint16_t half = format == 15 ? 0x3DEF : 0x7BCF;
  uint16_t keep = format == 15 ? 0x8000 : 0x0020;
  return static_cast<uint16_t>((d & keep) + ((d >> 1) & half) + ((s >> 1) & half));
}

namespace {

// The doubling rows: each source pixel twice side by side (opaque), or blended into both pixels below it in
// two target rows (blended). AVX2 where the processor has it (picked at run time), SSE2, and the plain loop
// for the rest of a row; every path gives the plain loop's words.
#if defined(__x86_64__) && defined(__GNUC__)
#define VYK_MOVIE_AVX2 1
const bool g_hasAvx2 = __builtin_cpu_supports("avx2");

__attribute__((target("avx2"))) int DoubleRowAvx2(const uint16_t* s, uint16_t* d, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i lo = _mm256_unpacklo_epi16(v, v), hi = _mm256_unpackhi_epi16(v, v);  // 0..3 8..11 | 4..7 12..15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  return i;
}

// d = (d & keep) + ((d >> 1) & half) + s, s already halved and masked.
__attribute__((target("avx2"))) inline void MixAvx2(uint16_t* p, __m256i s, __m256i keep, __m256i half) {
  __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  t = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_and_si256(t, keep), _mm256_and_si256(_mm256_srli_epi16(t, 1), half)), s);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), t);
}

__attribute__((target("avx2"))) int BlendRowsAvx2(const uint16_t* s, uint16_t* d, uint16_t* e, int n, int format) {
  const __m256i half = _mm256_set1_epi16(static_cast<short>(format == 15 ? 0x3DEF : 0x7BCF));
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(format == 15 ? 0x8000 : 0x0020));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i v =
        _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), 1), half);
    __m256i lo = _mm256_unpacklo_epi16(v, v), hi = _mm256_unpackhi_epi16(v, v);
    __m256i a = _mm256_permute2x128_si256(lo, hi, 0x20), b = _mm256_permute2x128_si256(lo, hi, 0x31);
    MixAvx2(d + 2 * i, a, keep, half);
    MixAvx2(d + 2 * i + 16, b, keep, half);
    MixAvx2(e + 2 * i, a, keep, half);
    MixAvx2(e + 2 * i + 16, b, keep, half);
  }
  return i;
}
#endif

void DoubleRow(const uint16_t* s, uint16_t* d, int n) {
  int i = 0;
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2) i = DoubleRowAvx2(s, d, n);
#endif
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), _mm_unpacklo_epi16(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i + 8), _mm_unpackhi_epi16(v, v));
  }
#endif
  for (; i < n; ++i) d[2 * i] = d[2 * i + 1] = s[i];
}

void BlendRows(const uint16_t* s, uint16_t* d, uint16_t* e, int n, int format) {
  int i = 0;
#if defined(VYK_MOVIE_AVX2)
  if (g_hasAvx2) i = BlendRowsAvx2(s, d, e, n, format);
#endif
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi16(static_cast<short>(format == 15 ? 0x3DEF : 0x7BCF));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(format == 15 ? 0x8000 : 0x0020));
  auto mix = [&](uint16_t* p, __m128i src) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    t = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(t, keep), _mm_and_si128(_mm_srli_epi16(t, 1), half)), src);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), t);
  };
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), 1), half);
    __m128i a = _mm_unpacklo_epi16(v, v), b = _mm_unpackhi_epi16(v, v);
    mix(d + 2 * i, a);
    mix(d + 2 * i + 8, b);
    mix(e + 2 * i, a);
    mix(e + 2 * i + 8, b);
  }
#endif
  for (; i < n; ++i) {
    d[2 * i] = BlendMoviePixel(d[2 * i], s[i], format);
    d[2 * i + 1] = BlendMoviePixel(d[2 * i + 1], s[i], format);
    e[2 * i] = BlendMoviePixel(e[2 * i], s[i], format);
    e[2 * i + 1] = BlendMoviePixel(e[2 * i + 1], s[i], format);
  }
}

}  // namespace

void DrawMoviePicture(const uint16_t* source, int sourcePitch, int width, int height, uint16_t* target,
                      int targetPitch, int targetWidth, int targetHeight, int x, int y, int mode, int format) {
  if (!source || !target || width <= 0 || height <= 0) return;
  // The source columns and rows whose doubled pixels land inside the target.
  int c0 = x < 0 ? (-x + 1) / 2 : 0;
  int r0 = y < 0 ? (-y + 1) / 2 : 0;
  int c1 = width, r1 = height;
  if (x + 2 * c1 > targetWidth) c1 = (targetWidth - x) / 2;
  if (y + 2 * r1 > targetHeight) r1 = (targetHeight - y) / 2;
  if (c1 <= c0) return;
  for (int r = r0; r < r1; ++r) {
    const uint16_t* s = source + static_cast<ptrdiff_t>(r) * sourcePitch;
    uint16_t* d = target + static_cast<ptrdiff_t>(y + 2 * r) * targetPitch + x;
    if (mode == 0) {
      DoubleRow(s + c0, d + 2 * c0, c1 - c0);
    } else {
      BlendRows(s + c0, d + 2 * c0, d + targetPitch + 2 * c0, c1 - c0, format);
    }
  }
}

uint16_t CaptionColour(int32_t age, int32_t duration, int format) {
  int32_t f = 240;
  if (age < 10)
    f = 24 * age;
  else if (age >= duration - 10)
    f = 24 * (duration - age);
  if (f < 0) f = 0;
  uint16_t c = static_cast<uint16_t>((f * 31) / 256);
  return format == 15 ? static_cast<uint16_t>(c << 10 | c << 5 | c) : static_cast<uint16_t>(c << 11 | c << 6 | c);
}

void DrawCaptionBand(uint16_t* band, int rows, bool ageAfter) {
  uint8_t additive = AdditiveText;
  AdditiveText = 1;
  for (MovieCaptionSlot& s : MovieCaptionSlots) {
    if (s.text < 0) continue;
    const char* text = MovieCaptionTexts[s.text];
    int len = static_cast<int>(std::strlen(text));
    SetTextColor(CaptionColour(s.age, s.duration, Format()));
    DrawStringTo((640 - 8 * len) / 2, 16 * s.line, text, band, rows);
    if (ageAfter) AgeCaption(s);
  }
  AdditiveText = additive;
}

int FindFreeCaptionSlot() {
  for (int i = 0; i < kCaptionSlots; ++i)
    if (MovieCaptionSlots[i].text == -1) return i;
  return -1;
}

bool AdvanceMovieClock() {
  if (MoviePlayer.captionElapsed < 0) return false;
  uint32_t elapsed = plat::Millis() - MoviePlayer.captionStart;
  MoviePlayer.captionElapsed = static_cast<int32_t>(elapsed);
  if (static_cast<int64_t>(elapsed) < static_cast<int64_t>(MoviePlayer.captionFrame) * 66) return false;
  ++MoviePlayer.captionFrame;
  StartDueCues(MoviePlayer.captionFrame);
  for (MovieCaptionSlot& s : MovieCaptionSlots)
    if (s.text >= 0) AgeCaption(s);
  return true;
}

bool LockMovieFrameSurface(MovieFrame* frame) {
  if (!UseDirectShowMovies || !g_movie || g_viewWidth <= 0 || g_frameLocked) return false;
  g_frameLocked = true;
  *frame = MovieFrame{MoviePicture, MoviePicturePitch, g_viewWidth, g_viewHeight};
  return true;
}

void UnlockMovieFrameSurface() { g_frameLocked = false; }

bool MovieBitmapFrame(MovieFrame* frame) {
  if (UseDirectShowMovies || !AviMovie.initialised || g_viewWidth <= 0) return false;
  *frame = MovieFrame{MoviePicture, kMovieBitmapPitch, g_viewWidth, g_viewHeight};
  return true;
}

// ---- the entries ----

void PlayMovie(const char* name, int mode) {
  if (!SoundEnabled) return;
  InstallCrossFadeFrames({StreamPathChosen, LockMovieFrameSurface, UnlockMovieFrameSurface, MovieBitmapFrame});
  MovieOpen = 1;
  char path[kMaxFilePath];
  // A name that would leave the program folder gives an empty path, which no open accepts.
  BuildMoviePath(name, path, sizeof path);
  if (!UseDirectShowMovies) {
    PlayAvi(path, mode);
    return;
  }
  PlayStream(name, path, mode);
}

void PrepareMovie(const char* name) {
  if (!SoundEnabled || !plat::MovieEngineReady()) return;
  DropPreparedMovie();
  char path[kMaxFilePath];
  BuildMoviePath(name, path, sizeof path);
  if (path[0] == 0) return;
  plat::AwaitMovieEngine();
  std::snprintf(g_prepared.path, sizeof g_prepared.path, "%s", path);
  g_prepared.movie = plat::OpenMovie(path);
  g_prepared.held = true;
  if (!g_prepared.movie) return;
  // Its first picture is decoded once here, readying the decoder; the play starts again from the beginning.
  plat::SetMoviePixels(g_prepared.movie, Format() == 15 ? plat::MoviePixels::k555 : plat::MoviePixels::k565);
  plat::MovieFrame first;
  plat::GetMovieFrame(g_prepared.movie, 0, &first);
  // The picture buffer's pages are brought in here, not by the first frame's copy (a page's first touch costs
  // more than the copy); what it holds stays as it is.
  volatile uint16_t* picture = MoviePicture;
  for (size_t i = 0; i < std::size(MoviePicture); i += 2048) picture[i] = picture[i];
}

int UpdateMovieFrame(Surface surface, int x, int y) {
  if (!SoundEnabled) return 0;
  if (!UseDirectShowMovies) return UpdateAvi(surface, x, y);
  StartCaptionClock();
  PumpMessages();
  WaitWhileMinimised();
  plat::MovieFrame frame;
  if (StepStream(&frame) != 2) return 1;
  TakeStreamPicture(frame);
  DrawFrameOnto(surface, x, y, 40, false);
  return 2;
}

int AdvanceMovie() {
  if (!SoundEnabled) return 0;
  if (!UseDirectShowMovies) return 2;
  return StepStream(nullptr);
}

void StopMovie() {
  if (!SoundEnabled) return;
  if (UseDirectShowMovies && MoviePlayer.started) {
    if (g_movie) plat::StopMovieStream(g_movie);
    MoviePlayer.savedTime = 0;
  }
  MoviePlayer.running = 0;
}

void PauseMovie() {
  if (!SoundEnabled || !UseDirectShowMovies) return;
  if (!MoviePlayer.started || MoviePlayer.paused) return;
  MoviePlayer.savedTime = plat::MovieStreamTime(g_movie);
  plat::StopMovieStream(g_movie);
  MoviePlayer.running = 0;
  MoviePlayer.paused = 1;
}

void ResumeMovie() {
  if (!SoundEnabled || !UseDirectShowMovies) return;
  if (!MoviePlayer.started) return;
  plat::SeekMovieStream(g_movie, MoviePlayer.savedTime);
  plat::RunMovieStream(g_movie);
  MoviePlayer.running = 1;
  MoviePlayer.paused = 0;
}

void CloseMovie() {
  if (!SoundEnabled) return;
  MovieOpen = 0;
  if (!UseDirectShowMovies) {
    CloseAvi();
    return;
  }
  StopMovie();
  ReleaseStream();
  MoviePlayer.started = MoviePlayer.running = MoviePlayer.paused = 0;
}

void ShutdownMovieEngine() {
  if (!SoundEnabled || UseDirectShowMovies) return;
  CloseMovie();
  AviMovie.initialised = 0;
  g_viewWidth = g_viewHeight = 0;
}
