// Least bodies of inbound operations that other work provides; replaced when it lands.

#include "outside/editing/Cue.h"
#include "zbd/Sarn/repository/MediaRepository.h"

namespace ZbSarn {

void MediaRepository::updateLocalCues(const Cookie&, const std::vector<Cue>&) const
{
}

LogAttribute MediaRepository::findCustomCueAttribute(const LightweightString<char>& name)
{
   for (const LogAttribute& attribute : Cue::getCustomMetadataDefinitions())
      if (attribute.getInternalName() == name)
         return attribute;
   return LogAttribute();
}

} // namespace ZbSarn
