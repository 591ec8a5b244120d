#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The folder of the audio mix templates: "AudioMix" of the user data folder.
EDITING_API LightweightString<wchar_t> getAudioMixDirectory();

namespace Aud::IO {

// A project's default mix configurations, in its folder.
EDITING_API LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForShots(const Cookie& project);
EDITING_API LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForEdits(const Cookie& project);

} // namespace Aud::IO
