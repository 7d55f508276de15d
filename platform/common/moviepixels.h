// The movie service's picture rows in the screen's 16 bits, straight from the decoders' own layouts: AVX2 where
// the processor has it (picked at run time), SSE2, and a plain loop for the rest of a row, all giving the same
// words. The rules (24-bit RGB truncated; 5-5-5 widened to 8 bits by repeating its top bits, then truncated)
// are the plain loops, which the tests compare every vector path against.
#pragma once
#include <cstdint>

namespace plat::moviepixels {

// n pixels of 3 bytes (R, G, B; or B, G, R when bgr) to 5-6-5 (k555 false) or 5-5-5 words.
void FromRgb24(const uint8_t* src, uint16_t* dst, int n, bool bgr, bool k555);
// n 5-5-5 words (bit 15 ignored) to 5-6-5 or 5-5-5.
void From555(const uint16_t* src, uint16_t* dst, int n, bool k555);

// n pixels of a planar YUV row (ITU-R BT.601, the matrix libswscale assumes) to 5-6-5 or 5-5-5: y one byte a
// pixel, u and v one byte per 1 << chromaShift pixels (the chroma sample repeated over them). fullRange: the
// JPEG range (every byte a level) rather than the studio range (luma 16..235, chroma 16..240). Each channel
// is the exactly rounded 8-bit value (the matrix in 13-bit fixed point, ties up, clamped to 0..255), then
// truncated as an RGB24 row is.
void FromYuv(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
             bool fullRange, bool k555);

// Two rows of planar YUV that share their chroma row (y1 and d1 null: y0 alone), as FromYuv gives each; the
// chroma's part of the rule is worked out once for both.
void FromYuvRows(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, int chromaShift,
                 uint16_t* d0, uint16_t* d1, int n, bool fullRange, bool k555);

// The plain loops alone (for the tests).
void FromRgb24Plain(const uint8_t* src, uint16_t* dst, int n, bool bgr, bool k555);
void From555Plain(const uint16_t* src, uint16_t* dst, int n, bool k555);
void FromYuvPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaShift, uint16_t* dst, int n,
                  bool fullRange, bool k555);

}  // namespace plat::moviepixels
