#pragma once

// What the Vellum module's tests share: synthetic pictures, and encoding and decoding them
// through an encoder and a decoder of the codec framework.

#include "outside/plugins/FrameBufferRep.h"
#include "outside/plugins/Surface.h"
#include "outside/plugins/VideoCompressionInfo.h"
#include "outside/plugins/ZbDecoder.h"
#include "outside/plugins/ZbEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VellumTest {

// A four-character code in the framework's order (first character in the lowest byte).
constexpr uint32_t code(const char (&text)[5])
{
   return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
          uint32_t(uint8_t(text[3])) << 24;
}

// The same in the platform's order.
constexpr uint32_t platformCode(const char (&text)[5])
{
   return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
          uint32_t(uint8_t(text[3]));
}

inline VideoCompressionInfo compressionInfo(uint32_t format, uint32_t width, uint32_t height,
                                            const char* quality = nullptr)
{
   Zb::Image::Core::Data image;
   image.width = width;
   image.height = height;
   image.set = true;
   configb options;
   if (quality)
      options.set("quality", quality);
   return VideoCompressionInfo(image, format, options);
}

// Smooth ramps, which every codec of the family keeps closely; `shift` moves them so that
// frames differ.
inline uint8_t lumaAt(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t shift)
{
   return uint8_t(16 + (219 * ((x + y + shift) % (width + height))) / (width + height));
}

// A packed 8-bit 4:2:2 picture (Y0 Cb Y1 Cr).
inline Zb::Image::Surface yuy2Picture(uint32_t width, uint32_t height, uint32_t shift = 0)
{
   Zb::Image::Surface surface;
   EXPECT_TRUE(surface.init(width, height, Zb::Image::kFormatYUY2, true, 8, 16, width * 2));
   auto* bytes = static_cast<uint8_t*>(surface.getDataRep()->getBuffer());
   for (uint32_t y = 0; y < height; ++y) {
      uint8_t* row = bytes + size_t(y) * surface.getRowBytes();
      for (uint32_t x = 0; x < width; x += 2) {
         row[x * 2] = lumaAt(x, y, width, height, shift);
         row[x * 2 + 1] = uint8_t(16 + 224 * x / width);
         row[x * 2 + 2] = lumaAt(x + 1, y, width, height, shift);
         row[x * 2 + 3] = uint8_t(16 + 224 * y / height);
      }
   }
   return surface;
}

// A 10-bit 4:4:4 grey picture (Cb in bits 2-11, Y' in 12-21, Cr in 22-31).
inline Zb::Image::Surface yuv444Picture(uint32_t width, uint32_t height, uint32_t shift = 0)
{
   Zb::Image::Surface surface;
   EXPECT_TRUE(surface.init(width, height, Zb::Image::kFormatYUV444_10, true, 16, 96, width * 4));
   auto* bytes = static_cast<uint8_t*>(surface.getDataRep()->getBuffer());
   for (uint32_t y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bytes + size_t(y) * surface.getRowBytes());
      for (uint32_t x = 0; x < width; ++x) {
         const uint32_t luma = 64 + (876 * ((x + y + shift) % (width + height))) / (width + height);
         row[x] = 512u << 2 | luma << 12 | 512u << 22;
      }
   }
   return surface;
}

// The picture an encoder of info wants, filled with ramps.
inline Zb::Image::Surface pictureFor(ZbEncoder& encoder, const VideoCompressionInfo& info, uint32_t shift = 0)
{
   const Zb::Image::Core::Data input = encoder.getInputImageFormat(info);
   return input.format == Zb::Image::kFormatYUV444_10 ? yuv444Picture(input.width, input.height, shift)
                                                      : yuy2Picture(input.width, input.height, shift);
}

// Encodes the pictures with a new instance of encoder, through the encoder's queue; one
// memory holder per frame, null for a frame that failed.
inline std::vector<Zb::Ptr<iMemHolder>> encode(ZbEncoder& encoder, const VideoCompressionInfo& info,
                                               const std::vector<Zb::Image::Surface>& pictures)
{
   std::vector<Zb::Ptr<iMemHolder>> frames;
   Zb::Ptr<CodecInstance> instance = encoder.getCreateCodecFn()(info);
   EXPECT_TRUE(instance) << "no instance for the format";
   if (!instance)
      return frames;
   Zb::Ptr<EncodeQueue> queue = encoder.getQueue();
   for (const Zb::Image::Surface& picture : pictures) {
      if (queue->full())
         frames.push_back(queue->pop(Zb::kWaitForever)->getMemory());
      Zb::Ptr<MediaBufferImpl> buffer;
      EXPECT_EQ(instance->compress(picture, buffer), 1);
      queue->push(buffer, picture);
   }
   while (!queue->empty())
      frames.push_back(queue->pop(Zb::kWaitForever)->getMemory());
   return frames;
}

inline Zb::Ptr<FrameBufferRep> compressedFrame(uint32_t format, uint32_t width, uint32_t height,
                                               uint32_t requestedWidth, const Zb::Ptr<iMemHolder>& data)
{
   Zb::Ptr<FrameBufferRep> frame(new FrameBufferRep(ShotVideoMetadata(format, width, height),
                                                    VideoDecompressionInfo{width, height},
                                                    DecodeFormat{requestedWidth, 0}));
   frame->setCompressedData(0, data);
   return frame;
}

// Decodes one frame and waits for it; the frame's status tells how it went.
inline Zb::Ptr<FrameBufferRep> decode(ZbDecoder& decoder, uint32_t format, uint32_t width, uint32_t height,
                                      uint32_t requestedWidth, const Zb::Ptr<iMemHolder>& data)
{
   Zb::Ptr<FrameBufferRep> frame = compressedFrame(format, width, height, requestedWidth, data);
   decoder.decompressFrameToFrame(frame);
   frame->waitForDecompress(Zb::kWaitForever);
   return frame;
}

struct Difference
{
   double mean = 0;
   int largest = 0;
};

// Byte by byte over the picture's width (bytesPerPixel each) and height.
inline Difference compareBytes(const Zb::Image::Surface& expected, const Zb::Image::Surface& actual,
                               uint32_t bytesPerPixel)
{
   Difference difference;
   const auto* a = static_cast<const uint8_t*>(expected.getDataRep()->getBuffer());
   const auto* b = static_cast<const uint8_t*>(actual.getDataRep()->getBuffer());
   uint64_t total = 0;
   uint64_t count = 0;
   for (uint32_t y = 0; y < expected.getHeight(); ++y)
      for (uint32_t i = 0; i < expected.getWidth() * bytesPerPixel; ++i) {
         const int d =
            std::abs(int(a[size_t(y) * expected.getRowBytes() + i]) - int(b[size_t(y) * actual.getRowBytes() + i]));
         total += unsigned(d);
         difference.largest = std::max(difference.largest, d);
         ++count;
      }
   difference.mean = count ? double(total) / double(count) : 0;
   return difference;
}

// A grey 10-bit 4:4:4 picture against its decoded 8-bit BGRA form.
inline Difference compareGrey(const Zb::Image::Surface& expected, const Zb::Image::Surface& actual)
{
   Difference difference;
   const auto* a = static_cast<const uint8_t*>(expected.getDataRep()->getBuffer());
   const auto* b = static_cast<const uint8_t*>(actual.getDataRep()->getBuffer());
   uint64_t total = 0;
   uint64_t count = 0;
   for (uint32_t y = 0; y < expected.getHeight(); ++y)
      for (uint32_t x = 0; x < expected.getWidth(); ++x) {
         uint32_t word;
         std::memcpy(&word, a + size_t(y) * expected.getRowBytes() + x * 4, 4);
         const int luma = int(word >> 12 & 0x3FF);
         const int grey = int(std::lround((luma - 64) * 255.0 / 876.0));
         const uint8_t* pixel = b + size_t(y) * actual.getRowBytes() + x * 4;
         for (int c = 0; c < 3; ++c) {
            const int d = std::abs(grey - int(pixel[c]));
            total += unsigned(d);
            difference.largest = std::max(difference.largest, d);
            ++count;
         }
         difference.largest = std::max(difference.largest, 255 - int(pixel[3]));
      }
   difference.mean = count ? double(total) / double(count) : 0;
   return difference;
}

} // namespace VellumTest
