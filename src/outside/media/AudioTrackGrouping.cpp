/*
 * Stores the grouping switch and one grouping condition per shot origin in the editor preferences,
 * and names the conditions for display. Nothing is cached, so each getter reads the preference as
 * it stands.
 */
#include "outside/media/AudioTrackGrouping.h"

#include "outside/utility/EditorPreferences.h"

#include <string>

namespace {

const char kEnabledPref[] = "Audio Track Grouping : Enabled";

LightweightString<char> conditionKey(ShotOrigin::eShotOrigin origin)
{
   // The origin's number ends the key, so origin 3 uses "Audio Track Grouping : Condition 3" and
   // saved settings depend on that numbering.
   return LightweightString<char>(("Audio Track Grouping : Condition " + std::to_string(int(origin))).c_str());
}

} // namespace

bool AudioTrackGrouping::getEnabled()
{
   return prefs().getPreference(kEnabledPref, false);
}

void AudioTrackGrouping::setEnabled(bool enabled)
{
   prefs().setPreference(kEnabledPref, enabled);
}

AudioTrackGrouping::eGroupingCondition AudioTrackGrouping::getGroupingCondition(ShotOrigin::eShotOrigin origin)
{
   const int condition = prefs().getPreference(conditionKey(origin), int(eStereoPairs));
   // The range test relies on the conditions being numbered without gaps from eStereoPairs to
   // eMatchingNames; a condition added after the last one needs the upper bound moved.
   return condition >= eStereoPairs && condition <= eMatchingNames ? eGroupingCondition(condition) : eStereoPairs;
}

void AudioTrackGrouping::setGroupingCondition(ShotOrigin::eShotOrigin origin, eGroupingCondition condition)
{
   prefs().setPreference(conditionKey(origin), int(condition));
}

LightweightString<wchar_t> AudioTrackGrouping::getDisplayString(eGroupingCondition condition)
{
   switch (condition) {
   case eStereoPairs:
      return L"Stereo pairs";
   case eAllTracks:
      return L"All tracks";
   case eMatchingNames:
      return L"Matching track names";
   }
   return LightweightString<wchar_t>();
}
