// The chunks of a sound effect's RIFF WAVE image.
#pragma once
#include <cstdint>

#include "platform/audio.h"

// Finds the format and the sample data of a RIFF WAVE image of `imageSize` bytes; every size is checked
// against the image.
bool FindWaveChunks(const uint8_t* image, uint32_t imageSize, plat::WaveFormat* format, const uint8_t** data,
                    uint32_t* size);
