#pragma once

#include <cstdint>

// The picture a decode is asked for. A decoder may decode a large stream at a smaller size
// that is still at least the requested width.
struct DecodeFormat
{
   uint32_t width = 0;
   uint32_t height = 0;
};

// What the decompressor is told of the stream: its full picture size.
struct VideoDecompressionInfo
{
   uint32_t width = 0;
   uint32_t height = 0;
};
