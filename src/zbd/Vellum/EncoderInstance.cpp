#include "zbd/Vellum/EncoderInstance.h"

#include "outside/utility/LogBoth.h"
#include "zbd/Vellum/AttachedObject.h"
#include "zbd/Vellum/CfSample.h"
#include "zbd/Vellum/CodecTypes.h"

#include <cstdlib>

namespace Apple {

namespace {

// The pixels stay the surface's: the caller keeps the surface until the frame is signalled.
void pixelBufferReleaseBytesCallback(void*, const void*)
{
}

// The codec chosen by the option "quality" (its text is the format code in decimal).
uint32_t chosenQuality(const configb& options)
{
   const int index = options.in("quality");
   if (index < 0)
      return kVellumHQ;
   return uint32_t(std::strtoul(options.valueAt(index).c_str(), nullptr, 10));
}

// A dictionary of one key and a 32-bit signed number.
CFDictionaryRef numberDictionary(CFStringRef key, int32_t value)
{
   CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
   CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
   CFDictionarySetValue(dictionary, key, number);
   CFRelease(number);
   return dictionary;
}

} // namespace

EncoderInstance::EncoderInstance()
   : nextPresentationTime_(CMTimeMake(0, 1))
{
}

EncoderInstance::~EncoderInstance()
{
   if (session_) {
      VTCompressionSessionInvalidate(session_);
      CFRelease(session_);
   }
   if (formatDescription_)
      CFRelease(formatDescription_);
}

int EncoderInstance::initialise(const VideoCompressionInfo& info)
{
   const uint32_t format = info.getFormat();
   const CMVideoCodecType codecType =
      platformCodecType(format == kVellumFamily ? chosenQuality(info.getOptions()) : format);
   const int32_t width = int32_t(info.getImageData().width);
   const int32_t height = int32_t(info.getImageData().height);

   OSStatus status = CMVideoFormatDescriptionCreate(kCFAllocatorDefault, codecType, width, height, nullptr,
                                                    &formatDescription_);
   if (status != noErr) {
      LogBoth("CMVideoFormatDescriptionCreate %d\n", int(status));
      return 0;
   }

   // The input is chosen by the format asked for, whatever quality the family chose.
   sourcePixelFormat_ =
      format == kVellum4444 ? kCVPixelFormatType_444YpCbCr10 : uint32_t(kCVPixelFormatType_422YpCbCr8_yuvs);
   CFDictionaryRef sourceAttributes = numberDictionary(kCVPixelBufferPixelFormatTypeKey, int32_t(sourcePixelFormat_));
   status = VTCompressionSessionCreate(kCFAllocatorDefault, width, height, codecType, nullptr, sourceAttributes,
                                       kCFAllocatorDefault, compressionOutputCallback, this, &session_);
   CFRelease(sourceAttributes);
   if (status != noErr) {
      session_ = nullptr;
      LogBoth("VTCompressionSessionCreate %d\n", int(status));
      return 0;
   }
   nextPresentationTime_ = CMTimeMake(0, 1);
   return 1;
}

int EncoderInstance::compress(const Zb::Image::Surface& surface, Zb::Ptr<MediaBufferImpl>& buffer)
{
   buffer = Zb::Ptr<MediaBufferImpl>(new MediaBufferImpl());
   if (!session_ || !surface.valid()) {
      buffer->signalWrite();
      return 3;
   }

   CVPixelBufferRef pixelBuffer = nullptr;
   const CVReturn wrapped = CVPixelBufferCreateWithBytes(
      kCFAllocatorDefault, surface.getWidth(), surface.getHeight(), sourcePixelFormat_,
      surface.getDataRep()->getBuffer(), surface.getRowBytes(), pixelBufferReleaseBytesCallback, buffer.get(),
      nullptr, &pixelBuffer);
   if (wrapped != kCVReturnSuccess || !pixelBuffer) {
      // Nothing will write this frame: its reader must not wait for it.
      buffer->signalWrite();
      return 3;
   }

   auto* frameReference = new Zb::Ptr<MediaBufferImpl>(buffer);
   const OSStatus status = VTCompressionSessionEncodeFrame(session_, pixelBuffer, nextPresentationTime_,
                                                           kCMTimeInvalid, nullptr, frameReference, nullptr);
   // The session keeps its own reference for as long as it needs the picture.
   CVPixelBufferRelease(pixelBuffer);
   if (status != noErr) {
      // A refused frame gets no callback: it is completed here, as failed.
      LogBoth("VTCompressionSessionEncodeFrame %d\n", int(status));
      delete frameReference;
      buffer->signalWrite();
      return 3;
   }
   nextPresentationTime_.value += 1;
   return 1;
}

void EncoderInstance::compressionOutputCallback(void*, void* sourceFrameRefCon, OSStatus status, VTEncodeInfoFlags,
                                                CMSampleBufferRef sampleBuffer)
{
   auto* frameReference = static_cast<Zb::Ptr<MediaBufferImpl>*>(sourceFrameRefCon);
   if (!frameReference)
      return;
   const Zb::Ptr<MediaBufferImpl>& buffer = *frameReference;
   // A dropped frame comes without a sample: it is signalled like a failed one.
   CMBlockBufferRef blockBuffer = status == noErr && sampleBuffer ? CMSampleBufferGetDataBuffer(sampleBuffer) : nullptr;
   if (blockBuffer && buffer) {
      Zb::Ptr<CfSample> sample(new CfSample(blockBuffer));
      if (sample->getData())
         buffer->setMemory(
            Zb::Ptr<iMemHolder>(new AttachedObject<CfSample*>(sample->getData(), sample->getLength(), sample)));
   }
   if (buffer)
      buffer->signalWrite();
   delete frameReference;
}

} // namespace Apple
