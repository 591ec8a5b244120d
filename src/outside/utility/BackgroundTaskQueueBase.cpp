/*
 * Runs tasks one at a time on a worker thread that the first accepted task starts. runFront moves
 * a task from waiting to running, and finish executes it, records it and announces its completion
 * through the manager. Tasks dropped by clear or shutdown go through finish as well, marked as
 * stopped, so their waiters and listeners hear of them. One mutex in Impl guards the lists, the
 * flags and the worker handle; it is released while tasks execute and notices go out, since both
 * may call back into the queue.
 */
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/TaskDisplayName.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/Shutdown.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// One value for each thread, null outside any RunningTask scope, so queues that run tasks side by
// side do not see each other's.
thread_local iBackgroundTask* currentTask = nullptr;

// The queue's shut-down callback; the queue disarms it when it goes first.
class ShutdownHook : public Shutdown::iCallback
{
public:
   explicit ShutdownHook(BackgroundTaskQueueBase* queue) : queue_(queue) {}

   void execute(const Shutdown::eExitType&) override
   {
      // Held for the whole shutdown, so disarm waits for a callback in progress and the destructor
      // cannot delete the queue under it.
      std::lock_guard<std::mutex> hold(lock_);
      if (queue_)
         queue_->shutdown();
   }

   void disarm()
   {
      std::lock_guard<std::mutex> hold(lock_);
      queue_ = nullptr;
   }

private:
   std::mutex lock_;
   BackgroundTaskQueueBase* queue_;
};

} // namespace

struct BackgroundTaskQueueBase::Impl
{
   Impl(const LightweightString<wchar_t>& name, int kind) : name(name), kind(kind) {}

   const LightweightString<wchar_t> name;
   const int kind;

   mutable std::mutex lock;
   std::condition_variable wake;         // the worker: a task to take, or stop
   mutable std::condition_variable idle; // waitForIdle: a task finished
   std::deque<Zb::Ptr<iBackgroundTask>> waiting;
   std::deque<CompletedTask> completed;
   // Stays set until the completion notice has gone out, so isIdle is false throughout finish.
   Zb::Ptr<iBackgroundTask> running;
   bool manual = false;
   bool shutDown = false;
   std::thread worker;
   Zb::Ptr<ShutdownHook> hook;

   bool isIdle() const { return waiting.empty() && !running; }
};

BackgroundTaskQueueBase::BackgroundTaskQueueBase(const LightweightString<wchar_t>& name, int kind)
   : impl_(new Impl(name, kind))
{
   BackgroundTaskQueueManager::instance()->addQueue(this);
}

BackgroundTaskQueueBase::~BackgroundTaskQueueBase()
{
   // Comes first so that the worker has been stopped before the manager forgets the queue and Impl
   // is deleted.
   shutdown();
   BackgroundTaskQueueManager::instance()->removeQueue(this);
   if (impl_->hook)
      impl_->hook->disarm();
   delete impl_;
}

bool BackgroundTaskQueueBase::queue(const Zb::Ptr<iBackgroundTask>& task, bool atFront)
{
   if (!task)
      return false;
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   bool refused = false;
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      refused = impl_->shutDown;
      // Registered with the first accepted task rather than in the constructor, where a derived
      // class's getShutdownPriority would not be called yet.
      if (!refused && !impl_->hook) {
         impl_->hook = Zb::Ptr<ShutdownHook>(new ShutdownHook(this));
         Shutdown::addCallback(Zb::Ptr<Shutdown::iCallback>(impl_->hook), getShutdownPriority());
      }
   }
   if (refused) {
      task->setStatus(iBackgroundTask::eStopped);
      return false;
   }

   task->setQueue(this);
   // Announced before the worker can take it, so its completion never comes first.
   manager->notify(impl_->kind, NotifyMsg("BackgroundTaskQueued", Zb::Ptr<iObject>(task)),
                   BackgroundTaskQueueManager::taskQueuedType());
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      // The lock was free while listeners ran, so a shutdown may have come in between and the flag
      // must be read again.
      refused = impl_->shutDown;
      if (!refused) {
         if (atFront)
            impl_->waiting.push_front(task);
         else
            impl_->waiting.push_back(task);
         // The new thread begins by taking the same lock, so it waits until this block ends. After
         // the first task, joinable() is true and the same worker is kept.
         if (!impl_->worker.joinable())
            impl_->worker = std::thread(&BackgroundTaskQueueBase::workerLoop, this);
         impl_->wake.notify_all();
      }
   }
   if (refused) {
      // The task has been announced as queued by now, so it needs a completion notice too.
      finish(task, true);
      return false;
   }
   return true;
}

void BackgroundTaskQueueBase::workerLoop()
{
   std::string threadName;
   for (const wchar_t c : impl_->name)
      threadName += (c > 0 && c < 128) ? char(c) : '?';
   // Linux allows 15 characters and a closing zero, and refuses longer names: "Background render"
   // is cut to "Background rend".
   pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());

   std::unique_lock<std::mutex> hold(impl_->lock);
   for (;;) {
      // In manual mode waiting tasks do not wake the worker, but a shutdown still does.
      impl_->wake.wait(hold, [this] { return impl_->shutDown || (!impl_->manual && !impl_->waiting.empty()); });
      if (impl_->shutDown)
         return;
      runFront(hold);
   }
}

void BackgroundTaskQueueBase::runFront(std::unique_lock<std::mutex>& hold)
{
   impl_->running = impl_->waiting.front();
   impl_->waiting.pop_front();
   Zb::Ptr<iBackgroundTask> task = impl_->running;
   // finish takes the lock itself and the mutex is not recursive, so it must be free here. Other
   // threads can queue, list or clear tasks meanwhile.
   hold.unlock();
   finish(task, false);
   task = nullptr;
   hold.lock();
   impl_->running = nullptr;
   impl_->idle.notify_all();
}

void BackgroundTaskQueueBase::finish(const Zb::Ptr<iBackgroundTask>& task, bool dropped)
{
   if (dropped)
      task->setStatus(iBackgroundTask::eStopped);
   {
      // A dropped task is executed stopped, so it returns at once and its waiters wake.
      RunningTask scope(task.get());
      task->execute();
   }
   {
      // Built after execute, so it holds the final status, and before the lock is taken, so the
      // calls to the task and the file manager run without it.
      CompletedTask record{task->getLog(), taskDisplayName(task->getDescription(), task->getID()), OS()->fileMgr()->timeNow(),
                           task->getStatus()};
      std::lock_guard<std::mutex> hold(impl_->lock);
      impl_->completed.push_back(std::move(record));
      // Adding record 101 drops the oldest and leaves 100.
      if (impl_->completed.size() > kMaxCompleted)
         impl_->completed.pop_front();
   }
   BackgroundTaskQueueManager::instance()->notify(impl_->kind,
                                                  NotifyMsg("BackgroundTaskCompleted", Zb::Ptr<iObject>(task)),
                                                  BackgroundTaskQueueManager::taskCompletedType());
}

std::vector<Zb::Ptr<iBackgroundTask>> BackgroundTaskQueueBase::getQueuedTasks() const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   std::vector<Zb::Ptr<iBackgroundTask>> tasks;
   // The running task, if there is one, comes first, so the list is in order of execution.
   if (impl_->running)
      tasks.push_back(impl_->running);
   tasks.insert(tasks.end(), impl_->waiting.begin(), impl_->waiting.end());
   return tasks;
}

std::vector<BackgroundTaskQueueBase::CompletedTask> BackgroundTaskQueueBase::getCompletedTasks() const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return std::vector<CompletedTask>(impl_->completed.begin(), impl_->completed.end());
}

void BackgroundTaskQueueBase::clearCompletedTasks()
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->completed.clear();
}

void BackgroundTaskQueueBase::clear()
{
   std::deque<Zb::Ptr<iBackgroundTask>> dropped;
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      // Takes the waiting tasks only; a running one carries on. From here empty() can be true
      // although the dropped tasks are still being finished below.
      dropped.swap(impl_->waiting);
   }
   for (const Zb::Ptr<iBackgroundTask>& task : dropped)
      finish(task, true);
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->idle.notify_all();
}

bool BackgroundTaskQueueBase::empty() const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return impl_->isIdle();
}

LightweightString<wchar_t> BackgroundTaskQueueBase::getName() const
{
   return impl_->name;
}

int BackgroundTaskQueueBase::getKind() const
{
   return impl_->kind;
}

int BackgroundTaskQueueBase::getThreadPriority() const
{
   return 2; // iThread::ePriorityNormal
}

int BackgroundTaskQueueBase::getShutdownPriority() const
{
   return 201;
}

void BackgroundTaskQueueBase::shutdown()
{
   std::deque<Zb::Ptr<iBackgroundTask>> dropped;
   std::thread worker;
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      if (impl_->shutDown)
         return;
      impl_->shutDown = true;
      dropped.swap(impl_->waiting);
      // A BackgroundTaskBase keeps this status: when run returns, execute replaces eRunning only,
      // so eStopped stays whatever the result.
      if (impl_->running)
         impl_->running->setStatus(iBackgroundTask::eStopped);
      // Moved out so that the join happens without the lock, which the worker needs in order to
      // leave runFront. No second worker can start, since queue refuses tasks once shutDown is
      // set.
      worker.swap(impl_->worker);
      impl_->wake.notify_all();
   }
   for (const Zb::Ptr<iBackgroundTask>& task : dropped)
      finish(task, true);
   if (worker.joinable()) {
      // A task that shuts its own queue down cannot wait for itself.
      if (worker.get_id() == std::this_thread::get_id())
         worker.detach();
      else
         worker.join();
   }
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->idle.notify_all();
}

void BackgroundTaskQueueBase::setManualRun(bool manual)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->manual = manual;
   // Leaving manual mode lets the worker take whatever has gathered meanwhile. Entering it does
   // not interrupt a running task.
   impl_->wake.notify_all();
}

unsigned BackgroundTaskQueueBase::runQueuedTasks()
{
   unsigned ran = 0;
   std::unique_lock<std::mutex> hold(impl_->lock);
   // Also stops when another thread is running a task, which keeps tasks one at a time; the count
   // covers just those run by this call.
   while (!impl_->waiting.empty() && !impl_->running) {
      runFront(hold);
      ++ran;
   }
   return ran;
}

bool BackgroundTaskQueueBase::waitForIdle(unsigned timeoutMs) const
{
   std::unique_lock<std::mutex> hold(impl_->lock);
   // The condition is tested before waiting and again at the timeout, so a timeout of 0 simply
   // reports whether the queue is idle now.
   return impl_->idle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return impl_->isIdle(); });
}

int BackgroundTaskQueueBase::getCurrentTaskStatus()
{
   return currentTask ? currentTask->getStatus() : iBackgroundTask::eNoOutcome;
}

BackgroundTaskQueueBase::RunningTask::RunningTask(iBackgroundTask* task)
   : previous_(currentTask)
{
   currentTask = task;
}

BackgroundTaskQueueBase::RunningTask::~RunningTask()
{
   // Restores the outer task, so one task executed inside another leaves the outer one current
   // again.
   currentTask = previous_;
}
