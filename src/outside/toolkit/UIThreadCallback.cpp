#include "outside/toolkit/UIThreadCallback.h"

#include "outside/toolkit/GlibState.h"

#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::mutex& existenceLock()
{
   static auto* lock = new std::mutex;
   return *lock;
}

std::set<IdStamp>& living()
{
   static auto* stamps = new std::set<IdStamp>;
   return *stamps;
}

std::mutex& callLock()
{
   static auto* lock = new std::mutex;
   return *lock;
}

std::deque<Zb::Ptr<iExecutableAction>>& calls()
{
   static auto* queue = new std::deque<Zb::Ptr<iExecutableAction>>;
   return *queue;
}

// The library is loaded on the process's main thread, which is the user-interface thread
// until glib_init says otherwise.
std::thread::id& uiThread()
{
   static std::thread::id id = std::this_thread::get_id();
   return id;
}

const bool uiThreadKnown = (uiThread(), true);

} // namespace

namespace GlibState {

void setUIThreadToCaller()
{
   uiThread() = std::this_thread::get_id();
}

unsigned runPendingCalls()
{
   // Only the calls queued before the run starts: a call that queues another leaves it for
   // the next turn, so a self-renewing call cannot hold the loop.
   std::deque<Zb::Ptr<iExecutableAction>> batch;
   {
      std::lock_guard<std::mutex> hold(callLock());
      batch.swap(calls());
   }
   for (const Zb::Ptr<iExecutableAction>& action : batch)
      action->execute();
   return unsigned(batch.size());
}

unsigned pendingCallCount()
{
   std::lock_guard<std::mutex> hold(callLock());
   return unsigned(calls().size());
}

void clearPendingCalls()
{
   std::deque<Zb::Ptr<iExecutableAction>> dropped;
   std::lock_guard<std::mutex> hold(callLock());
   dropped.swap(calls());
}

} // namespace GlibState

void executeInMainThread(const Zb::Ptr<iExecutableAction>& action)
{
   if (!action)
      return;
   {
      std::lock_guard<std::mutex> hold(callLock());
      calls().push_back(action);
   }
   GlibState::wakeLoop();
}

bool isUIThread()
{
   (void)uiThreadKnown;
   return std::this_thread::get_id() == uiThread();
}

bool EventHandlerExistenceCheck::exists() const
{
   if (stamp_.isNull())
      return true;
   std::lock_guard<std::mutex> hold(existenceLock());
   return living().count(stamp_) != 0;
}

void EventHandlerExistenceCheck::noteAlive(const IdStamp& stamp)
{
   if (stamp.isNull())
      return;
   std::lock_guard<std::mutex> hold(existenceLock());
   living().insert(stamp);
}

void EventHandlerExistenceCheck::noteGone(const IdStamp& stamp)
{
   std::lock_guard<std::mutex> hold(existenceLock());
   living().erase(stamp);
}
