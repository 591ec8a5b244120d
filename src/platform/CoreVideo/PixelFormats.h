#pragma once

#include "platform/MacTypes.h"

#include <cstddef>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// What this machine knows of each pixel format of pixel buffers: how libswscale reads and
// writes it, or, for the packings libswscale lacks, the planar form our own code unpacks it
// into and packs it from. Host byte order is little-endian (x86-64), as the formats' samples.
struct PixelFormatInfo
{
   OSType code;
   // libswscale's name of the packed format itself; AV_PIX_FMT_NONE when own code packs.
   AVPixelFormat packed;
   // The planar form own code converts through (when `packed` is none).
   AVPixelFormat planar;
   bool hasAlpha;
   bool isRGB;
   // The bytes a row of `width` pixels needs.
   size_t (*rowBytes)(size_t width);
   // Own packing, for `planar` frames of the picture's width and height.
   void (*unpack)(const uint8_t* base, size_t rowBytes, int width, int height, AVFrame* planar);
   void (*pack)(const AVFrame* planar, uint8_t* base, size_t rowBytes, int width, int height);
};

// Null for a format this machine cannot convert.
const PixelFormatInfo* findPixelFormat(OSType code);
