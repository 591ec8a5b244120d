#pragma once

#include "OS/ZbExport.h"
#include "outside/media/ShotOrigin.h"

#include <cstdint>

// How the audio of imported material is normalised. Functional: the settings are editor
// preferences ("Audio Normalisation : ..."), so they survive a restart. Levels are in dB.
class MEDIA_API AudioNormalisation
{
public:
   enum Application : int32_t
   {
      eUniformLevel = 1,  // one level for all material
      ePerShotOrigin = 2, // a level per kind of shot origin
      eNotApplied = 3     // no levels
   };

   // eUniformLevel until set; a stored value outside 1..3 reads as eNotApplied.
   static Application getApplicationMethod();
   static void setApplicationMethod(Application method);

   // -20 dB until set.
   static float getUniformLevel();
   static void setUniformLevel(float level);

   // The invalid level until set: no level for that kind.
   static float getLevelFor(ShotOrigin::eShotOrigin origin);
   static void setLevelFor(float level, ShotOrigin::eShotOrigin origin);

   // The level that means "no level set". Levels are at most 0 dB, so a positive value can
   // never be a real one; it is exact in a float and in its stored text.
   static float invalidAudioNormalLevel() { return 999.0f; }
};
