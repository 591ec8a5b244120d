#pragma once

#include "platform/CoreVideo/PixelFormats.h"

struct SwsContext;

// Converts pictures between pixel buffers' packed formats and the codecs' frames, scaling on
// the way when the sizes differ. Y'CbCr is video range with BT.709 coefficients. One transfer
// serves one thread at a time; it keeps its scaler and planar frame between pictures.
class PixelTransfer
{
public:
   PixelTransfer() = default;
   PixelTransfer(const PixelTransfer&) = delete;
   PixelTransfer& operator=(const PixelTransfer&) = delete;
   ~PixelTransfer();

   // Into `target`, whose format and size are set and whose buffers are allocated.
   bool toFrame(const uint8_t* base, size_t rowBytes, int width, int height, const PixelFormatInfo& format,
                AVFrame* target);
   // Into a picture of `format` and the given size at `base`.
   bool fromFrame(const AVFrame* source, uint8_t* base, size_t rowBytes, int width, int height,
                  const PixelFormatInfo& format);

private:
   bool scale(const uint8_t* const source[], const int sourceStride[], int sourceWidth, int sourceHeight,
              AVPixelFormat sourceFormat, uint8_t* const target[], const int targetStride[], int targetWidth,
              int targetHeight, AVPixelFormat targetFormat);
   AVFrame* planarFrame(AVPixelFormat format, int width, int height);

   // What the scaler was made for.
   struct Geometry
   {
      int sourceWidth, sourceHeight;
      AVPixelFormat sourceFormat;
      int targetWidth, targetHeight;
      AVPixelFormat targetFormat;
      bool operator==(const Geometry&) const = default;
   };

   SwsContext* scaler_ = nullptr;
   Geometry geometry_{};
   AVFrame* planar_ = nullptr;
};
