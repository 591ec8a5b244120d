#pragma once

#include "outside/plugins/FrameBufferRep.h"

#include <cstdint>

// What the codec pool records of the frame an instance was made for. A codec's compare
// function decides which members must agree for an instance to serve another frame.
struct CodecSpec
{
   // The stream's format code.
   uint32_t format_ = 0;
   // The width the frame's decode asked for.
   uint32_t requestedWidth_ = 0;
   // The stream's picture size: width in the low 16 bits, height in the high 16 bits.
   uint32_t frameSize_ = 0;

   static CodecSpec fromFrame(const FrameBufferRep& frame)
   {
      const VideoDecompressionInfo& info = frame.getVideoDecompressionInfo();
      CodecSpec spec;
      spec.format_ = frame.getVideoMetadata().getDataFormat();
      spec.requestedWidth_ = frame.getDecodeFormat().width;
      spec.frameSize_ = (info.width & 0xFFFFu) | (info.height & 0xFFFFu) << 16;
      return spec;
   }
};
