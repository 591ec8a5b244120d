/*
 * Stores audio normalisation settings through the static setters and checks them twice, through
 * the matching getters and through a second preferences store that reads the raw keys. The opening
 * check on the archive origin needs a store where no level has been set for it.
 */
#include "outside/media/AudioNormalisation.h"

#include "outside/utility/EditorPreferences.h"

#include <gtest/gtest.h>

namespace {

// The settings are preferences: a store that reads the file afresh, as the next run of the
// editor does, finds them.
TEST(AudioNormalisation, SettingsAreKeptInThePreferencesFile)
{
   const float invalid = AudioNormalisation::invalidAudioNormalLevel();
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eArchive), invalid) << "no level until one is set";

   AudioNormalisation::setApplicationMethod(AudioNormalisation::ePerShotOrigin);
   AudioNormalisation::setUniformLevel(-12.5f);
   AudioNormalisation::setLevelFor(-18, ShotOrigin::eCamera);
   AudioNormalisation::setLevelFor(invalid, ShotOrigin::eTape);
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eTape), invalid) << "the invalid level reads back exactly";
   EXPECT_EQ(AudioNormalisation::getLevelFor(ShotOrigin::eCamera), -18.0f);

   EditorPreferences reread;
   EXPECT_EQ(reread.getPreference("Audio Normalisation : Method", 0), 2);
   EXPECT_EQ(reread.getPreference("Audio Normalisation : Uniform Level", ""), LightweightString<char>("-12.5"));
   // The key ends in the origin's number, 1 for the camera and 2 for tape. The invalid level is
   // stored like any other, as the text 999.
   EXPECT_EQ(reread.getPreference("Audio Normalisation : Level 1", ""), LightweightString<char>("-18"));
   EXPECT_EQ(reread.getPreference("Audio Normalisation : Level 2", ""), LightweightString<char>("999"));

   // Writes past the setter, so the getter meets a number that it has to turn into eNotApplied.
   prefs().setPreference("Audio Normalisation : Method", 7);
   EXPECT_EQ(AudioNormalisation::getApplicationMethod(), AudioNormalisation::eNotApplied) << "no method stored reads as none";
}

} // namespace
