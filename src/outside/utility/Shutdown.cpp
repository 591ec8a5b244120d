/*
 * Holds the process's shut-down callbacks in one map sorted by priority and runs them one at a
 * time. Plain functions are wrapped in a callback object, so the map stores a single kind of
 * entry. One mutex guards the map, while the exiting flag is atomic and is read without it.
 */
#include "outside/utility/Shutdown.h"

#include "OS/Ptr.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace {

// A plain function in the callback form.
class FunctionCallback : public Shutdown::iCallback
{
public:
   explicit FunctionCallback(Shutdown::Callback function) : function_(function) {}

   void execute(const Shutdown::eExitType& type) override { function_(type); }

private:
   Shutdown::Callback function_;
};

struct Registry
{
   std::mutex lock;
   // Ordered by priority; equal priorities keep the order they were added in.
   std::multimap<int, Zb::Ptr<Shutdown::iCallback>> callbacks;
   std::atomic<bool> exiting{false};
};

Registry& registry()
{
   // Never destroyed: objects torn down at exit may still register or ask isExiting.
   static auto* instance = new Registry();
   return *instance;
}

} // namespace

void Shutdown::addCallback(Callback function, int priority)
{
   if (function)
      addCallback(Zb::Ptr<iCallback>(new FunctionCallback(function)), priority);
}

void Shutdown::addCallback(const Zb::Ptr<iCallback>& callback, int priority)
{
   if (!callback)
      return;
   Registry& r = registry();
   std::lock_guard<std::mutex> hold(r.lock);
   r.callbacks.emplace(priority, callback);
}

void Shutdown::addCallback(iCallback* callback, int priority)
{
   addCallback(Zb::Ptr<iCallback>(callback), priority);
}

void Shutdown::executeCallbacks(int exitType)
{
   Registry& r = registry();
   // Set before the first callback runs, so that callbacks already see isExiting as true.
   r.exiting = true;
   for (;;) {
      // Declared outside the locked scope: the callback runs after the unlock, since one that
      // calls addCallback would otherwise block on the mutex its own thread holds.
      Zb::Ptr<iCallback> next;
      {
         std::lock_guard<std::mutex> hold(r.lock);
         if (r.callbacks.empty())
            return;
         auto first = r.callbacks.begin();
         next = std::move(first->second);
         r.callbacks.erase(first);
      }
      next->execute(static_cast<eExitType>(exitType));
   }
}

bool Shutdown::isExiting()
{
   return registry().exiting;
}
