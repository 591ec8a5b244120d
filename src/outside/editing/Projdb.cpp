#include "outside/editing/Projdb.h"

#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSummary.h"

#include <string>

namespace projdb {

LightweightString<char> Version::asString() const
{
   if (!valid())
      return "0";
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
