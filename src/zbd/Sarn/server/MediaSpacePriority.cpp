#include "zbd/Sarn/server/MediaSpacePriority.h"

#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/TextFile.h"

#include <algorithm>

namespace ZbSarn {

LightweightString<wchar_t> MediaSpacePriority::getUsageFilename(const Cookie& project)
{
   const Cookie cookie = project.kind() == 'I' ? EditManager::getCurrentProjectID() : project;
   return getProjectDirectory(cookie, LightweightString<wchar_t>()) + L"MediaSpaceUsage.txt";
}

void MediaSpacePriority::prioritise(std::vector<MountPointInfo>& list)
{
   Cookie project = EditManager::getCurrentProjectID();
   if (project.kind() == 'I' || project.isNull() || project == Cookie(LightweightString<char>("P0001000")))
      project = EditManager::getLastUsedProject(ProjectSpacesManager::getCurrentProjectSpace());
   if (project.isNull())
      return;
   const TextFile usage(getUsageFilename(project), false);
   for (unsigned line = usage.getNumLines(); line-- > 0;) {
      const LightweightString<wchar_t>& uuid = usage.getLine(line);
      const auto found = std::find_if(list.begin(), list.end(), [&uuid](const MountPointInfo& entry) { return entry.args_.uuid_ == uuid; });
      if (found != list.end() && found != list.begin())
         std::rotate(list.begin(), found, found + 1);
   }
}

} // namespace ZbSarn
