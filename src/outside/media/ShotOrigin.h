#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstdint>

// Where a shot's material came from. The audio import settings keep one value per kind.
class MEDIA_API ShotOrigin
{
public:
   enum eShotOrigin : int32_t
   {
      eUnknown = 0,
      eCamera = 1,
      eTape = 2,
      eFileImport = 3,
      eAudioRecorder = 4,
      eStockLibrary = 5,
      eRendered = 6,
      eScreenCapture = 7,
      eArchive = 8
   };

   // The kind's name as the user sees it; "Unknown" for a value that names no kind.
   static LightweightString<wchar_t> getDisplayString(eShotOrigin origin);
};
