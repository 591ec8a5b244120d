#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

// A private thread that runs queued jobs: the one way the platform's services (video toolbox
// sessions, the MIDI services) get work done off the caller's thread.
//
// Contract:
// - Every job runs on the worker's own thread, named at construction, one at a time, in the
//   order it was posted; a job's captures are destroyed before the next job starts and before
//   a waiter for it returns.
// - stop() takes no more jobs, lets the thread run those already posted (it drains, it never
//   drops), and returns once the thread has ended. Called from one of the worker's own jobs
//   (a callback that releases its owner), it returns at once and the thread finishes the
//   posted jobs and ends by itself: a job must therefore hold whatever it needs rather than
//   point into the worker's owner. Any thread may call it, any number of times.
// - Destruction stops the worker (see stop()). A worker that is never stopped nor destroyed
//   keeps its thread for the life of the process.
//
// Header-only on purpose: the static platform library (inside HostOS) and the video toolbox's
// shared library both use it. Inline functions are hidden in each shared object and the class
// keeps no static data, so each library's copy stands alone and the two cannot interfere.
class WorkerThread
{
public:
   using Job = std::function<void()>;

   // Starts the thread, named `threadName` (at most 15 characters, as Linux allows).
   explicit WorkerThread(const char* threadName) : state_(std::make_shared<State>())
   {
      thread_ = std::thread(run, state_);
      {
         std::lock_guard lock(state_->mutex);
         state_->threadId = thread_.get_id();
      }
      pthread_setname_np(thread_.native_handle(), threadName);
   }
   WorkerThread(const WorkerThread&) = delete;
   WorkerThread& operator=(const WorkerThread&) = delete;
   ~WorkerThread() { stop(); }

   // Queues a job. Returns a ticket for waitFor; 0 once the worker is stopped (the job is
   // dropped unrun).
   uint64_t post(Job job)
   {
      std::lock_guard lock(state_->mutex);
      if (state_->stopping)
         return 0;
      state_->jobs.push_back(std::move(job));
      const uint64_t ticket = ++state_->posted;
      state_->changed.notify_all();
      return ticket;
   }

   // Returns once the job of the ticket (and every one before it) has run; at once on the
   // worker's own thread, where waiting could never end.
   void waitFor(uint64_t ticket)
   {
      if (onWorkerThread())
         return;
      std::unique_lock lock(state_->mutex);
      state_->changed.wait(lock, [&] { return state_->done >= ticket; });
   }

   // Waits for every job posted so far.
   void waitForAll()
   {
      uint64_t ticket = 0;
      {
         std::lock_guard lock(state_->mutex);
         ticket = state_->posted;
      }
      waitFor(ticket);
   }

   // See the contract above.
   void stop()
   {
      {
         std::lock_guard lock(state_->mutex);
         state_->stopping = true;
         state_->changed.notify_all();
      }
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

   bool onWorkerThread() const { return std::this_thread::get_id() == state_->threadId; }

private:
   // Shared with the thread, which outlives the object when a job destroys it.
   struct State
   {
      std::mutex mutex;
      std::condition_variable changed;
      std::deque<Job> jobs;
      uint64_t posted = 0;
      uint64_t done = 0;
      bool stopping = false;
      bool finished = false;
      std::thread::id threadId;
   };

   static void run(std::shared_ptr<State> state)
   {
      std::unique_lock lock(state->mutex);
      for (;;) {
         state->changed.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
         if (state->jobs.empty()) {
            state->finished = true;
            state->changed.notify_all();
            return;
         }
         Job job = std::move(state->jobs.front());
         state->jobs.pop_front();
         lock.unlock();
         job();
         job = nullptr;
         lock.lock();
         ++state->done;
         state->changed.notify_all();
      }
   }

   std::shared_ptr<State> state_;
   std::thread thread_;
   // Set by the one stop() that joins or detaches the thread.
   std::atomic<bool> released_{false};
};
