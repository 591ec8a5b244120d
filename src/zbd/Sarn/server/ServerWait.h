#pragma once

#include "zbd/Sarn/server/RequestThread.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace ZbSarn {

// A session that works offline without having reached its server (the server was out of
// reach when the person signed in): the server is tried again every interval, each try on a
// thread of its own so that nobody waits for it, until a try signs in.
//
// Time is passed in: the connection hands it its time events, on the user-interface thread.
class ServerWait
{
public:
   enum eOutcome
   {
      eNotYet,   // the server did not answer, or not as the session's server: tried again later
      eSignedIn, // the wait is over
      eRefused   // the server answered and refused the session: no more tries
   };
   // One try, on the wait's thread. It changes the session only while ticket.current() holds,
   // asked under the lock that the callers of start and end hold (the repository's), so that
   // a try never signs in a session that has ended meanwhile.
   using Try = std::function<eOutcome(const RequestThread::Ticket& ticket)>;

   // back: told on the wait's thread after a try signed in, the wait having ended.
   ServerWait(double intervalMs, std::function<void()> back);
   ServerWait(const ServerWait&) = delete;
   ServerWait& operator=(const ServerWait&) = delete;

   // Waits with this try, ending a wait under way. The first try falls due an interval after
   // the next time event.
   void start(Try attempt);
   // Ends the wait; a try under way changes nothing more. Waits for nothing but a notice
   // being told.
   void end();
   // A time event at now (the millisecond clock cut to 32 bits; compared wrap-safe): hands a
   // try to the thread when one is due. Whether a wait is on.
   bool tick(uint32_t now);
   // Shut-down: ends the wait and the thread (a try under way is waited for a short while).
   void stop();

private:
   const double interval_;
   std::function<void()> back_;
   std::mutex lock_;
   Try attempt_; // empty when no wait is on
   bool timed_ = false;
   uint32_t nextTry_ = 0;
   RequestThread thread_;
};

} // namespace ZbSarn
