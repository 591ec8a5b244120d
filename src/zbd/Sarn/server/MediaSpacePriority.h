#pragma once

#include "OS/LightweightStringFwd.h"
#include "edit/MountPointInfo.h"
#include "outside/utility/Cookie.h"

#include <vector>

namespace ZbSarn {

// The order in which media spaces are mounted: those a project uses most come first. The
// record is "MediaSpaceUsage.txt" in the project's folder, one media-space uuid a line, most
// used first. No state of its own.
class MediaSpacePriority
{
public:
   // The usage file of project; a cookie of kind 'I' stands for the current project.
   static LightweightString<wchar_t> getUsageFilename(const Cookie& project);
   // Writes the current project's usage file from the media of its shots; a project whose
   // shots have no media in a media space keeps its former file.
   static void saveProjectUsage();
   // Moves the media spaces recorded for the current project (in the lobby: the last project
   // used) to the front, in the file's order; the others keep their order.
   static void prioritise(std::vector<MountPointInfo>& list);
};

} // namespace ZbSarn
