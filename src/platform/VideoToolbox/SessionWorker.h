#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one thread on which a session does its work and calls its output callback: jobs run one
// at a time, in the order they were posted.
//
// The worker may be stopped, and the object destroyed, from inside one of its own jobs (a
// callback that releases its session): the thread then finishes the jobs already posted on its
// own and ends, so a job must hold whatever it needs itself rather than point into its session.
class SessionWorker
{
public:
   using Job = std::function<void()>;

   explicit SessionWorker(const char* threadName);
   SessionWorker(const SessionWorker&) = delete;
   SessionWorker& operator=(const SessionWorker&) = delete;
   // Stops the worker (see stop).
   ~SessionWorker();

   // A ticket for waitFor; 0 when the worker has been stopped (the job is not run).
   uint64_t post(Job job);
   // Returns once the job of the ticket (and every one before it) has run; at once on the
   // worker's own thread, where waiting could never end.
   void waitFor(uint64_t ticket);
   // Waits for every job posted so far.
   void waitForAll();
   // Takes no more jobs, runs those already posted, and ends the thread: returns once it has
   // ended, or at once when called from a job (the thread then ends by itself). Any thread may
   // call it, any number of times.
   void stop();
   bool onWorkerThread() const;

private:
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

   static void run(std::shared_ptr<State> state);

   std::shared_ptr<State> state_;
   std::thread thread_;
   // Set by the one stop() that joins or detaches the thread.
   std::atomic<bool> released_{false};
};
