/*
 * Chooses the permissions authority in force, a plug-in's or one shared local manager, and gives
 * the base class's default answers. The local manager builds its user list from its current user,
 * so the two always agree.
 */
#include "outside/editing/iPermissionsManager.h"

#include "outside/plugins/FindPluginResource.h"

const LightweightString<wchar_t> iPermissionsManager::kNoOwner;

iPermissionsManager::~iPermissionsManager() = default;

iPermissionsManager* iPermissionsManager::instance()
{
   // The lookup runs on every call and comes before the local manager, so a pointer kept by a
   // caller may not be the manager a later call returns.
   if (iPermissionsManager* plugin = findPluginResource<iPermissionsManager>(1000, 0))
      return plugin;
   // Kept for the process: listeners may hold guards until exit.
   static auto* const local = new LocalPermissionsManager;
   return local;
}

iPermissionsManager::User iPermissionsManager::findUser(const LightweightString<wchar_t>& userName)
{
   for (const User& user : getUserList())
      if (user.userName_ == userName)
         return user;
   // An unlisted name keeps role_ 0, so it never passes for an administrator.
   User user;
   user.userName_ = userName;
   return user;
}

bool iPermissionsManager::isAllowed(const Cue& cue, eLogType)
{
   return !cue.hasSource();
}

uint32_t iPermissionsManager::getCaps()
{
   // With only this bit set, isEditingAllowed() is true and a test for eCapsProjectUsers fails.
   return eCapsEditing;
}

LocalPermissionsManager::LocalPermissionsManager(const LightweightString<char>& managerName) : iPermissionsManager(managerName)
{
}

iPermissionsManager::User LocalPermissionsManager::getCurrentUser()
{
   User user;
   user.role_ = 1;
   return user;
}

std::vector<iPermissionsManager::User> LocalPermissionsManager::getUserList()
{
   return {getCurrentUser()};
}

void LocalPermissionsManager::addUser(const User&)
{
}

Zb::Ptr<Zb::Guard> LocalPermissionsManager::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return notifier_.addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}
