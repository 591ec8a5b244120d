/*
 * Makes the single map object on first use, journalling that once, and answers every clip lookup
 * with the null cookie.
 */
#include "outside/editing/MediaFileToClipMap.h"

#include "outside/utility/Journal.h"

MediaFileToClipMap* MediaFileToClipMap::instance()
{
   static MediaFileToClipMap* const manager = [] {
      Journal::record("MediaFileToClipMap::instance");
      return new MediaFileToClipMap;
   }();
   return manager;
}

Cookie MediaFileToClipMap::findClip(const LightweightString<wchar_t>&, int32_t)
{
   return Cookie();
}
