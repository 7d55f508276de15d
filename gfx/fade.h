// Whole-screen colour effects: fading a picture to black or to white, and blending a movie frame over a
// picture. Every pixel goes through three per-channel tables built for the display's pixel format; a pixel's
// result is the or of its three entries. Levels run 0..31 (others are clamped): 0 leaves the picture as it
// is, 31 is the effect's end (black, white, or the second picture).
//
// The cross-fade reads the movie player's frames through a frame source that the player installs when a movie
// starts (InstallCrossFadeFrames), so this layer does not reach into sound/.
#pragma once
#include <cstdint>

#include "gfx/display.h"

inline constexpr int kFadeLevels = 32;

// One effect: [channel value 0..31][level 0..31] (for the blend: [first picture's value][second picture's
// value]) gives the resulting 5-bit value already shifted into its channel's place.
struct FadeTable {
  uint16_t red[32][32];
  uint16_t green[32][32];
  uint16_t blue[32][32];
  uint8_t format555;  // the places: 1 for 5-5-5 (red << 10, green << 5), 0 for 5-6-5 (red << 11, green << 6)
};
// black: v * (31 - l) / 31; white: (v * (31 - l) + 31 * l) / 31 (truncated).
struct ScreenFadeTableSet {
  FadeTable black;
  FadeTable white;
};
extern ScreenFadeTableSet ScreenFadeTables;
// (v * (31 - a) + l * a) / 31 for the blend level a of the last BuildBlendTables.
extern FadeTable BlendTables;

// Fills the fade-to-black tables for PixelFormat (15: 5-5-5, anything else 5-6-5) and selects the
// SurfaceFadeToBlack of that format.
void BuildFadeTables();
// The same for fade to white and SurfaceFadeToWhite.
void BuildWhiteTables();
// Selects the SurfaceCrossFade of PixelFormat.
void SelectBlendRoutines();
// Fills BlendTables for the blend level (clamped to 0..31) in PixelFormat's places.
void BuildBlendTables(int level);

// n pixels (16-bit, stored little-endian at src) faded towards black by the level (clamped to 0..31) into dst,
// each as the black tables give it for the places of 5-5-5 (format555) or 5-6-5: the red, the green's top five
// bits and the blue read, the table's entries or'd. While the tables are built for those places the pixels are
// computed by the tables' own rule on the widest vector path in use (rlewalk::LimitVectorPaths), else read
// from the tables. src and dst do not overlap.
void FadeSpanToBlack(bool format555, int level, const uint8_t* src, uint16_t* dst, uint32_t n);

// (source, destination, rectangle or null for the whole source, level): the faded source rectangle is written
// to the same rectangle of the destination, which may be the source itself. Each surface is addressed through
// the pitch its lock reports, and the rectangle is cut to both surfaces. A lost surface skips the effect for
// this call. Until the tables are first built, the first call builds them.
using SurfaceFadeRoutine = void (*)(Surface source, Surface destination, const SurfaceRect* rect, int level);
extern SurfaceFadeRoutine SurfaceFadeToBlack;
extern SurfaceFadeRoutine SurfaceFadeToWhite;

// (picture, destination, picture x, picture y, destination x, destination y, level): blends the playing
// movie's frame over the picture, shown twice as wide on every other row: frame pixel (c, r) blends with the
// picture pixels (px + 2c, py + 2r) and (px + 2c + 1, py + 2r) into the destination pixels (dx + 2c, dy + 2r)
// and (dx + 2c + 1, dy + 2r); the rows between are not written. With no movie frame nothing is drawn.
using SurfaceCrossFadeRoutine = void (*)(Surface picture, Surface destination, int px, int py, int dx, int dy,
                                         int level);
extern SurfaceCrossFadeRoutine SurfaceCrossFade;

// The frame of a movie: width x height pixels in the display's format, rows `pitch` pixels apart.
struct MovieFrame {
  const uint16_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};
inline constexpr int kMovieBitmapPitch = 312;  // the AVIFile path's decoded frame: rows 312 pixels apart

// Where the cross-fade finds the playing movie's frame. The movie player installs its own when a movie starts;
// until then there is no frame, and the cross-fade draws nothing.
struct CrossFadeFrameSource {
  bool (*streamPath)();                        // true: the stream path's frame surface; false: the decoded bitmap
  bool (*lockStreamFrame)(MovieFrame* frame);  // describes and locks the stream's frame; false when none
  void (*unlockStreamFrame)();
  bool (*bitmapFrame)(MovieFrame* frame);  // the frame-by-index path's last decoded frame; false when none
};
void InstallCrossFadeFrames(const CrossFadeFrameSource& source);

// The AVIFile path of the 5-5-5 cross-fade: the same blend, with the frame from the movie bitmap.
void SurfaceCrossFadeAvi(Surface picture, Surface destination, int px, int py, int dx, int dy, int level);
// The cross-fade's blend of one frame through the current BlendTables: each written pixel must lie inside
// both the picture and the destination; the others are left alone.
void BlendFrameOver(const MovieFrame& frame, Surface picture, Surface destination, int px, int py, int dx, int dy);

// The band blend of the event movies: through the BlendTables of the level (0 keeps the picture, 31 keeps the
// destination's own pixel), the picture blended into the destination on rows 0..79, 400..479 and the odd rows
// 81..399, the rows a doubled movie frame at (8, 80) leaves free. Both are used whole, cut to the smaller.
void SurfaceBandBlend(Surface picture, Surface destination, int level);
inline bool BandBlendRow(int row) { return row < 80 || row >= 400 || (row & 1) != 0; }
// Fade the whole back buffer (FadeToBlack) or its columns 8..631 (FadeToWhite) in place. They lock the frame
// themselves (nothing happens while LockFrame refuses) and leave it locked or unlocked as they found it.
void FadeToBlack(int level);
void FadeToWhite(int level);
