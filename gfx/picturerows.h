// The rows of a full-screen picture file (3-byte pixels of blue, green, red, bottom row first) as display pixels.
#pragma once
#include <cstdint>

// width x height pixels of blue, green, red, bottom row first, into rows pitch pixels apart (format 16: 5-6-5,
// else 5-5-5), each pixel as PackRgb565 or PackRgb555 makes it; with AVX2 (when in use) 16 pixels at a time.
void ConvertPictureRows(const uint8_t* bgr, int width, int height, uint16_t* pixels, int pitch, int format);
