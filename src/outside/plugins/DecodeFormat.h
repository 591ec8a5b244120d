#pragma once

#include "OS/ZbExport.h"
#include "outside/plugins/ImageDescriptions.h"

#include <cstdint>

// The picture a decode is asked for. A decoder may decode a large stream at a smaller size
// that is still at least the requested width.
struct DecodeFormat
{
   uint32_t width = 0;
   uint32_t height = 0;

   // The format of an image description's size.
   static DecodeFormat fromImage(const Zb::Image::Core::Data& data) { return DecodeFormat{data.width, data.height}; }
   // The format media are decoded in for playback when nothing asks for another (recorded
   // "DecodeFormat::setDefault" with width and height); 0 x 0 until set.
   PLUGINS_API static void setDefault(const DecodeFormat& format);
   PLUGINS_API static DecodeFormat getDefault();
};

// What the decompressor is told of the stream: its full picture size.
struct VideoDecompressionInfo
{
   uint32_t width = 0;
   uint32_t height = 0;
};
