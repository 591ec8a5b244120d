#include "outside/editing/AudioMixFiles.h"

#include "misc/PathsLite.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/ProjectPaths.h"

LightweightString<wchar_t> getAudioMixDirectory()
{
   return EditingFiles::withSeparator(Zb::PathsLite::getUserDataPath() + L"AudioMix");
}

namespace Aud::IO {

LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForShots(const Cookie& project)
{
   return getProjectDirectory(project, {}) + L"DefaultMixForShots.tmx";
}

LightweightString<wchar_t> getProjectDefaultMixConfigFilenameForEdits(const Cookie& project)
{
   return getProjectDirectory(project, {}) + L"DefaultMixForEdits.tmx";
}

} // namespace Aud::IO
