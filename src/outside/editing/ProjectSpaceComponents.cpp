// The component interfaces' type information lives here, in one library, so that casting a
// plug-in's component to them works in every module.
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

iProjectShare::~iProjectShare() = default;

LightweightString<wchar_t> iProjectShare::getCurrentUserName()
{
   return OS()->shell()->getUserName();
}
iRemoteProjectSpace::~iRemoteProjectSpace() = default;
iSoftwareUpdateChecker::~iSoftwareUpdateChecker() = default;
iSoftwareUpdateChecker::UpdateDetails::~UpdateDetails() = default;

#include "outside/plugins/FindPluginResource.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <map>
#include <mutex>

namespace {

// Which user has which project, for this process only. Every access to users holds lock, and a
// project missing from the map has no user.
struct SharedUse
{
   std::mutex lock;
   std::map<Cookie, LightweightString<wchar_t>> users;
};

SharedUse& sharedUse()
{
   // Never deleted, so code that runs at exit can still use the map and its lock.
   static auto* use = new SharedUse;
   return *use;
}

} // namespace

iProjectShare* iProjectShare::instance()
{
   // The plug-in is looked for at each call, so the local object answers only while none is found.
   if (iProjectShare* plugin = findPluginResource<iProjectShare>(1000, 0))
      return plugin;
   static auto* const local = new LocalProjectShare;
   return local;
}

LightweightString<wchar_t> LocalProjectShare::getUserOfProject(const Cookie& project)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   auto found = sharedUse().users.find(project);
   // Empty text means that nobody has the project.
   return found == sharedUse().users.end() ? LightweightString<wchar_t>() : found->second;
}

void LocalProjectShare::enterProject(const Cookie& project)
{
   // Leaves the users map alone; only setProjectUser changes it.
   Journal::record("iProjectShare::enterProject", {project.asString().c_str()});
}

bool LocalProjectShare::claimRoom(const LightweightString<wchar_t>& path)
{
   // Grants every claim and keeps no record of it beyond the journal, so two claims of one path
   // both succeed.
   Journal::record("iProjectShare::claimRoom", {toUTF8(path).c_str()});
   return true;
}

void LocalProjectShare::leaveProject(const Cookie& project)
{
   Journal::record("iProjectShare::leaveProject", {project.asString().c_str()});
}

void LocalProjectShare::setProjectUser(const Cookie& project, const LightweightString<wchar_t>& user)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   // An empty user removes the entry instead of storing empty text, so the map holds only projects
   // that have a user.
   if (user.empty())
      sharedUse().users.erase(project);
   else
      sharedUse().users[project] = user;
}
