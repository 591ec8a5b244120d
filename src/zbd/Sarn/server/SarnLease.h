#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OSPrivate/iHTTPResponse.h"

#include <cstdint>

namespace ZbSarn {

class Server;

// The lease a signed-in user holds on the server: asked for by the sign-in request, renewed
// every half lease while the user stays signed in, given back at sign-out. The server knows
// the holder by the machine's first local address.
//
// Time is passed in (the millisecond clock); the connection feeds it its time events on the
// user-interface thread and renews on "Sarn Tasks".
class Lease
{
public:
   explicit Lease(Server& server);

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
   bool isDue(uint32_t now);
   // Repeats the sign-in request so the server keeps the lease; a failure is logged.
   void renew(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);
   // The sign-out request: PUT admin/logout/<user>. Nothing is sent while the server is lost
   // or the machine has no local address; the reply is not looked at.
   void release(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app);

private:
   // {"app", "host"} and, for a sign-in, "lease".
   static LightweightString<wchar_t> body(const LightweightString<wchar_t>& app, const LightweightString<wchar_t>& host,
                                          bool withLease);
   static LightweightString<wchar_t> userPath(int endPoint, const LightweightString<wchar_t>& user);

   Server& server_;
   double nextRenewal_ = 0;
};

} // namespace ZbSarn
