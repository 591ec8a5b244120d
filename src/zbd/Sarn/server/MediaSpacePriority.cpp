/*
 * Remembers which media spaces a project uses most and moves those to the front of a list of
 * spaces. saveProjectUsage counts the current project's media files by space and writes the uuids
 * in that order; prioritise later reads them back and reorders the caller's list. The two share
 * nothing but the file that getUsageFilename names.
 */
#include "zbd/Sarn/server/MediaSpacePriority.h"

#include "outside/editing/ConvertCookie.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/media/Render.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <algorithm>
#include <map>
#include <set>

namespace ZbSarn {

LightweightString<wchar_t> MediaSpacePriority::getUsageFilename(const Cookie& project)
{
   const Cookie cookie = project.kind() == Cookie::eInvalid ? EditManager::getCurrentProjectID() : project;
   return getProjectDirectory(cookie, LightweightString<wchar_t>()) + L"MediaSpaceUsage.txt";
}

void MediaSpacePriority::saveProjectUsage()
{
   std::set<Cookie> shots;
   // Only shots that have an item in the stills cache are counted. The set keeps a shot with
   // several cached items from counting more than once.
   for (const Cookie& item : Render::StillsCache::instance()->getCachedItems()) {
      EditPtr edit;
      edit.i_open(item, eOpenNormal);
      if (edit && edit->isShot())
         shots.insert(item);
      edit.i_close();
   }
   if (shots.empty())
      return;
   const std::vector<MountPointInfo> spaces = Connection::instance()->getMediaSpaces(false, LoggerHandle());
   if (spaces.empty())
      return;
   std::map<LightweightString<wchar_t>, unsigned> counts;
   for (const Cookie& shot : shots) {
      const Zb::Ptr<FsysDirectoryEntry> entry =
         SystemCache::instance()->findEntryForCookie(convertCookie(shot, Cookie::eVideoMedia, 255));
      if (!entry || !entry->isLinked())
         continue;
      const LightweightString<wchar_t> file = entry->getPhysicalFilename(false);
      // A file belongs to the space whose uuid occurs in its physical path, and to one space at
      // most. An empty uuid would be found in any path, so it is passed over.
      for (const MountPointInfo& space : spaces)
         if (!space.args_.uuid_.empty() && file.find(space.args_.uuid_.c_str()) >= 0) {
            ++counts[space.args_.uuid_];
            break;
         }
   }
   if (counts.empty())
      return;
   // Most used first; the map's order (ascending uuid) settles equal counts.
   std::vector<std::pair<LightweightString<wchar_t>, unsigned>> order(counts.begin(), counts.end());
   std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
   TextFile usage(getUsageFilename(Cookie(Cookie::eInvalid, 0)), true);
   for (const auto& each : order)
      usage.appendLine(each.first);
   usage.save(LightweightString<wchar_t>(), 1);
}

void MediaSpacePriority::prioritise(std::vector<MountPointInfo>& list)
{
   Cookie project = EditManager::getCurrentProjectID();
   if (project.kind() == Cookie::eInvalid || project.isNull() || project == Cookie(LightweightString<char>("P0001000")))
      project = EditManager::getLastUsedProject(ProjectSpacesManager::getCurrentProjectSpace());
   if (project.isNull())
      return;
   const TextFile usage(getUsageFilename(project), false);
   // Read from the last line to the first, since each hit goes to the very front and the last one
   // moved wins. With a file of A, B and a list of C, B, A, the list becomes B, C, A and then A,
   // B, C. Uuids no longer in the list are ignored.
   for (unsigned line = usage.getNumLines(); line-- > 0;) {
      const LightweightString<wchar_t>& uuid = usage.getLine(line);
      const auto found =
         std::find_if(list.begin(), list.end(), [&uuid](const MountPointInfo& entry) { return entry.args_.uuid_ == uuid; });
      if (found != list.end() && found != list.begin())
         std::rotate(list.begin(), found, found + 1);
   }
}

} // namespace ZbSarn
