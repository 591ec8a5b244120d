#include "outside/editing/ProjectListener.h"

#include <algorithm>
#include <mutex>

namespace {

// The listeners alive, under their lock. A notification calls them with the lock held, so a
// listener cannot be destroyed while it is being called.
struct Listeners
{
   std::recursive_mutex lock;
   std::vector<ProjectListener*> list;
};

Listeners& listeners()
{
   static Listeners* const all = new Listeners;
   return *all;
}

} // namespace

ProjectListener::ProjectListener()
{
   Listeners& all = listeners();
   const std::lock_guard<std::recursive_mutex> hold(all.lock);
   all.list.push_back(this);
}

ProjectListener::~ProjectListener()
{
   Listeners& all = listeners();
   const std::lock_guard<std::recursive_mutex> hold(all.lock);
   all.list.erase(std::remove(all.list.begin(), all.list.end(), this), all.list.end());
}

void ProjectListener::notifyLogsModification(const std::vector<EditManager::Modification>& batch)
{
   Listeners& all = listeners();
   const std::lock_guard<std::recursive_mutex> hold(all.lock);
   for (ProjectListener* listener : std::vector<ProjectListener*>(all.list))
      listener->handleLogsModification(batch);
}

void ProjectListener::notifyLogsDeletion(const std::vector<Cookie>& logs, const LightweightString<char>& tag)
{
   Listeners& all = listeners();
   const std::lock_guard<std::recursive_mutex> hold(all.lock);
   for (ProjectListener* listener : std::vector<ProjectListener*>(all.list))
      listener->handleLogsDeletion(logs, tag);
}
