/*
 * Builds the paths of the audio mix files and records requests to apply one to an edit. The user's
 * templates lie under the user data folder, a project's two defaults in the project's own
 * directory.
 */
#include "outside/editing/AudioMixFiles.h"

#include "misc/PathsLite.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "outside/editing/ProjectPaths.h"

LightweightString<wchar_t> getAudioMixDirectory()
{
   return EditingFiles::withSeparator(Zb::PathsLite::getUserDataPath() + L"AudioMix");
}

namespace Aud::IO {

LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForShots(const Cookie& project)
{
   // The name is appended as it is, so the directory text must already end in a separator.
   return getProjectDirectory(project, {}) + L"DefaultMixForShots.tmx";
}

LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForEdits(const Cookie& project)
{
   return getProjectDirectory(project, {}) + L"DefaultMixForEdits.tmx";
}

void applyConfigurationInformationToEdit(const EditPtr& edit, const LightweightString<wchar_t>& file, bool)
{
   // A null edit is recorded as "none".
   Journal::record("Aud::IO::applyConfigurationInformationToEdit",
                   {edit ? edit->getCookie().asString().c_str() : "none", toUTF8(file).c_str()});
}

} // namespace Aud::IO
