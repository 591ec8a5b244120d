/*
 * Runs one job's requests on a worker thread that a waiter can give up on. A posted task sits in a
 * single slot until run takes it and calls it without the lock. Two counters decide what still
 * counts: round_ makes tickets stale, thread_ disowns a worker.
 */
#include "zbd/Sarn/server/RequestThread.h"

namespace ZbSarn {

bool RequestThread::Ticket::current() const
{
   std::lock_guard<std::mutex> hold(owner_.lock_);
   return round_ == owner_.round_ && thread_ == owner_.thread_;
}

bool RequestThread::Ticket::tell(const std::function<void()>& outcome) const
{
   {
      std::lock_guard<std::mutex> hold(owner_.lock_);
      if (round_ != owner_.round_ || thread_ != owner_.thread_)
         return false;
      // Set under the same lock as the check: a settle either came first and made the ticket
      // stale, or sees telling_ and waits.
      owner_.telling_ = true;
   }
   outcome();
   {
      std::lock_guard<std::mutex> hold(owner_.lock_);
      owner_.telling_ = false;
   }
   owner_.wake_.notify_all();
   return true;
}

RequestThread::~RequestThread()
{
   stop();
}

void RequestThread::post(Task task)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      if (stopping_)
         return;
      waiting_ = std::move(task);
      if (!worker_.joinable()) {
         const uint64_t thread = thread_;
         worker_ = std::thread([this, thread] { run(thread); });
         threadID_ = worker_.get_id();
      }
   }
   wake_.notify_all();
}

void RequestThread::settle(bool waitForRunning)
{
   std::unique_lock<std::mutex> hold(lock_);
   settleLocked(hold, waitForRunning);
}

void RequestThread::stop()
{
   std::unique_lock<std::mutex> hold(lock_);
   // Set before settling, whose waits release the lock: a post slipping in then is ignored.
   stopping_ = true;
   settleLocked(hold, true);
   if (!worker_.joinable() || onOwnThread())
      return;
   std::thread ending = std::move(worker_);
   hold.unlock();
   ending.join();
}

void RequestThread::settleLocked(std::unique_lock<std::mutex>& hold, bool waitForRunning)
{
   waiting_.reset();
   ++round_;
   wake_.notify_all();
   if (onOwnThread())
      return;
   // With a task of 5 seconds the wait ends after 2, and thread_ goes from 0 to 1. When the task
   // returns, run compares its own 0 with 1 and leaves without touching running_, which may by
   // then describe the next worker.
   if (waitForRunning && !wake_.wait_for(hold, kSettleWait, [this] { return !running_; })) {
      // Still under way: its thread ends on its own once the request is over.
      ++thread_;
      running_ = false;
      worker_.detach();
      threadID_ = std::thread::id();
   }
   wake_.wait(hold, [this] { return !telling_; });
}

void RequestThread::run(uint64_t thread)
{
   std::unique_lock<std::mutex> hold(lock_);
   for (;;) {
      wake_.wait(hold, [&] { return thread != thread_ || stopping_ || waiting_; });
      if (thread != thread_ || stopping_)
         return;
      const Task task = std::move(*waiting_);
      // A moved-from optional still holds a value, so without the reset the loop would run again
      // at once with an emptied task.
      waiting_.reset();
      running_ = true;
      const Ticket ticket(*this, round_, thread);
      hold.unlock();
      task(ticket);
      hold.lock();
      if (thread != thread_)
         return; // left to end on its own: the state belongs to the next thread
      running_ = false;
      wake_.notify_all();
   }
}

} // namespace ZbSarn
