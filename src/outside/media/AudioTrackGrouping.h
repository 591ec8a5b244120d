#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/media/ShotOrigin.h"

#include <cstdint>

// Whether, and on which condition, the audio tracks of imported material are grouped, per
// kind of shot origin. Functional: kept in the editor preferences ("Audio Track Grouping :
// ..."), so the settings survive a restart.
class MEDIA_API AudioTrackGrouping
{
public:
   enum eGroupingCondition : int32_t
   {
      eStereoPairs = 1,
      eAllTracks = 2,
      eMatchingNames = 3
   };

   // Off until set.
   static bool getEnabled();
   static void setEnabled(bool enabled);

   // eStereoPairs until set; a stored value outside 1..3 reads as eStereoPairs.
   static eGroupingCondition getGroupingCondition(ShotOrigin::eShotOrigin origin);
   static void setGroupingCondition(ShotOrigin::eShotOrigin origin, eGroupingCondition condition);

   // The condition's name as the user sees it; empty for a value that names none.
   static LightweightString<wchar_t> getDisplayString(eGroupingCondition condition);
};
