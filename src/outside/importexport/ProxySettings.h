#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// The kind of proxy media the editor makes for a project's clips, by default.
class IMPORTEXPORT_API ProxySettings
{
public:
   // Codecs of proxy files.
   enum eType
   {
      eTypeNone = 0,
      eTypeLowRes = 1,
      eTypeHighRes = 2,
      eTypeWavelet = 3,
      eTypeIntra = 4
   };
   // Picture heights of proxy files; eHeightSource keeps the source's height.
   enum eHeight
   {
      eHeightSource = 0,
      eHeightUnset = 1,
      eHeight240 = 2,
      eHeight360 = 3,
      eHeight480 = 4,
      eHeight720 = 5,
      eHeight1080 = 6
   };
   // Compression levels, lowest quality first.
   enum eLevel
   {
      eLevelLow = 0,
      eLevelMedium = 1,
      eLevelHigh = 2,
      eLevelBest = 3
   };

   eType type_ = eTypeIntra;
   eHeight height_ = eHeight480;
   eLevel level_ = eLevelMedium;

   // Whether a type can be made here: the wavelet codec has no encoder on this platform.
   static bool isAllowed(eType type);
   // Whether a type is made at a height: no type takes the unset height; "none" takes only
   // the source height.
   static bool isAllowed(eType type, eHeight height);

   // The defaults of the open project (safe from any thread). Each setter records
   // "ProxySettings::setProjectDefault" with the field and value; a type change that the
   // kept height does not suit moves the height to the type's first allowed height.
   static ProxySettings getProjectDefaults();
   static void setProjectDefault(eType type);
   static void setProjectDefault(eHeight height);
   static void setProjectDefault(eLevel level);
   // Back to the editor's defaults (intra, 480, medium); not recorded.
   static void resetProjectDefaults();
   // Takes the server's proxy configuration (JSON text, passed through unchanged; recorded
   // "ProxySettings::setJSON" with its text). getJSON gives the last text taken.
   static void setJSON(const LightweightString<char>& json);
   static LightweightString<char> getJSON();
};
