#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// The map from media files to the clips that use them. Journal stand-in: made once,
// recorded once ("MediaFileToClipMap::instance").
class EDITING_API MediaFileToClipMap
{
public:
   static MediaFileToClipMap* instance();

   // The clip that uses the media file; the null cookie when none is known. The stand-in
   // keeps no map yet, so no file is known.
   static Cookie findClip(const LightweightString<wchar_t>& mediaFile, int32_t flags);

   MediaFileToClipMap(const MediaFileToClipMap&) = delete;
   MediaFileToClipMap& operator=(const MediaFileToClipMap&) = delete;

private:
   MediaFileToClipMap() = default;
};
