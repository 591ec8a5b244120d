/*
 * Moves a picture between a pixel buffer's packed bytes and a codec frame, in either direction. A
 * format that libswscale can name takes one scale() call. Other formats pass through a planar
 * form, unpacked before scaling or packed after it, and the scaling is skipped when the frame
 * already has that form and size. The scaler and the intermediate frame are members kept from one
 * picture to the next and rebuilt when a format or size changes.
 */
#include "platform/CoreVideo/PixelTransfer.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// A format without a descriptor counts as not RGB, so scale() gives it video range.
bool isRGB(AVPixelFormat format)
{
   const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
   return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

} // namespace

PixelTransfer::~PixelTransfer()
{
   sws_freeContext(scaler_);
   av_frame_free(&planar_);
}

// The frame returned stays owned by this object and is overwritten by the next picture that needs
// it; callers must not free it.
AVFrame* PixelTransfer::planarFrame(AVPixelFormat format, int width, int height)
{
   if (planar_ && planar_->format == format && planar_->width == width && planar_->height == height)
      return planar_;
   av_frame_free(&planar_);
   planar_ = av_frame_alloc();
   if (!planar_)
      return nullptr;
   planar_->format = format;
   planar_->width = width;
   planar_->height = height;
   // av_frame_free also sets planar_ to null, so a failed allocation returns null and the next
   // call starts afresh.
   if (av_frame_get_buffer(planar_, 0) < 0)
      av_frame_free(&planar_);
   return planar_;
}

bool PixelTransfer::scale(const uint8_t* const source[], const int sourceStride[], int sourceWidth, int sourceHeight,
                          AVPixelFormat sourceFormat, uint8_t* const target[], const int targetStride[],
                          int targetWidth, int targetHeight, AVPixelFormat targetFormat)
{
   const Geometry geometry{sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight, targetFormat};
   // Building a scaler is costly, so one is kept while all six values match. After a failed build
   // scaler_ is null, which forces a new attempt whatever geometry_ still holds.
   if (!scaler_ || !(geometry == geometry_)) {
      sws_freeContext(scaler_);
      scaler_ = sws_getContext(sourceWidth, sourceHeight, sourceFormat, targetWidth, targetHeight, targetFormat,
                               SWS_BICUBIC, nullptr, nullptr, nullptr);
      if (!scaler_)
         return false;
      // Video range on the Y'CbCr side, full range on the RGB side; HD coefficients both ways.
      const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
      // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
      // leaves the picture unadjusted.
      sws_setColorspaceDetails(scaler_, coefficients, isRGB(sourceFormat) ? 1 : 0, coefficients,
                               isRGB(targetFormat) ? 1 : 0, 0, 1 << 16, 1 << 16);
      geometry_ = geometry;
   }
   // The whole picture goes in as one slice, so success means that every target row was written.
   return sws_scale(scaler_, source, sourceStride, 0, sourceHeight, target, targetStride) == targetHeight;
}

bool PixelTransfer::toFrame(const uint8_t* base, size_t rowBytes, int width, int height, const PixelFormatInfo& format,
                            AVFrame* target)
{
   const auto targetFormat = AVPixelFormat(target->format);
   if (format.packed != AV_PIX_FMT_NONE) {
      // A packed format has a single plane, so the other three entries stay empty.
      const uint8_t* source[4] = {base, nullptr, nullptr, nullptr};
      const int stride[4] = {int(rowBytes), 0, 0, 0};
      return scale(source, stride, width, height, format.packed, target->data, target->linesize, target->width,
                   target->height, targetFormat);
   }
   // Own packing: straight into the target when it is the planar form at the same size.
   if (format.planar == targetFormat && width == target->width && height == target->height) {
      format.unpack(base, rowBytes, width, height, target);
      return true;
   }
   AVFrame* planar = planarFrame(format.planar, width, height);
   if (!planar)
      return false;
   format.unpack(base, rowBytes, width, height, planar);
   return scale(planar->data, planar->linesize, width, height, format.planar, target->data, target->linesize,
                target->width, target->height, targetFormat);
}

bool PixelTransfer::fromFrame(const AVFrame* source, uint8_t* base, size_t rowBytes, int width, int height,
                              const PixelFormatInfo& format)
{
   const auto sourceFormat = AVPixelFormat(source->format);
   if (format.packed != AV_PIX_FMT_NONE) {
      uint8_t* target[4] = {base, nullptr, nullptr, nullptr};
      const int stride[4] = {int(rowBytes), 0, 0, 0};
      return scale(source->data, source->linesize, source->width, source->height, sourceFormat, target, stride, width,
                   height, format.packed);
   }
   if (format.planar == sourceFormat && width == source->width && height == source->height) {
      format.pack(source, base, rowBytes, width, height);
      return true;
   }
   // pack() does not scale, so the intermediate frame takes the buffer's size: a 1920x1080 source
   // for a 1280x720 buffer is first scaled to 1280x720 planar, then packed.
   AVFrame* planar = planarFrame(format.planar, width, height);
   if (!planar)
      return false;
   if (!scale(source->data, source->linesize, source->width, source->height, sourceFormat, planar->data,
              planar->linesize, width, height, format.planar))
      return false;
   format.pack(planar, base, rowBytes, width, height);
   return true;
}
