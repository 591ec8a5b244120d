/*
 * Checks that the track grouping switch and the condition for each shot origin reach the
 * preferences store, and what the getters return for values that are absent or out of range.
 */
#include "outside/media/AudioTrackGrouping.h"

#include "outside/utility/EditorPreferences.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioTrackGrouping, SettingsAreKeptInThePreferencesFile)
{
   EXPECT_FALSE(AudioTrackGrouping::getEnabled());
   EXPECT_EQ(AudioTrackGrouping::getGroupingCondition(ShotOrigin::eTape), AudioTrackGrouping::eStereoPairs);

   AudioTrackGrouping::setEnabled(true);
   AudioTrackGrouping::setGroupingCondition(ShotOrigin::eTape, AudioTrackGrouping::eMatchingNames);
   EditorPreferences reread;
   EXPECT_TRUE(reread.getPreference("Audio Track Grouping : Enabled", false));
   // Tape is origin 2 in the key and eMatchingNames is stored as 3. The default of 0 would show a
   // missing key.
   EXPECT_EQ(reread.getPreference("Audio Track Grouping : Condition 2", 0), 3);

   prefs().setPreference("Audio Track Grouping : Condition 2", 9);
   EXPECT_EQ(AudioTrackGrouping::getGroupingCondition(ShotOrigin::eTape), AudioTrackGrouping::eStereoPairs)
      << "a stored value that is no condition";
   EXPECT_EQ(AudioTrackGrouping::getDisplayString(AudioTrackGrouping::eGroupingCondition(0)), LightweightString<wchar_t>());
}

} // namespace
