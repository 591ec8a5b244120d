#include "zbd/Sarn/server/SarnLease.h"

#include "OSPrivate/OSPrivate.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SarnSettings.h"

#include <vector>

namespace ZbSarn {

Lease::Lease(Server& server) : server_(server)
{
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
   nextRenewal_ = now + getLeaseTimeSecs() * 500.0;
}

bool Lease::isDue(uint32_t now)
{
   const int32_t late = int32_t(now - uint32_t(uint64_t(nextRenewal_)));
   if (late < 0)
      return false;
   nextRenewal_ += late + getLeaseTimeSecs() * 500.0;
   return true;
}

void Lease::renew(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const Zb::Ptr<iHTTPResponse> response = take(user, app);
   if (!response || !Server::isSuccess(response->getStatus()))
      LogBoth("ZbSarn::Connection::renewLoginLease() : the lease of '%s' was not renewed (%d)\n", toUTF8(user).c_str(),
              response ? response->getStatus() : 0);
}

void Lease::release(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const LightweightString<wchar_t> host = localAddress();
   if (!server_.isUnreachable() && !host.empty())
      server_.put(body(app, host, false), userPath(eLogout, user));
}

} // namespace ZbSarn
