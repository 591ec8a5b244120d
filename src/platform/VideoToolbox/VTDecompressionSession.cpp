/*
 * Decodes compressed video samples into pixel buffers with libavcodec, on a worker thread that
 * belongs to the session. Creation picks a decoder and an output pixel format and bundles the
 * codec state into a Decoding object. Each accepted frame becomes one job holding a share of that
 * object, a retained sample and a snapshot of the reduced size; the job decodes, converts and
 * calls the output callback. Codec state is touched by those jobs alone and so has no lock, while
 * the reduced size, set from callers' threads, is kept under the session's mutex.
 */
#include "platform/VideoToolbox/VTDecompressionSession.h"

#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreVideo/CVPixelBufferInternal.h"
#include "platform/CoreVideo/PixelFormats.h"
#include "platform/CoreVideo/PixelTransfer.h"
#include "platform/VideoToolbox/CodecCatalog.h"
#include "platform/VideoToolbox/VTSessionBase.h"

#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

CFStringRef makeKey(const char* text)
{
   return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// A size to decode at; 0 × 0 for the stream's own.
struct Resolution
{
   int32_t width = 0;
   int32_t height = 0;
};

// Everything a frame's decoding needs; shared by the session and its queued frames, so that
// frames still queued when the session goes away finish on their own.
class Decoding
{
public:
   // Takes ownership of the context, packet and frame, which the destructor frees. The output
   // entry is kept by reference and must outlive this object; the callback record is copied, so
   // the caller's may go.
   Decoding(AVCodecContext* context, AVPacket* packet, AVFrame* frame, const PixelFormatInfo& output,
            const VTDecompressionOutputCallbackRecord& callback)
      : context_(context), packet_(packet), frame_(frame), output_(output), callback_(callback)
   {
   }

   // A copy would free the same codec objects twice.
   Decoding(const Decoding&) = delete;
   Decoding& operator=(const Decoding&) = delete;

   ~Decoding()
   {
      avcodec_free_context(&context_);
      av_packet_free(&packet_);
      av_frame_free(&frame_);
   }

   // On the worker: decodes one sample and hands the picture to the callback.
   void decode(CMSampleBufferRef sample, Resolution reduced, VTDecodeFrameFlags decodeFlags, void* frameRefCon)
   {
      VTDecodeInfoFlags flags = decodeFlags & kVTDecodeFrame_EnableAsynchronousDecompression
                                   ? kVTDecodeInfo_Asynchronous
                                   : 0;
      CVPixelBufferRef picture = nullptr;
      OSStatus status = decompress(sample, reduced, !(decodeFlags & kVTDecodeFrame_DoNotOutputFrame), &picture);
      // Success without a picture means the caller asked for no output or the decoder had none
      // ready; an error leaves this bit clear.
      if (status == noErr && !picture)
         flags |= kVTDecodeInfo_FrameDropped;
      // Reached on every path, failures included, so each job makes exactly one callback; on
      // failure picture is null.
      callback_.decompressionOutputCallback(callback_.decompressionOutputRefCon, frameRefCon, status, flags, picture,
                                            CMSampleBufferGetPresentationTimeStamp(sample),
                                            CMSampleBufferGetDuration(sample));
      if (picture)
         CVPixelBufferRelease(picture);
   }

private:
   OSStatus decompress(CMSampleBufferRef sample, Resolution reduced, bool output, CVPixelBufferRef* pictureOut)
   {
      CMBlockBufferRef data = CMSampleBufferGetDataBuffer(sample);
      const size_t size = CMBlockBufferGetDataLength(data);
      // Copied: the decoder reads past the end of its input, into padding the sample lacks.
      av_packet_unref(packet_);
      // The bound keeps size plus padding within the int that libavcodec takes. The unref above
      // drops the previous sample's buffer, which av_new_packet would otherwise overwrite and
      // leak.
      if (size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE || av_new_packet(packet_, int(size)) < 0)
         return kVTAllocationFailedErr;
      if (CMBlockBufferCopyDataBytes(data, 0, size, packet_->data) != noErr)
         return kVTVideoDecoderBadDataErr;
      if (avcodec_send_packet(context_, packet_) < 0)
         return kVTVideoDecoderBadDataErr;
      // The codecs here hold no frame back: one picture per sample.
      const int received = avcodec_receive_frame(context_, frame_);
      // Not an error: the decoder wants more input, and decode() reports the sample as dropped.
      if (received == AVERROR(EAGAIN))
         return noErr;
      if (received < 0)
         return kVTVideoDecoderBadDataErr;
      // With output off the sample has still gone through the decoder; just the conversion and the
      // pixel buffer are saved.
      OSStatus status = output ? makePicture(reduced, pictureOut) : noErr;
      av_frame_unref(frame_);
      return status;
   }

   OSStatus makePicture(Resolution reduced, CVPixelBufferRef* pictureOut)
   {
      int width = frame_->width;
      int height = frame_->height;
      // The reduced size counts when it fits in both dimensions, compared with the decoded frame
      // rather than the format description. For a 1920 × 1080 frame, 960 × 540 is used, but 1280 ×
      // 1200 is ignored since 1200 > 1080, and the picture stays 1920 × 1080. The unset 0 × 0
      // fails the first tests.
      if (reduced.width > 0 && reduced.height > 0 && reduced.width <= width && reduced.height <= height) {
         width = reduced.width;
         height = reduced.height;
      }
      CVPixelBufferRef picture = nullptr;
      if (CVPixelBufferCreateUninitialised(size_t(width), size_t(height), output_.code, &picture) !=
          kCVReturnSuccess)
         return kVTAllocationFailedErr;
      // The buffer's memory starts undefined, so it reaches the caller only after a successful
      // transfer; a failed one releases it here.
      if (!transfer_.fromFrame(frame_, static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(picture)),
                               CVPixelBufferGetBytesPerRow(picture), width, height, output_)) {
         CVPixelBufferRelease(picture);
         return kVTPixelTransferNotSupportedErr;
      }
      *pictureOut = picture;
      return noErr;
   }

   AVCodecContext* context_;
   AVPacket* packet_;
   AVFrame* frame_;
   const PixelFormatInfo& output_;
   VTDecompressionOutputCallbackRecord callback_;
   PixelTransfer transfer_;
};

bool readInt32(CFDictionaryRef dictionary, CFStringRef key, int32_t* value)
{
   const void* number = CFDictionaryGetValue(dictionary, key);
   return number && CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, value);
}

void writeInt32(CFMutableDictionaryRef dictionary, CFStringRef key, int32_t value)
{
   CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
   CFDictionarySetValue(dictionary, key, number);
   CFRelease(number);
}

} // namespace

const CFStringRef kVTVideoDecoderSpecification_EnableHardwareAcceleratedVideoDecoder =
   makeKey("EnableHardwareAcceleratedVideoDecoder");
const CFStringRef kVTDecompressionPropertyKey_ReducedResolutionDecode = makeKey("ReducedResolutionDecode");
const CFStringRef kVTDecompressionResolutionKey_Width = makeKey("Width");
const CFStringRef kVTDecompressionResolutionKey_Height = makeKey("Height");

struct OpaqueVTDecompressionSession : VTSessionBase
{
   OpaqueVTDecompressionSession(std::shared_ptr<Decoding> decoding)
      : VTSessionBase("VTDecoder"), decoding(std::move(decoding))
   {
   }

   OSStatus setProperty(CFStringRef key, CFTypeRef value) override
   {
      if (!sameKey(key, kVTDecompressionPropertyKey_ReducedResolutionDecode))
         return kVTPropertyNotSupportedErr;
      // A null value leaves this at 0 × 0, which clears the property. The dictionary is checked in
      // full before the lock is taken, so a rejected value leaves the earlier setting in force.
      Resolution resolution;
      if (value) {
         const auto* dictionary = static_cast<CFDictionaryRef>(value);
         if (!readInt32(dictionary, kVTDecompressionResolutionKey_Width, &resolution.width) ||
             !readInt32(dictionary, kVTDecompressionResolutionKey_Height, &resolution.height) ||
             resolution.width < 1 || resolution.height < 1)
            return kVTParameterErr;
      }
      std::lock_guard lock(mutex);
      reduced = resolution;
      return noErr;
   }

   OSStatus copyProperty(CFStringRef key, CFTypeRef* valueOut) override
   {
      if (!sameKey(key, kVTDecompressionPropertyKey_ReducedResolutionDecode))
         return kVTPropertyNotSupportedErr;
      const Resolution resolution = reducedResolution();
      // Testing the width is enough: setProperty stores either 0 × 0 or two values of at least 1.
      // VTSessionCopyProperty has already set *valueOut to null, so an unset property reads as
      // null with noErr.
      if (resolution.width == 0)
         return noErr;
      CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
         kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
      writeInt32(dictionary, kVTDecompressionResolutionKey_Width, resolution.width);
      writeInt32(dictionary, kVTDecompressionResolutionKey_Height, resolution.height);
      *valueOut = dictionary;
      return noErr;
   }

   // Copies both numbers under the lock, so a width is never paired with the height of another
   // setting.
   Resolution reducedResolution()
   {
      std::lock_guard lock(mutex);
      return reduced;
   }

   // Destroyed before the base destructor stops the worker, so jobs still queued then outlive this
   // pointer; their own shares keep the codec state alive.
   std::shared_ptr<Decoding> decoding;
   std::mutex mutex;
   Resolution reduced;
};

OSStatus VTDecompressionSessionCreate(CFAllocatorRef, CMVideoFormatDescriptionRef videoFormatDescription,
                                      CFDictionaryRef, CFDictionaryRef destinationImageBufferAttributes,
                                      const VTDecompressionOutputCallbackRecord* outputCallback,
                                      VTDecompressionSessionRef* decompressionSessionOut)
{
   if (!decompressionSessionOut)
      return kVTParameterErr;
   *decompressionSessionOut = nullptr;
   if (!videoFormatDescription || !outputCallback || !outputCallback->decompressionOutputCallback)
      return kVTParameterErr;
   const CodecEntry* entry = findDecoder(CMFormatDescriptionGetMediaSubType(videoFormatDescription));
   if (!entry)
      return kVTCouldNotFindVideoDecoderErr;

   // The codec's own layout when the caller asks for none.
   OSType pixelFormat = entry->fullChroma ? kCVPixelFormatType_4444AYpCbCr16 : kCVPixelFormatType_422YpCbCr16;
   if (destinationImageBufferAttributes) {
      if (const void* value = CFDictionaryGetValue(destinationImageBufferAttributes, kCVPixelBufferPixelFormatTypeKey)) {
         int32_t requested = 0;
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &requested);
         pixelFormat = OSType(requested);
      }
   }
   // Settled before the decoder is opened, so the returns up to here have nothing to free.
   const PixelFormatInfo* output = findPixelFormat(pixelFormat);
   if (!output)
      return kVTPixelTransferNotSupportedErr;

   AVCodecContext* context = openDecoder(*entry);
   if (!context)
      return kVTCouldNotCreateInstanceErr;
   AVPacket* packet = av_packet_alloc();
   AVFrame* frame = av_frame_alloc();
   // The free functions accept null, so whichever allocation succeeded is undone along with the
   // context.
   if (!packet || !frame) {
      avcodec_free_context(&context);
      av_packet_free(&packet);
      av_frame_free(&frame);
      return kVTAllocationFailedErr;
   }
   *decompressionSessionOut = new OpaqueVTDecompressionSession(
      std::make_shared<Decoding>(context, packet, frame, *output, *outputCallback));
   return noErr;
}

OSStatus VTDecompressionSessionDecodeFrame(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                           VTDecodeFrameFlags decodeFlags, void* sourceFrameRefCon,
                                           VTDecodeInfoFlags* infoFlagsOut)
{
   if (infoFlagsOut)
      *infoFlagsOut = 0;
   if (!session || !sampleBuffer || !CMSampleBufferGetDataBuffer(sampleBuffer))
      return kVTParameterErr;
   // An early refusal; another thread can still invalidate the session after this test, which the
   // zero ticket below covers.
   if (session->invalidated)
      return kVTInvalidSessionErr;
   // Captured by value in the job, which therefore never needs the session's mutex.
   const Resolution reduced = session->reducedResolution();
   // This reference belongs to the job, which releases it after the callback; if the job is
   // refused, it is released below instead.
   CFRetain(sampleBuffer);
   const uint64_t ticket =
      session->worker.post([decoding = session->decoding, sampleBuffer, reduced, decodeFlags, sourceFrameRefCon] {
         decoding->decode(sampleBuffer, reduced, decodeFlags, sourceFrameRefCon);
         CFRelease(sampleBuffer);
      });
   if (ticket == 0) {
      CFRelease(sampleBuffer);
      return kVTInvalidSessionErr;
   }
   if (decodeFlags & kVTDecodeFrame_EnableAsynchronousDecompression) {
      if (infoFlagsOut)
         *infoFlagsOut = kVTDecodeInfo_Asynchronous;
   } else {
      // The ticket names this frame's job, so the wait ends once its callback has run.
      session->worker.waitFor(ticket);
   }
   return noErr;
}

OSStatus VTDecompressionSessionFinishDelayedFrames(VTDecompressionSessionRef session)
{
   // The decoder keeps no pictures waiting, so emptying the queue is all there is to finish.
   return VTDecompressionSessionWaitForAsynchronousFrames(session);
}

OSStatus VTDecompressionSessionWaitForAsynchronousFrames(VTDecompressionSessionRef session)
{
   if (!session)
      return kVTParameterErr;
   if (session->invalidated)
      return kVTInvalidSessionErr;
   session->worker.waitForAll();
   return noErr;
}

void VTDecompressionSessionInvalidate(VTDecompressionSessionRef session)
{
   if (session)
      session->invalidate();
}
