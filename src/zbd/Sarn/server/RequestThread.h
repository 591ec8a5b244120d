#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ZbSarn {

// A thread of its own for the server requests of one job (the lease's renewals, the tries of
// a session waiting for its server), so that they never wait behind the plug-in's other
// requests and nobody waits long behind them.
//
// One task runs at a time; a task asked for while another waits replaces it. A task tells its
// outcome through its ticket, and only while the ticket is current: settle and stop make
// every ticket given so far stale, so that a task still under way then changes nothing. A
// task that has not ended when its waiter gives up is left to end on its own, and the next
// task gets a fresh thread: the object must outlive such a task (the connection's members
// live for the process).
//
// Any thread may call post, settle and stop; a task may call them too (it is then not waited
// for). Thread contract of tell: see Ticket.
class RequestThread
{
public:
   // How long settle (when asked to) and stop wait for a task under way.
   static constexpr std::chrono::milliseconds kSettleWait{2000};

   class Ticket
   {
   public:
      // Whether nothing has made the ticket stale since its task was started.
      bool current() const;
      // Runs `outcome` when the ticket is current; settle and stop wait until it has run.
      // `outcome` must not wait for a thread that may be settling this one. True when run.
      bool tell(const std::function<void()>& outcome) const;

   private:
      friend class RequestThread;
      Ticket(RequestThread& owner, uint64_t round, uint64_t thread) : owner_(owner), round_(round), thread_(thread) {}
      RequestThread& owner_;
      uint64_t round_;
      uint64_t thread_;
   };
   using Task = std::function<void(const Ticket&)>;

   RequestThread() = default;
   ~RequestThread();
   RequestThread(const RequestThread&) = delete;
   RequestThread& operator=(const RequestThread&) = delete;

   // Has the task run; it replaces one that waits. Nothing after stop.
   void post(Task task);
   // Drops the task that waits and makes the tickets given so far stale; an outcome being told
   // is waited for. With waitForRunning, a task under way is waited for too, at most
   // kSettleWait; one still under way then is left to end on its own.
   void settle(bool waitForRunning);
   // Ends the thread as settle(true) does; nothing is posted any more.
   void stop();

private:
   void run(uint64_t thread);
   // Lock held.
   bool onOwnThread() const { return std::this_thread::get_id() == threadID_; }
   void settleLocked(std::unique_lock<std::mutex>& hold, bool waitForRunning);

   mutable std::mutex lock_;
   std::condition_variable wake_;
   std::optional<Task> waiting_;
   bool running_ = false;
   bool telling_ = false;
   bool stopping_ = false;
   uint64_t round_ = 0;  // moved on by settle and stop: older tickets are stale
   uint64_t thread_ = 0; // moved on when a thread is left to end on its own
   std::thread::id threadID_;
   std::thread worker_;
};

} // namespace ZbSarn
