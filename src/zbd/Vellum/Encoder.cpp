/*
 * Describes Vellum encoding to the host: the formats accepted, the pixel form wanted as input, the
 * options to show and the function that creates codec instances. Encoding itself is done by
 * EncoderInstance. Both classes choose the input by the format asked for, not by the family's
 * quality, so a change to that choice here needs its counterpart there.
 */
#include "zbd/Vellum/Encoder.h"

#include "ZbResourcesBase/ChoiceParam.h"
#include "misc/ResourceStrings.h"
#include "zbd/Vellum/CodecTypes.h"

namespace Apple {

namespace {

// The text of the quality choice's legend and tooltip.
constexpr ResId kQualityLegend = 10166;

} // namespace

Encoder::Encoder()
   : ZbEncoder("Apple")
{
}

bool Encoder::isSupportedFormat(const VideoCompressionInfo& info)
{
   switch (info.getFormat()) {
   case kVellum4444:
   case kVellumHQ:
   case kVellumSD:
   case kVellumProxy:
   case kVellumLT:
   case kVellum4444XQ:
      return true;
   case kVellumFamily: {
      // The family's codec depends on an option's text, so the test is to create a real session;
      // it ends with the trial instance on return.
      Zb::Ptr<EncoderInstance> trial(new EncoderInstance());
      return trial->initialise(info) == 1;
   }
   default:
      return false;
   }
}

Zb::Image::Core::Data Encoder::getInputImageFormat(const VideoCompressionInfo& info)
{
   Zb::Image::Core::Data image = info.getImageData();
   if (info.getFormat() == kVellum4444) {
      image.format = Zb::Image::kFormatYUV444_10;
      image.bitsPerComponent = 16;
      image.storageBits = 96;
   } else {
      image.format = Zb::Image::kFormatYUY2;
      image.bitsPerComponent = 8;
      image.storageBits = 16;
   }
   return image;
}

ZbEncoder::ParamList Encoder::getEncodeOptions(const VideoCompressionInfo& info)
{
   ParamList options;
   if (info.getFormat() != kVellumFamily)
      return options;
   // Each value is a framework code that EncoderInstance reads back as decimal text under the name
   // "quality": 'apch', 0x68637061, travels as 1751347297. HQ is the default here and also the
   // fallback there when the option is absent.
   const std::vector<GenericParam::ChoiceParam::Choice> choices = {
      {UIString(L"Vellum 4444 XQ"), int(kVellum4444XQ)}, {UIString(L"Vellum 4444"), int(kVellum4444)},
      {UIString(L"Vellum HQ"), int(kVellumHQ)},          {UIString(L"Vellum SD"), int(kVellumSD)},
      {UIString(L"Vellum LT"), int(kVellumLT)},          {UIString(L"Vellum Proxy"), int(kVellumProxy)},
   };
   options.push_back(Zb::Ptr<GenericParam::iParam>(new GenericParam::ChoiceParam(
      UIString(resourceStrW(kQualityLegend)), "quality", UIString(kQualityLegend), int(kVellumHQ), choices)));
   return options;
}

ZbEncoder::CreateCodecFn Encoder::getCreateCodecFn()
{
   return EncoderCommon<EncoderInstance>::createCodecFn;
}

Zb::Ptr<EncodeQueue> Encoder::getQueue()
{
   return Zb::Ptr<EncodeQueue>(new EncodeQueue(1));
}

} // namespace Apple
