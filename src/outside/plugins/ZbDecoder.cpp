/*
 * Looks formats up in the table a concrete decoder fills; an entry whose value is 0 counts as
 * unsupported, just like a missing one.
 */
#include "outside/plugins/ZbDecoder.h"

ZbDecoder::ZbDecoder(const LightweightString<char>& name)
   : ZbResourceTypeBase(name, kKind, kResourceType)
{
}

ZbDecoder::~ZbDecoder() = default;

bool ZbDecoder::isSupportedFormat(const ShotVideoMetadata& info) const
{
   return getFormatValue(info.getDataFormat()) != 0;
}

int ZbDecoder::getFormatValue(uint32_t format) const
{
   const auto found = formats_.find(format);
   return found == formats_.end() ? 0 : found->second;
}
