#include "zbd/Sarn/server/SarnLease.h"

#include "OSPrivate/OSPrivate.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/server/SarnSettings.h"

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
   {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      pending_ = false;
   }
   wake_.notify_all();
   if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
      thread_.join();
}

void Lease::settle()
{
   std::unique_lock<std::mutex> hold(lock_);
   pending_ = false;
   if (thread_.get_id() != std::this_thread::get_id())
      wake_.wait(hold, [this] { return !sending_; });
}

void Lease::renewSoon(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      if (stopping_)
         return;
      pending_ = true;
      pendingUser_ = user;
      pendingApp_ = app;
      if (!thread_.joinable())
         thread_ = std::thread([this] { run(); });
   }
   wake_.notify_all();
}

void Lease::run()
{
   std::unique_lock<std::mutex> hold(lock_);
   for (;;) {
      wake_.wait(hold, [this] { return pending_ || stopping_; });
      if (stopping_)
         return;
      pending_ = false;
      sending_ = true;
      const LightweightString<wchar_t> user = pendingUser_;
      const LightweightString<wchar_t> app = pendingApp_;
      hold.unlock();
      const bool taken = renew(user, app);
      if (renewed_)
         renewed_(taken);
      hold.lock();
      sending_ = false;
      wake_.notify_all();
   }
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

bool Lease::isDue(uint32_t now, double interval)
{
   const int32_t late = int32_t(now - uint32_t(uint64_t(nextRenewal_)));
   if (late < 0)
      return false;
   nextRenewal_ += late + interval;
   return true;
}

void Lease::dueIn(double now, double interval)
{
   nextRenewal_ = now + interval;
}

bool Lease::renew(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const Zb::Ptr<iHTTPResponse> response = take(user, app);
   if (response && Server::isSuccess(response->getStatus()))
      return true;
   LogBoth("ZbSarn::Connection::renewLoginLease() : the lease of '%s' was not renewed (%d)\n", toUTF8(user).c_str(),
           response ? response->getStatus() : 0);
   return false;
}

void Lease::release(const LightweightString<wchar_t>& user, const LightweightString<wchar_t>& app)
{
   const LightweightString<wchar_t> host = localAddress();
   if (!server_.isUnreachable() && !host.empty())
      server_.put(body(app, host, false), userPath(eLogout, user));
}

} // namespace ZbSarn
