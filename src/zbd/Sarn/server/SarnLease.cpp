/*
 * Keeps a signed-in user's lease on the server alive and gives it back at sign-out. take sends the
 * sign-in request and start sets the renewal clock; after that isDue reports when a renewal is
 * due, and renewSoon repeats the request on the lease's thread and passes on the outcome. Sign-in,
 * renewal and sign-out build their body and path with the same helpers.
 */
#include "zbd/Sarn/server/SarnLease.h"

#include "OSPrivate/OSPrivate.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SarnSettings.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZbSarn {

Lease::Lease(Server& server, std::function<void(bool)> renewed) : server_(server), renewed_(std::move(renewed))
{
}

Lease::~Lease()
{
   stop();
}

void Lease::stop()
{
   thread_.stop();
}

void Lease::settle()
{
   thread_.settle(true);
}

void Lease::renewSoon(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   // The strings are captured by value because the renewal runs later on another thread, when the
   // caller's references may be gone.
   thread_.post([this, user, app](const RequestThread::Ticket& ticket) {
      const bool taken = renew(user, app);
      if (renewed_)
         ticket.tell([&] { renewed_(taken); });
   });
}

unsigned Lease::getLeaseTimeSecs()
{
   return SarnSettings::get().leaseSeconds;
}

LightweightString<wchar_t> Lease::localAddress()
{
   const std::vector<IPAddress> addresses = OSPrivate()->network()->getLocalIPAddresses();
   return addresses.empty() ? LightweightString<wchar_t>() : addresses.front().asString();
}

LightweightString<wchar_t> Lease::body(const LightweightString<wchar_t>& app, const LightweightString<wchar_t>& host,
                                       bool withLease)
{
   JSON::Builder body;
   body.startChild("");
   body.add("app", app);
   body.add("host", host);
   if (withLease)
      body.add("lease", uint32_t(getLeaseTimeSecs()));
   body.endChild();
   return body.getOutput();
}

LightweightString<wchar_t> Lease::userPath(int endPoint, const LightweightString<wchar_t>& user)
{
   return Server::getEndPoint(endPoint) + OSPrivate()->network()->escapeURL(user);
}

Zb::Ptr<iHTTPResponse> Lease::take(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   return server_.put(body(app, localAddress(), true), userPath(eLogin, user));
}

void Lease::start(double now)
{
   // Seconds times 500 is half the lease in milliseconds: a 60-second lease is first renewed
   // 30,000 ms after now.
   nextRenewal_ = now + getLeaseTimeSecs() * 500.0;
}

bool Lease::isDue(uint32_t now, double interval)
{
   // The difference of the two 32-bit times is read as signed, so a wrapped clock still compares
   // correctly: due at 4,294,967,290 and seen at 4 gives 10 ms late. This holds for gaps under
   // 2^31 ms, about 24 days.
   const int32_t late = int32_t(now - uint32_t(uint64_t(nextRenewal_)));
   if (late < 0)
      return false;
   // Adding the lateness counts the interval from now, not from the missed time: due at 10,000 and
   // seen at 10,250 with an interval of 30,000, the next falls at 40,250.
   nextRenewal_ += late + interval;
   return true;
}

void Lease::dueIn(double now, double interval)
{
   nextRenewal_ = now + interval;
}

bool Lease::renew(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const Zb::Ptr<iHTTPResponse> response = server_.putUnwatched(body(app, localAddress(), true), userPath(eLogin, user));
   if (response && Server::isSuccess(response->getStatus()))
      return true;
   LogBoth("ZbSarn::Connection::renewLoginLease() : the lease of '%s' was not renewed (%d)\n", toUTF8(user).c_str(),
           response ? response->getStatus() : 0);
   return false;
}

void Lease::release(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const LightweightString<wchar_t> host = localAddress();
   if (server_.isUnreachable() || host.empty())
      return;
   // From a thread of its own, so that a server that holds the reply does not hold the
   // sign-out; such a request ends on its own (the server lives for the process).
   struct Sent
   {
      std::mutex lock;
      std::condition_variable done;
      bool sent = false;
   };
   // Shared by both threads, because the wait below can time out and return while the request
   // still runs; the last holder frees it.
   const std::shared_ptr<Sent> sent = std::make_shared<Sent>();
   std::thread([&server = server_, body = body(app, host, false), path = userPath(eLogout, user), sent] {
      server.putUnwatched(body, path);
      {
         std::lock_guard<std::mutex> hold(sent->lock);
         sent->sent = true;
      }
      sent->done.notify_all();
   }).detach();
   std::unique_lock<std::mutex> hold(sent->lock);
   // The flag covers a request that ends before the wait begins, and spurious wake-ups.
   sent->done.wait_for(hold, RequestThread::kSettleWait, [&] { return sent->sent; });
}

} // namespace ZbSarn
