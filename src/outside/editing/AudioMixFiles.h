#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

class EditPtr;

// The folder of the audio mix templates: "AudioMix" of the user data folder.
EDITING_API LightweightString<wchar_t> getAudioMixDirectory();

namespace Aud::IO {

// A project's default mix configurations, in its folder.
EDITING_API LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForShots(const Cookie& project);
EDITING_API LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForEdits(const Cookie& project);
// Gives the edit the mix of a configuration file (recorded
// "Aud::IO::applyConfigurationInformationToEdit" with the edit's cookie and the file's name).
EDITING_API void applyConfigurationInformationToEdit(const EditPtr& edit, const LightweightString<wchar_t>& file, bool flag);

} // namespace Aud::IO
