#include "outside/editing/CurrentProject.h"

namespace Zb {

const DigitalVideoFormats::Format* DigitalVideoFormats::findByUID(uint32_t uid)
{
   // The one format the system asks for: the project thumbnails' (a quarter of 1080-line HD).
   static const Format kFormats[] = {{27, 1920, 1080, 4}};
   for (const Format& format : kFormats)
      if (format.uid == uid)
         return &format;
   return nullptr;
}

} // namespace Zb
