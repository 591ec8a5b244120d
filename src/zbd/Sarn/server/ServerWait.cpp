/*
 * Keeps one try at a time and posts it to the worker thread when a time event finds it due. An
 * outcome other than eNotYet empties the try, so tick returns false until the next start.
 */
#include "zbd/Sarn/server/ServerWait.h"

namespace ZbSarn {

ServerWait::ServerWait(double intervalMs, std::function<void()> back) : interval_(intervalMs), back_(std::move(back))
{
}

void ServerWait::start(Try attempt)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      attempt_ = std::move(attempt);
      timed_ = false;
   }
   // Called with the lock released: a notice being told takes the same lock, so settling while
   // holding it could block both for good.
   thread_.settle(false);
}

void ServerWait::end()
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      attempt_ = Try();
   }
   thread_.settle(false);
}

bool ServerWait::tick(uint32_t now)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (!attempt_)
      return false;
   if (!timed_) {
      timed_ = true;
      nextTry_ = now + uint32_t(interval_);
      return true;
   }
   // The signed difference survives the clock's wrap: with nextTry_ at 0xFFFFFFF0 and now at 5 it
   // is 21, so the try is due.
   if (int32_t(now - nextTry_) < 0)
      return true;
   nextTry_ = now + uint32_t(interval_);
   // Posted under the lock: a wait ended after this makes the try's ticket stale.
   thread_.post([this, attempt = attempt_](const RequestThread::Ticket& ticket) {
      const eOutcome outcome = attempt(ticket);
      if (outcome == eNotYet)
         return;
      ticket.tell([&] {
         {
            std::lock_guard<std::mutex> ended(lock_);
            attempt_ = Try();
         }
         if (outcome == eSignedIn && back_)
            back_();
      });
   });
   return true;
}

void ServerWait::stop()
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      attempt_ = Try();
   }
   thread_.stop();
}

} // namespace ZbSarn
