#pragma once

#include "outside/plugins/EncoderCommon.h"
#include "outside/plugins/ZbEncoder.h"
#include "zbd/Vellum/EncoderInstance.h"

namespace Apple {

// The module's encoder component, "Apple": writes the Vellum formats ('ap4x', 'ap4h',
// 'apch', 'apcn', 'apcs', 'apco') and the family 'apxx', whose codec the option "quality"
// chooses.
class Encoder : public ZbEncoder, public EncoderCommon<EncoderInstance>
{
public:
   Encoder();

   // The six codes at once; the family only when a session for its quality can be made.
   bool isSupportedFormat(const VideoCompressionInfo& info) override;
   // 'ap4h' wants the 10-bit 4:4:4 form, every other format packed 8-bit 4:2:2.
   Zb::Image::Core::Data getInputImageFormat(const VideoCompressionInfo& info) override;
   // The quality choice for the family; nothing for the other formats.
   ParamList getEncodeOptions(const VideoCompressionInfo& info) override;
   CreateCodecFn getCreateCodecFn() override;
   // One frame at a time.
   Zb::Ptr<EncodeQueue> getQueue() override;
};

} // namespace Apple
