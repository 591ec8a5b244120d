/*
 * Turns stereo targets and modes into a prefix plus the enum's number, so renumbering changes what
 * saved texts mean.
 */
#include "outside/editing/StereoModes.h"

#include <string>

LightweightString<char> getPersistableString(eStereoOutputTargets::eStereoOutputTarget target)
{
   return ("StereoTarget" + std::to_string(int(target))).c_str();
}

LightweightString<char> getPersistableString(eStereoModes::eStereoMode mode)
{
   return ("StereoMode" + std::to_string(int(mode))).c_str();
}

eStereoModes::eStereoMode getStereoModeFromPersistableString(const LightweightString<char>& text)
{
   // Compares with each mode's own text, so "StereoMode" without a number matches none and gives
   // eNoMode.
   for (int mode = eStereoModes::eFirstMode; mode <= eStereoModes::eLastMode; ++mode)
      if (text == getPersistableString(eStereoModes::eStereoMode(mode)))
         return eStereoModes::eStereoMode(mode);
   return eStereoModes::eNoMode;
}
