/*
 * Decodes Vellum frames through a video toolbox session. init creates the session for the format
 * and size of the stream; decodeFrame then sets the size to decode at, wraps the compressed bytes
 * in a sample and submits it together with a heap-allocated reference to the frame. The output
 * callback makes the picture the frame's surface and completes the frame. That reference is
 * deleted exactly once: by decodeFrame when the session refuses the frame, by the callback
 * otherwise.
 */
#include "zbd/Vellum/DecoderInstance.h"

#include "misc/TaskRecorder.h"
#include "outside/plugins/Surface.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/TimedTaskManager.h"
#include "zbd/Vellum/AttachedObject.h"
#include "zbd/Vellum/CfImage.h"
#include "zbd/Vellum/CodecTypes.h"

#include <cmath>

namespace Apple {

namespace {

CFNumberRef int32Number(int32_t value)
{
   return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
}

// The caller owns the result and releases it. The type callbacks make the dictionary retain what
// is put in, which is why setNumber can release its number straight away.
CFMutableDictionaryRef newDictionary()
{
   return CFDictionaryCreateMutable(kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks);
}

void setNumber(CFMutableDictionaryRef dictionary, CFStringRef key, int32_t value)
{
   CFNumberRef number = int32Number(value);
   CFDictionarySetValue(dictionary, key, number);
   CFRelease(number);
}

struct EditorFormat
{
   uint32_t format;
   uint16_t depth;
};

// Maps the session's output to the editor's image format and bits per component. The default case
// is the normal one for packed 8-bit 4:2:2, which init requests for formats other than 'ap4h'.
EditorFormat editorFormatOf(OSType pixelFormat)
{
   switch (pixelFormat) {
   case kCVPixelFormatType_32BGRA:
      return {Zb::Image::kFormatBGRA, 8};
   case kCVPixelFormatType_32ARGB:
      return {Zb::Image::kFormatARGB, 8};
   case kCVPixelFormatType_32ABGR:
      return {Zb::Image::kFormatABGR, 8};
   case kCVPixelFormatType_422YpCbCr16:
      return {Zb::Image::kFormatV216, 16};
   default:
      return {Zb::Image::kFormatYUY2, 8};
   }
}

} // namespace

DecoderInstance::DecoderInstance() = default;

// A failed init can leave one or both members null, so each is checked on its own. The session is
// invalidated before its reference is dropped, so that no callback is still to come once the
// instance is gone.
DecoderInstance::~DecoderInstance()
{
   if (session_) {
      VTDecompressionSessionInvalidate(session_);
      CFRelease(session_);
   }
   if (formatDescription_)
      CFRelease(formatDescription_);
}

// The instance comes back already taken, since its base class takes the permit on construction;
// the user must call free() when done, as the decoder does. When init fails, dropping the pointer
// destroys whatever init had already made.
Zb::Ptr<CodecInstance> DecoderInstance::createCodecFn(const Zb::Ptr<FrameBufferRep>& frame)
{
   Zb::Ptr<DecoderInstance> instance(new DecoderInstance());
   if (instance->init(frame) != 1)
      return nullptr;
   return instance;
}

// Format and stream size are fixed when the session is created, so a difference in either needs
// another instance. The requested decode width is left out because decodeFrame sets the reduced
// size anew for each frame.
bool DecoderInstance::codecCompareFn(const CodecSpec& a, const CodecSpec& b)
{
   return a.format_ == b.format_ && a.frameSize_ == b.frameSize_;
}

int DecoderInstance::init(const Zb::Ptr<FrameBufferRep>& frame)
{
   if (!frame)
      return 0;
   const CMVideoCodecType codecType = platformCodecType(frame->getVideoMetadata().getDataFormat());
   const VideoDecompressionInfo& stream = frame->getVideoDecompressionInfo();
   OSStatus status = CMVideoFormatDescriptionCreate(kCFAllocatorDefault, codecType, int32_t(stream.width),
                                                    int32_t(stream.height), nullptr, &formatDescription_);
   if (status != noErr) {
      formatDescription_ = nullptr;
      LogBoth("CMVideoFormatDescriptionCreate %d\n", int(status));
      return 0;
   }

   CFMutableDictionaryRef decoderSpecification = newDictionary();
   CFDictionarySetValue(decoderSpecification, kVTVideoDecoderSpecification_EnableHardwareAcceleratedVideoDecoder,
                        kCFBooleanTrue);
   // Only 'ap4h' is asked for as BGRA, which has room for alpha; the callback marks the
   // transparency for the same format, so the two conditions belong together.
   const OSType outputFormat = codecType == platformCodecType(kVellum4444) ? kCVPixelFormatType_32BGRA
                                                                         : kCVPixelFormatType_422YpCbCr8_yuvs;
   CFMutableDictionaryRef destinationAttributes = newDictionary();
   setNumber(destinationAttributes, kCVPixelBufferPixelFormatTypeKey, int32_t(outputFormat));
   const VTDecompressionOutputCallbackRecord callback = {decompressionOutputCallback, this};
   status = VTDecompressionSessionCreate(kCFAllocatorDefault, formatDescription_, decoderSpecification,
                                         destinationAttributes, &callback, &session_);
   CFRelease(decoderSpecification);
   CFRelease(destinationAttributes);
   if (status != noErr) {
      session_ = nullptr;
      LogBoth("VTDecompressionSessionCreate %d\n", int(status));
      return 0;
   }
   return 1;
}

// For a 3840x2160 stream and a request of 960, the width is halved to 1920 and then 960, and stops
// there because 480 is too small. 960 leaves 64 over a multiple of 128, so it becomes 1024, and
// the height goes from 540 to 1024 * 540 / 960 = 576.
DecoderInstance::Size DecoderInstance::reducedSize(uint32_t width, uint32_t height, uint32_t requestedWidth)
{
   uint32_t w = width;
   uint32_t h = height;
   // Narrow streams are decoded at full size and also skip the rounding to 128: 1440 stays 1440.
   if (w <= 1440)
      return {w, h};
   for (;;) {
      if (w < requestedWidth)
         break;
      const uint32_t half = w / 2;
      // An odd width stops the halving too, which keeps the widths exact and ends the loop even
      // for a request of 0.
      if (half < requestedWidth || half * 2 != w)
         break;
      w = half;
      h /= 2;
   }
   if (w % 128 != 0) {
      // A stream 1500 wide with a request of 1500 would round up to 1536, more than it holds, and
      // therefore stays at 1500.
      const uint32_t rounded = w - w % 128 + 128;
      // Rounding up must not ask for more than the stream holds.
      if (rounded <= width) {
         h = uint32_t(std::llround(double(rounded) * double(h) / double(w)));
         w = rounded;
      }
   }
   return {w, h};
}

bool DecoderInstance::decodeFrame(const Zb::Ptr<FrameBufferRep>& frame)
{
   TaskRecorder timing(TimedTaskManager::getTimedTask("Vellum"), "decode");
   if (!frame || !session_)
      return false;

   const VideoDecompressionInfo& stream = frame->getVideoDecompressionInfo();
   const Size size = reducedSize(stream.width, stream.height, frame->getDecodeFormat().width);
   CFMutableDictionaryRef resolution = newDictionary();
   setNumber(resolution, kVTDecompressionResolutionKey_Width, int32_t(size.width));
   setNumber(resolution, kVTDecompressionResolutionKey_Height, int32_t(size.height));
   VTSessionSetProperty(session_, kVTDecompressionPropertyKey_ReducedResolutionDecode, resolution);
   CFRelease(resolution);

   // The compressed bytes are wrapped in place; the frame reference keeps them alive until
   // the frame has been decoded.
   const Zb::Ptr<iMemHolder> data = frame->getCompressedData(0);
   void* bytes = data ? data->getBuffer() : nullptr;
   const size_t length = data ? data->getUsed() : 0;
   CMBlockBufferRef blockBuffer = nullptr;
   // kCFAllocatorNull as the block's allocator tells the block buffer not to free the bytes, which
   // belong to the frame's memory holder.
   OSStatus status = CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, bytes, length, kCFAllocatorNull, nullptr,
                                                        0, length, 0, &blockBuffer);
   if (status != noErr) {
      LogBoth("CMBlockBufferCreateWithMemoryBlock() %d\n", int(status));
      return false;
   }

   const CMVideoCodecType codecType = platformCodecType(frame->getVideoMetadata().getDataFormat());
   CMVideoFormatDescriptionRef frameFormat = nullptr;
   if (CMVideoFormatDescriptionCreate(kCFAllocatorDefault, codecType, int32_t(size.width), int32_t(size.height),
                                      nullptr, &frameFormat) != noErr)
      frameFormat = nullptr;
   CMSampleBufferRef sampleBuffer = nullptr;
   const size_t sampleSize = length;
   // One sample whose single size entry covers the whole block. It has no timing entries; the
   // callback ignores the time stamps and finds its frame through the reference passed with the
   // sample.
   status = CMSampleBufferCreate(kCFAllocatorDefault, blockBuffer, true, nullptr, nullptr, frameFormat, 1, 0, nullptr,
                                 1, &sampleSize, &sampleBuffer);
   // The sample holds its own references to both.
   CFRelease(blockBuffer);
   if (frameFormat)
      CFRelease(frameFormat);
   if (status != noErr) {
      LogBoth("CMSampleBufferCreateReady() %d\n", int(status));
      return false;
   }

   // The session carries only a raw pointer, so a counted reference on the heap keeps the frame
   // alive across threads. After a successful submission it must not be touched here: the callback
   // may already have deleted it.
   auto* frameReference = new Zb::Ptr<FrameBufferRep>(frame);
   status = VTDecompressionSessionDecodeFrame(session_, sampleBuffer, kVTDecodeFrame_EnableAsynchronousDecompression,
                                              frameReference, nullptr);
   CFRelease(sampleBuffer);
   if (status != noErr) {
      // A frame the session refuses gets no callback.
      delete frameReference;
      return false;
   }
   return true;
}

// Runs for each frame the session accepted and must complete it on every path, or whoever waits
// for the frame would never be told. It ignores the instance pointer given to the session and uses
// only the frame reference.
void decompressionOutputCallback(void*, void* sourceFrameRefCon, OSStatus status, VTDecodeInfoFlags,
                                 CVImageBufferRef imageBuffer, CMTime, CMTime)
{
   auto* frameReference = static_cast<Zb::Ptr<FrameBufferRep>*>(sourceFrameRefCon);
   if (!frameReference)
      return;
   const Zb::Ptr<FrameBufferRep>& frame = *frameReference;
   if (frame) {
      bool delivered = false;
      // A dropped frame comes without a picture: it fails like a frame that did not decode.
      if (status == noErr && imageBuffer) {
         // The picture object goes into the surface's memory holder along with the pixel address,
         // tying the image's lifetime to the use of its pixels.
         Zb::Ptr<CfImage> picture(new CfImage(imageBuffer));
         void* base = CVPixelBufferGetBaseAddress(imageBuffer);
         const size_t rowBytes = CVPixelBufferGetBytesPerRow(imageBuffer);
         const size_t width = CVPixelBufferGetWidth(imageBuffer);
         const size_t height = CVPixelBufferGetHeight(imageBuffer);
         const EditorFormat editor = editorFormatOf(CVPixelBufferGetPixelFormatType(imageBuffer));
         // Multiplied in 64 bits because the holder takes a 32-bit length: a picture too large for
         // it fails below instead of getting a truncated size. Rows of 3840 bytes times 1080 give
         // 4147200.
         const uint64_t bytes = uint64_t(height) * rowBytes;

         Zb::Image::Surface surface;
         if (base && bytes <= 0xFFFFFFFFu &&
             surface.init(uint32_t(width), uint32_t(height), editor.format, false, editor.depth,
                          uint16_t(2 * editor.depth), uint32_t(rowBytes))) {
            const ShotVideoMetadata& metadata = frame->getVideoMetadata();
            surface.getDataRep()->setVideoData(metadata.getVideoData());
            surface.getDataRep()->setVideoSampleData(metadata.getVideoSampleData());
            surface.setDataPtr(Zb::Ptr<iMemHolder>(new AttachedObject<CfImage*>(base, uint32_t(bytes), picture)));
            frame->setSurface(0, surface);
            if (platformCodecType(metadata.getDataFormat()) == platformCodecType(kVellum4444))
               surface.setTransparency(2);
            delivered = true;
         }
      }
      // Signalled only after the surface has been set, since a waiting thread may read the picture
      // as soon as the frame is complete.
      frame->setDecompressComplete(delivered ? FrameBufferRep::eDecompressDone : FrameBufferRep::eDecompressFailed);
   }
   // The name frame is an alias for what this pointer holds, so the deletion has to follow its
   // last use.
   delete frameReference;
}

} // namespace Apple
