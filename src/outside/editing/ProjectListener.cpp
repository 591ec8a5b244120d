#include "outside/editing/ProjectListener.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The listeners alive and the calls in flight, under their lock. A notification calls a
// listener without the lock (a listener may call back into the engine, or wait for a thread
// that notifies meanwhile); a listener's destruction waits for the calls into it that other
// threads are making.
struct Listeners
{
   std::mutex lock;
   std::condition_variable callEnded;
   std::vector<ProjectListener*> list;
   std::vector<std::pair<ProjectListener*, std::thread::id>> calling;
};

Listeners& listeners()
{
   static Listeners* const all = new Listeners;
   return *all;
}

// Calls every listener registered when the notification starts and still registered when its
// turn comes, on the calling thread.
template <typename Call>
void notifyAll(const Call& call)
{
   Listeners& all = listeners();
   std::vector<ProjectListener*> current;
   {
      const std::lock_guard<std::mutex> hold(all.lock);
      current = all.list;
   }
   for (ProjectListener* listener : current) {
      const std::pair<ProjectListener*, std::thread::id> entry(listener, std::this_thread::get_id());
      {
         const std::lock_guard<std::mutex> hold(all.lock);
         if (std::find(all.list.begin(), all.list.end(), listener) == all.list.end())
            continue;
         all.calling.push_back(entry);
      }
      // Ends the call's record also when the listener throws.
      struct Ended
      {
         Listeners& all;
         const std::pair<ProjectListener*, std::thread::id>& entry;
         ~Ended()
         {
            {
               const std::lock_guard<std::mutex> hold(all.lock);
               all.calling.erase(std::find(all.calling.begin(), all.calling.end(), entry));
            }
            all.callEnded.notify_all();
         }
      } ended{all, entry};
      call(*listener);
   }
}

} // namespace

ProjectListener::ProjectListener()
{
   Listeners& all = listeners();
   const std::lock_guard<std::mutex> hold(all.lock);
   all.list.push_back(this);
}

ProjectListener::~ProjectListener()
{
   Listeners& all = listeners();
   std::unique_lock<std::mutex> hold(all.lock);
   all.list.erase(std::remove(all.list.begin(), all.list.end(), this), all.list.end());
   // A call on this thread is the one destroying the listener: it cannot be waited for.
   const std::thread::id self = std::this_thread::get_id();
   all.callEnded.wait(hold, [&] {
      return std::none_of(all.calling.begin(), all.calling.end(),
                          [&](const auto& call) { return call.first == this && call.second != self; });
   });
}

void ProjectListener::notifyLogsModification(const std::vector<EditManager::Modification>& batch)
{
   notifyAll([&](ProjectListener& listener) { listener.handleLogsModification(batch); });
}

void ProjectListener::notifyLogsDeletion(const std::vector<Cookie>& logs, const LightweightString<char>& tag)
{
   notifyAll([&](ProjectListener& listener) { listener.handleLogsDeletion(logs, tag); });
}

void ProjectListener::notifyProjectEntry()
{
   notifyAll([](ProjectListener& listener) { listener.handleProjectEntry(); });
}

void ProjectListener::notifyProjectExit()
{
   notifyAll([](ProjectListener& listener) { listener.handleProjectExit(); });
}

void ProjectListener::notifyLobbyEntry()
{
   notifyAll([](ProjectListener& listener) { listener.handleLobbyEntry(); });
}
