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
#include <string>

namespace {

struct SharedUse
{
   std::mutex lock;
   std::map<Cookie, LightweightString<wchar_t>> users;
   // Room path to its occupant.
   std::map<std::wstring, LightweightString<wchar_t>> rooms;
};

std::wstring roomKey(const LightweightString<wchar_t>& path)
{
   return std::wstring(path.c_str(), path.size());
}

SharedUse& sharedUse()
{
   static auto* use = new SharedUse;
   return *use;
}

} // namespace

bool iProjectShare::claimRoom(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t> me = getCurrentUserName();
   Journal::record("iProjectShare::claimRoom", {toUTF8(path).c_str()});
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   auto& rooms = sharedUse().rooms;
   if (!path.empty()) {
      auto held = rooms.find(roomKey(path));
      if (held != rooms.end() && held->second != me)
         return false;
   }
   std::erase_if(rooms, [&me](const auto& claim) { return claim.second == me; });
   if (!path.empty())
      rooms[roomKey(path)] = me;
   return true;
}

bool iProjectShare::isRoomOccupied(const LightweightString<wchar_t>& path)
{
   return !getRoomOccupant(path).empty();
}

LightweightString<wchar_t> iProjectShare::getRoomOccupant(const LightweightString<wchar_t>& path)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   auto held = sharedUse().rooms.find(roomKey(path));
   return held == sharedUse().rooms.end() ? LightweightString<wchar_t>() : held->second;
}

iProjectShare* iProjectShare::instance()
{
   if (iProjectShare* plugin = findPluginResource<iProjectShare>(1000, 0))
      return plugin;
   static auto* const local = new LocalProjectShare;
   return local;
}

LightweightString<wchar_t> LocalProjectShare::getUserOfProject(const Cookie& project)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   auto found = sharedUse().users.find(project);
   return found == sharedUse().users.end() ? LightweightString<wchar_t>() : found->second;
}

void LocalProjectShare::leaveProject(const Cookie& project)
{
   Journal::record("iProjectShare::leaveProject", {project.asString().c_str()});
}

void LocalProjectShare::setProjectUser(const Cookie& project, const LightweightString<wchar_t>& user)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   if (user.empty())
      sharedUse().users.erase(project);
   else
      sharedUse().users[project] = user;
}

void LocalProjectShare::enterProject(const Cookie& project)
{
   Journal::record("iProjectShare::enterProject", {project.asString().c_str()});
}

void LocalProjectShare::setRoomUser(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& user)
{
   std::lock_guard<std::mutex> hold(sharedUse().lock);
   if (user.empty())
      sharedUse().rooms.erase(roomKey(path));
   else
      sharedUse().rooms[roomKey(path)] = user;
}
