/*
 * Runs posted jobs on one thread and lets others wait for them through counters. post numbers the
 * jobs from 1, run counts the finished ones, and since jobs run in posting order, done reaching a
 * ticket means that job and those before it have run. One mutex and one condition variable serve
 * all the waits, which is why each change notifies every waiter.
 */
#include "platform/VideoToolbox/SessionWorker.h"

#include <pthread.h>

SessionWorker::SessionWorker(const char* threadName) : state_(std::make_shared<State>())
{
   // The thread holds its own reference to the state, so the state outlives this object when stop
   // detaches the thread.
   thread_ = std::thread(run, state_);
   {
      std::lock_guard lock(state_->mutex);
      state_->threadId = thread_.get_id();
   }
   pthread_setname_np(thread_.native_handle(), threadName);
}

SessionWorker::~SessionWorker()
{
   stop();
}

void SessionWorker::run(std::shared_ptr<State> state)
{
   std::unique_lock lock(state->mutex);
   for (;;) {
      state->changed.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
      // Empty here implies stopping, so jobs posted before the stop still run.
      if (state->jobs.empty()) {
         state->finished = true;
         state->changed.notify_all();
         return;
      }
      Job job = std::move(state->jobs.front());
      state->jobs.pop_front();
      // Unlocked so that the job itself can call post.
      lock.unlock();
      job();
      // The job's captures go before the job counts as done, so a waiter sees them released.
      job = nullptr;
      lock.lock();
      ++state->done;
      state->changed.notify_all();
   }
}

uint64_t SessionWorker::post(Job job)
{
   std::lock_guard lock(state_->mutex);
   if (state_->stopping)
      return 0;
   state_->jobs.push_back(std::move(job));
   const uint64_t ticket = ++state_->posted;
   state_->changed.notify_all();
   return ticket;
}

void SessionWorker::waitFor(uint64_t ticket)
{
   if (onWorkerThread())
      return;
   std::unique_lock lock(state_->mutex);
   state_->changed.wait(lock, [&] { return state_->done >= ticket; });
}

void SessionWorker::waitForAll()
{
   uint64_t ticket = 0;
   {
      std::lock_guard lock(state_->mutex);
      ticket = state_->posted;
   }
   waitFor(ticket);
}

void SessionWorker::stop()
{
   {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
      state_->changed.notify_all();
   }
   // Exactly one caller may join or detach the thread; the exchange picks it.
   if (!released_.exchange(true)) {
      if (onWorkerThread())
         thread_.detach();
      else
         thread_.join();
      return;
   }
   // Another caller releases the thread; wait for it to end all the same.
   if (onWorkerThread())
      return;
   std::unique_lock lock(state_->mutex);
   state_->changed.wait(lock, [&] { return state_->finished; });
}

bool SessionWorker::onWorkerThread() const
{
   return std::this_thread::get_id() == state_->threadId;
}
