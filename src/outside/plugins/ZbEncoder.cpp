#include "outside/plugins/ZbEncoder.h"

ZbEncoder::ZbEncoder(const LightweightString<char>& name)
   : ZbResourceTypeBase(name, kKind, kResourceType)
{
}

ZbEncoder::~ZbEncoder() = default;

unsigned ZbEncoder::getFrameSize(const VideoCompressionInfo& info)
{
   const uint64_t bytes = uint64_t(info.getImageData().width) * info.getImageData().height * 4;
   return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(bytes);
}
