/*
 * Reads and writes the audio normalisation settings straight through the editor preferences,
 * keeping no copy here. The method is stored as an integer, while the uniform level and the levels
 * per shot origin share one pair of helpers that store them as text. A missing level falls back to
 * the default its getter passes in.
 */
#include "outside/media/AudioNormalisation.h"

#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace {

const char kMethodPref[] = "Audio Normalisation : Method";
const char kUniformPref[] = "Audio Normalisation : Uniform Level";
const float kDefaultUniformLevel = -20.0f;

LightweightString<char> levelKey(ShotOrigin::eShotOrigin origin)
{
   // The enum's number is part of the key: an origin of value 2 is stored under "Audio
   // Normalisation : Level 2". Renumbering the origins would attach saved levels to other kinds.
   return LightweightString<char>(("Audio Normalisation : Level " + std::to_string(int(origin))).c_str());
}

// Levels are kept as decimal text, so the stored file reads the same in any locale.
float readLevel(const LightweightString<char>& key, float defaultValue)
{
   const LightweightString<wchar_t> text = prefs().getPreference(key, LightweightString<wchar_t>());
   // The default serves twice, for a preference that was never set and as the fallback handed to
   // the text conversion.
   return text.empty() ? defaultValue : float(Zb::FloatFromWString(text, defaultValue));
}

void writeLevel(const LightweightString<char>& key, float level)
{
   prefs().setPreference(key, Zb::WStringFromFloat(level, 6, true));
}

} // namespace

AudioNormalisation::Application AudioNormalisation::getApplicationMethod()
{
   const int method = prefs().getPreference(kMethodPref, int(eUniformLevel));
   // The stored integer is checked before the cast, so a value such as 7 never leaves as an
   // Application.
   return method == eUniformLevel || method == ePerShotOrigin ? Application(method) : eNotApplied;
}

void AudioNormalisation::setApplicationMethod(Application method)
{
   prefs().setPreference(kMethodPref, int(method));
}

float AudioNormalisation::getUniformLevel()
{
   return readLevel(kUniformPref, kDefaultUniformLevel);
}

void AudioNormalisation::setUniformLevel(float level)
{
   writeLevel(kUniformPref, level);
}

float AudioNormalisation::getLevelFor(ShotOrigin::eShotOrigin origin)
{
   return readLevel(levelKey(origin), invalidAudioNormalLevel());
}

void AudioNormalisation::setLevelFor(float level, ShotOrigin::eShotOrigin origin)
{
   writeLevel(levelKey(origin), level);
}
