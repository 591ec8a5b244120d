#pragma once

#include "OS/ZbExport.h"

// The map from media files to the clips that use them. Journal stand-in: made once,
// recorded once ("MediaFileToClipMap::instance").
class EDITING_API MediaFileToClipMap
{
public:
   static MediaFileToClipMap* instance();

   MediaFileToClipMap(const MediaFileToClipMap&) = delete;
   MediaFileToClipMap& operator=(const MediaFileToClipMap&) = delete;

private:
   MediaFileToClipMap() = default;
};
