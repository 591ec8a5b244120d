#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPResponse.h"
#include "zbd/Sarn/server/RequestThread.h"

#include <cstdint>
#include <functional>

namespace ZbSarn {

class Server;

// The lease a signed-in user holds on the server: asked for by the sign-in request, renewed
// every half lease while the user stays signed in, given back at sign-out. The server knows
// the holder by the machine's first local address.
//
// Time is passed in (the millisecond clock); the connection feeds it its time events on the
// user-interface thread. Renewals are sent from the lease's own thread, so that they never
// wait behind another request of the plug-in, however long that one takes; nobody waits long
// for one either: sign-out and disconnection give a renewal under way a short while
// (RequestThread::kSettleWait), then go on without its answer.
class Lease
{
public:
   // renewed: told on the lease's thread after each renewal whether the server took it, unless
   // the lease was settled or stopped since the renewal was asked for.
   Lease(Server& server, std::function<void(bool)> renewed = {});
   ~Lease();
   Lease(const Lease&) = delete;
   Lease& operator=(const Lease&) = delete;

   // "sarn_lease_secs": the lease asked for, in seconds.
   static unsigned getLeaseTimeSecs();
   // The machine's first local address as text; empty when it has none.
   static LightweightString<wchar_t> localAddress();

   // The sign-in request: PUT admin/login/<user> asking for a lease for the application.
   Zb::Ptr<iHTTPResponse> take(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);
   // After a successful take: the first renewal falls due half a lease after now.
   void start(double now);
   // Whether a time event at now (the millisecond clock cut to 32 bits; compared wrap-safe)
   // finds a renewal due; when it does, the next one falls due half a lease after now.
   bool isDue(uint32_t now) { return isDue(now, getLeaseTimeSecs() * 500.0); }
   // The same with the time to the next one given (milliseconds).
   bool isDue(uint32_t now, double interval);
   // The next renewal falls due `interval` milliseconds after now (the millisecond clock).
   void dueIn(double now, double interval);
   // Repeats the sign-in request so the server keeps the lease; a failure is logged. True
   // when the server took it. Its answer leaves the client's connection-lost flag alone: the
   // one told of the renewal judges it.
   bool renew(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);
   // Has the lease's thread renew for the user and application; a renewal asked for while
   // one waits to be sent is that one.
   void renewSoon(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);
   // Sign-out and disconnection: drops a renewal that waits and gives one being sent a short
   // while to end; the answer of either is not told.
   void settle();
   // Ends the lease's thread as settle does; nothing is renewed any more.
   void stop();
   // The sign-out request: PUT admin/logout/<user>, waited for a short while
   // (RequestThread::kSettleWait) however long the server holds it. Nothing is sent while the
   // server is lost or the machine has no local address; the reply is not looked at.
   void release(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);

private:
   // {"app", "host"} and, for a sign-in, "lease".
   static LightweightString<wchar_t> body(const LightweightString<wchar_t>& app, const LightweightString<wchar_t>& host,
                                          bool withLease);
   static LightweightString<wchar_t> userPath(int endPoint, const LightweightString<wchar_t>& user);

   Server& server_;
   std::function<void(bool)> renewed_;
   double nextRenewal_ = 0;
   RequestThread thread_; // started by the first renewal
};

} // namespace ZbSarn
