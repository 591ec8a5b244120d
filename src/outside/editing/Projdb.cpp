/*
 * Gives project database versions and lists the current project's edits. The listing reads no
 * database: it scans the project folder for edit files and turns each file name into a cookie.
 */
#include "outside/editing/Projdb.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include "outside/editing/ProjectSummary.h"

#include <string>

namespace projdb {

LightweightString<char> Version::asString() const
{
   if (!valid())
      return "0";
   // Version(7, 3) is stored as 3 << 16 | 7, which is 196615, and prints as "7.3".
   return LightweightString<char>((std::to_string(format()) + "." + std::to_string(revision())).c_str());
}

Version getCurrentVersion()
{
   return Version(7, 3);
}

Version getVersion(const Cookie& project)
{
   return Version(EditManager::getProjectDatabaseVersion(project));
}

} // namespace projdb

std::vector<Cookie> projdb::search(int, int)
{
   std::vector<Cookie> found;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(Zb::CurrentProject::getFolder() + L"*" + getEditFilenameExt(false), items, true,
                                        false);
   for (const iFileManager::DirectoryItem& item : items) {
      const std::string name = toUTF8(item.name).c_str();
      // Cuts at the last dot to drop the extension; names that give a null cookie are left out.
      const Cookie cookie(LightweightString<char>(name.substr(0, name.rfind('.')).c_str()));
      if (!cookie.isNull())
         found.push_back(cookie);
   }
   // Sorted here so that the result does not depend on the order of the directory listing.
   std::sort(found.begin(), found.end());
   return found;
}
