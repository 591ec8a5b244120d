#pragma once

#include "outside/editing/FrameRate.h"

#include <cstdint>

// The video description an edit carries: the rate its pictures are counted in, their size
// and their format code (a four-character code, first character in the lowest byte).
struct VideoMetadata
{
   Zb::FrameRate frameRate = Zb::eFrameRateNone;
   uint32_t width = 0;
   uint32_t height = 0;
   uint32_t format = 0;

   bool operator==(const VideoMetadata& other) const = default;
};
