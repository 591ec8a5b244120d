/*
 * Maps an origin to fixed English text.
 */
#include "outside/media/ShotOrigin.h"

#include "OS/LightweightString.h"

LightweightString<wchar_t> ShotOrigin::getDisplayString(eShotOrigin origin)
{
   switch (origin) {
   case eCamera:
      return L"Camera";
   case eTape:
      return L"Tape";
   case eFileImport:
      return L"Imported file";
   case eAudioRecorder:
      return L"Audio recorder";
   case eStockLibrary:
      return L"Stock library";
   case eRendered:
      return L"Rendered";
   case eScreenCapture:
      return L"Screen capture";
   case eArchive:
      return L"Archive";
   // With no default case, eUnknown and numbers outside the enumeration, such as 42 from a stored
   // setting, all end at the last return.
   case eUnknown:
      break;
   }
   return L"Unknown";
}
