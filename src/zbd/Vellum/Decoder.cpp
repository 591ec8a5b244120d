/*
 * Marks the six Vellum formats as decodable and starts the decoding of single frames. A frame is
 * matched to an instance from the codec pool and handed to its session; the instance is given back
 * at once, while the picture arrives later through the session's callback. A frame that could not
 * be started is completed here as failed.
 */
#include "zbd/Vellum/Decoder.h"

#include "outside/utility/Log.h"
#include "platform/VideoToolbox/VideoToolbox.h"
#include "zbd/Vellum/CodecTypes.h"
#include "zbd/Vellum/DecoderInstance.h"

namespace Apple {

namespace {

// The encoders the toolbox offers, one log line each; diagnostic only.
void logVideoEncoders()
{
   CFArrayRef encoders = nullptr;
   if (VTCopyVideoEncoderList(nullptr, &encoders) != noErr || !encoders)
      return;
   const CFIndex count = CFArrayGetCount(encoders);
   for (CFIndex i = 0; i < count; ++i) {
      auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(encoders, i));
      auto name =
         entry ? static_cast<CFStringRef>(CFDictionaryGetValue(entry, kVTVideoEncoderList_EncoderName)) : nullptr;
      char text[256] = "";
      if (name)
         CFStringGetCString(name, text, sizeof text, kCFStringEncodingMacRoman);
      Log("codec: %s\n", text);
   }
   // The list comes from a Copy function and is released here; the entries and names read from it
   // are borrowed and must not be.
   CFRelease(encoders);
}

} // namespace

Decoder::Decoder()
   : ZbDecoder("Apple")
{
   for (uint32_t format : {kVellum4444XQ, kVellum4444, kVellumHQ, kVellumSD, kVellumLT, kVellumProxy})
      formats_[format] = 1;
   logVideoEncoders();
}

LightweightString<char> Decoder::getFormatName(const ShotVideoMetadata&) const
{
   return LightweightString<char>();
}

int Decoder::decompressFrameToFrame(const Zb::Ptr<FrameBufferRep>& frame)
{
   if (!frame)
      return 0;
   Zb::Ptr<DecoderInstance> instance = Zb::dynamicCast<DecoderInstance>(
      codecPool_.getCodec(frame, DecoderInstance::createCodecFn, DecoderInstance::codecCompareFn));
   if (instance) {
      const bool started = instance->decodeFrame(frame);
      // Given back whether or not decoding started: the output callback works from the frame
      // reference alone and does not need the instance to stay taken.
      instance->free();
      if (started)
         return 1;
   }
   // Reached when the pool gave no instance or decodeFrame refused; in both cases no callback will
   // come to complete the frame.
   frame->setDecompressComplete(FrameBufferRep::eDecompressFailed);
   return 0;
}

} // namespace Apple
