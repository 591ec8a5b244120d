/*
 * Compresses pixel buffers with a libavcodec encoder on a session's worker thread and hands each
 * result to the client's callback. Creation picks the catalog entry, opens the encoder and bundles
 * it with one reusable frame and packet in an Encoding. Each queued frame becomes a job that
 * converts the picture, sends it through the codec, wraps the packet as a sample buffer and calls
 * back. The encoder state has no lock of its own: it relies on the worker running one job at a
 * time.
 */
#include "platform/VideoToolbox/VTCompressionSession.h"

#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreVideo/PixelFormats.h"
#include "platform/CoreVideo/PixelTransfer.h"
#include "platform/VideoToolbox/CodecCatalog.h"
#include "platform/VideoToolbox/VTSessionBase.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Everything a frame's encoding needs; shared by the session and its queued frames, so that
// frames still queued when the session goes away finish on their own.
class Encoding
{
public:
   // Takes over the context, the frame, the packet and the caller's reference to format; the
   // destructor gives them up. refCon is only passed on to the callback and stays the client's.
   Encoding(AVCodecContext* context, AVFrame* frame, AVPacket* packet, CMVideoFormatDescriptionRef format,
            VTCompressionOutputCallback callback, void* refCon)
      : context_(context), frame_(frame), packet_(packet), format_(format), callback_(callback), refCon_(refCon)
   {
   }

   Encoding(const Encoding&) = delete;
   Encoding& operator=(const Encoding&) = delete;

   ~Encoding()
   {
      avcodec_free_context(&context_);
      av_frame_free(&frame_);
      av_packet_free(&packet_);
      CFRelease(format_);
   }

   // On the worker: compresses one picture and hands the result to the callback.
   void encode(CVPixelBufferRef picture, CMTime presentationTimeStamp, CMTime duration, void* frameRefCon)
   {
      VTEncodeInfoFlags flags = kVTEncodeInfo_Asynchronous;
      CMSampleBufferRef sample = nullptr;
      const OSStatus status = compress(picture, presentationTimeStamp, duration, &sample);
      // No error and no sample means the codec gave no packet for this picture, which is reported
      // as a dropped frame.
      if (status == noErr && !sample)
         flags |= kVTEncodeInfo_FrameDropped;
      callback_(refCon_, frameRefCon, status, flags, sample);
      if (sample)
         CFRelease(sample);
   }

private:
   OSStatus compress(CVPixelBufferRef picture, CMTime presentationTimeStamp, CMTime duration,
                     CMSampleBufferRef* sampleOut)
   {
      const PixelFormatInfo* format = findPixelFormat(CVPixelBufferGetPixelFormatType(picture));
      // The encoder may still hold a reference to the previous picture's buffers;
      // av_frame_make_writable then gives the frame fresh ones, so the conversion does not
      // overwrite them.
      if (!format || av_frame_make_writable(frame_) < 0 ||
          !transfer_.toFrame(static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(picture)),
                             CVPixelBufferGetBytesPerRow(picture), int(CVPixelBufferGetWidth(picture)),
                             int(CVPixelBufferGetHeight(picture)), *format, frame_))
         return kVTPixelTransferNotSupportedErr;
      // Pictures are numbered 0, 1, 2 for the codec, whatever times the client gives, so a
      // repeated or backward time stamp never reaches it. The client's times go straight into the
      // sample.
      frame_->pts = nextPts_++;
      if (avcodec_send_frame(context_, frame_) < 0)
         return kVTVideoEncoderMalfunctionErr;
      // The codecs here hold no frame back: one packet per picture.
      const int received = avcodec_receive_packet(context_, packet_);
      if (received == AVERROR(EAGAIN))
         return noErr;
      if (received < 0)
         return kVTVideoEncoderMalfunctionErr;
      return makeSample(presentationTimeStamp, duration, sampleOut);
   }

   // The packet's bytes become the sample's block buffer without a copy.
   OSStatus makeSample(CMTime presentationTimeStamp, CMTime duration, CMSampleBufferRef* sampleOut)
   {
      AVPacket* owned = av_packet_alloc();
      if (!owned)
         return kVTAllocationFailedErr;
      // Moving leaves packet_ blank for the next picture, while owned carries the bytes for as
      // long as the block buffer lives.
      av_packet_move_ref(owned, packet_);
      const CMBlockBufferCustomBlockSource source{
         0, nullptr,
         [](void* refCon, void*, size_t) {
            auto* packet = static_cast<AVPacket*>(refCon);
            av_packet_free(&packet);
         },
         owned};
      const auto size = size_t(owned->size);
      CMBlockBufferRef block = nullptr;
      // The block buffer frees its memory through the source's callback, which frees the whole
      // packet; the null allocator is passed since no allocator owns the bytes.
      OSStatus status = CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, owned->data, size, kCFAllocatorNull,
                                                           &source, 0, size, 0, &block);
      if (status != noErr) {
         av_packet_free(&owned);
         return status;
      }
      const CMSampleTimingInfo timing{duration, presentationTimeStamp, kCMTimeInvalid};
      status = CMSampleBufferCreate(kCFAllocatorDefault, block, true, nullptr, nullptr, format_, 1, 1, &timing, 1,
                                    &size, sampleOut);
      // The sample buffer keeps its own reference to the block; if its creation failed, this
      // release frees the packet.
      CFRelease(block);
      return status;
   }

   AVCodecContext* context_;
   AVFrame* frame_;
   AVPacket* packet_;
   CMVideoFormatDescriptionRef format_;
   VTCompressionOutputCallback callback_;
   void* refCon_;
   PixelTransfer transfer_;
   int64_t nextPts_ = 0;
};

} // namespace

struct OpaqueVTCompressionSession : VTSessionBase
{
   OpaqueVTCompressionSession(std::shared_ptr<Encoding> encoding)
      : VTSessionBase("VTEncoder"), encoding(std::move(encoding))
   {
   }

   // No property of compression sessions is offered: the codecs' defaults apply.
   OSStatus setProperty(CFStringRef, CFTypeRef) override
   {
      return kVTPropertyNotSupportedErr;
   }

   OSStatus copyProperty(CFStringRef, CFTypeRef*) override
   {
      return kVTPropertyNotSupportedErr;
   }

   // Jobs copy this pointer, so the encoder is freed only when the session and its last queued
   // frame have both let go.
   std::shared_ptr<Encoding> encoding;
};

OSStatus VTCompressionSessionCreate(CFAllocatorRef, int32_t width, int32_t height, CMVideoCodecType codecType,
                                    CFDictionaryRef, CFDictionaryRef sourceImageBufferAttributes, CFAllocatorRef,
                                    VTCompressionOutputCallback outputCallback, void* outputCallbackRefCon,
                                    VTCompressionSessionRef* compressionSessionOut)
{
   if (!compressionSessionOut)
      return kVTParameterErr;
   *compressionSessionOut = nullptr;
   if (width < 1 || height < 1 || !outputCallback)
      return kVTParameterErr;
   const CodecEntry* entry = findEncoder(codecType);
   if (!entry)
      return kVTCouldNotFindVideoEncoderErr;

   // Without the pixel format attribute alpha stays false, and the coded pictures then drop any
   // alpha the frames have.
   bool alpha = false;
   if (sourceImageBufferAttributes) {
      if (const void* value = CFDictionaryGetValue(sourceImageBufferAttributes, kCVPixelBufferPixelFormatTypeKey)) {
         int32_t pixelFormat = 0;
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &pixelFormat);
         const PixelFormatInfo* format = findPixelFormat(OSType(pixelFormat));
         if (!format)
            return kVTPixelTransferNotSupportedErr;
         alpha = format->hasAlpha;
      }
   }

   AVCodecContext* context = openEncoder(*entry, width, height, alpha);
   if (!context)
      return kVTCouldNotCreateInstanceErr;
   AVFrame* frame = av_frame_alloc();
   AVPacket* packet = av_packet_alloc();
   CMVideoFormatDescriptionRef format = nullptr;
   // av_frame_get_buffer sizes the planes from these fields, so they are set first.
   if (frame) {
      frame->format = context->pix_fmt;
      frame->width = width;
      frame->height = height;
   }
   // The format description is made last, so a failure here never leaves one to release; the free
   // calls accept null for whatever was not allocated.
   if (!frame || !packet || av_frame_get_buffer(frame, 0) < 0 ||
       CMVideoFormatDescriptionCreate(kCFAllocatorDefault, codecType, width, height, nullptr, &format) != noErr) {
      avcodec_free_context(&context);
      av_frame_free(&frame);
      av_packet_free(&packet);
      return kVTAllocationFailedErr;
   }
   *compressionSessionOut = new OpaqueVTCompressionSession(
      std::make_shared<Encoding>(context, frame, packet, format, outputCallback, outputCallbackRefCon));
   return noErr;
}

OSStatus VTCompressionSessionEncodeFrame(VTCompressionSessionRef session, CVImageBufferRef imageBuffer,
                                         CMTime presentationTimeStamp, CMTime duration, CFDictionaryRef,
                                         void* sourceFrameRefCon, VTEncodeInfoFlags* infoFlagsOut)
{
   if (infoFlagsOut)
      *infoFlagsOut = 0;
   if (!session || !imageBuffer)
      return kVTParameterErr;
   if (session->invalidated)
      return kVTInvalidSessionErr;
   // Checked on the calling thread so that an unsupported format comes back as an error, without a
   // callback.
   if (!findPixelFormat(CVPixelBufferGetPixelFormatType(imageBuffer)))
      return kVTPixelTransferNotSupportedErr;
   // Retained before posting, because the worker may run the job, and release the buffer, before
   // post returns.
   CVPixelBufferRetain(imageBuffer);
   const uint64_t ticket =
      session->worker.post([encoding = session->encoding, imageBuffer, presentationTimeStamp, duration,
                            sourceFrameRefCon] {
         encoding->encode(imageBuffer, presentationTimeStamp, duration, sourceFrameRefCon);
         CVPixelBufferRelease(imageBuffer);
      });
   // Ticket 0 means the worker was stopped after the check above. The job will not run, so its
   // release of the buffer is made here.
   if (ticket == 0) {
      CVPixelBufferRelease(imageBuffer);
      return kVTInvalidSessionErr;
   }
   if (infoFlagsOut)
      *infoFlagsOut = kVTEncodeInfo_Asynchronous;
   return noErr;
}

OSStatus VTCompressionSessionCompleteFrames(VTCompressionSessionRef session, CMTime)
{
   if (!session)
      return kVTParameterErr;
   if (session->invalidated)
      return kVTInvalidSessionErr;
   session->worker.waitForAll();
   return noErr;
}

void VTCompressionSessionInvalidate(VTCompressionSessionRef session)
{
   if (session)
      session->invalidate();
}
