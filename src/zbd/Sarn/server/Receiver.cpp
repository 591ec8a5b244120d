/*
 * Feeds the server's messages to the derived class as JSON. Datagrams are uncompressed before they
 * are parsed, bus messages are parsed as they come, and both end in the pure virtual handlers. The
 * client and the listener are taken or replaced under the lock, but setRequest, creation and the
 * release of former objects run outside it, so that a delivery needing the lock meanwhile, such as
 * refusedAMQP, can go on.
 */
#include "zbd/Sarn/server/Receiver.h"

#include "OSPrivate/OSPrivate.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/ZbDataCompression.h"
#include "zbd/Sarn/server/SarnSettings.h"

#include <utility>

namespace ZbSarn {

Receiver::Receiver()
{
   Shutdown::addCallback(new Shutdown::MethodCallback<Receiver>(this, &Receiver::shutdown), 100);
}

Receiver::~Receiver()
{
   shutdown(Shutdown::eNormalExit);
}

unsigned Receiver::getAMQPPort()
{
   return SarnSettings::get().amqpPort;
}

unsigned Receiver::getBroadcastPort()
{
   return SarnSettings::get().broadcastPort;
}

bool Receiver::receive(const Zb::Ptr<iMemHolder>& datagram, iTCPReceiveContext*)
{
   if (!datagram || datagram->getUsed() == 0)
      return true;
   const Zb::Ptr<iMemHolder> restored = ZbDataCompression::zlibUncompress(datagram);
   if (!restored || restored->getUsed() == 0)
      return true;
   const Zb::Ptr<JSON::Element> json = JSON::parse(restored);
   if (json)
      receiveUDP(json);
   return true;
}

void Receiver::receiveAMQP(const Zb::Ptr<iMemHolder>& body)
{
   if (!body || body->getUsed() == 0)
      return;
   const Zb::Ptr<JSON::Element> json = JSON::parse(body);
   if (json)
      receiveAMQP(json);
}

void Receiver::refusedAMQP(const LightweightString<char>& why)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      // Testing and setting the flag is one step under the lock, so of two refusals arriving
      // together only the first goes on to the message.
      if (std::exchange(refusalShown_, true))
         return;
   }
   const LightweightString<wchar_t> text = LightweightString<wchar_t>(L"The server's notices do not reach this program: ") +
                                           fromUTF8(why) +
                                           L". It keeps trying; until they arrive, changes made on the server by others "
                                           L"are not shown as they happen.";
   makeMessage(UIString(L"Sarn"), UIString(text));
}

void Receiver::enableAMQPReception(const iHTTPServer::ConnectionRequest& request)
{
   Zb::Ptr<iAMQPMessager> client;
   {
      std::lock_guard<std::mutex> hold(lock_);
      client = amqp_;
      // Cleared before the client gets the new request: a refusal of that request may arrive at
      // once and must not be swallowed by the flag of the former one.
      refusalShown_ = false;
   }
   if (client)
      client->setRequest(request);
   else
      client = OSPrivate()->network()->createAMQPMessager(request, this);
   std::lock_guard<std::mutex> hold(lock_);
   amqp_ = client;
   // When no client could be made, the former origin id stays.
   if (amqp_)
      originID_ = toUTF8(amqp_->getIdentity());
}

void Receiver::disableAMQPReception()
{
   Zb::Ptr<iAMQPMessager> client;
   {
      std::lock_guard<std::mutex> hold(lock_);
      client = amqp_;
   }
   // The client stays in amqp_, so a later enableAMQPReception re-points it instead of creating a
   // second one.
   if (client)
      client->setRequest(iHTTPServer::ConnectionRequest());
}

void Receiver::enableUDPReception()
{
   Zb::Ptr<iUDPListener> former;
   {
      std::lock_guard<std::mutex> hold(lock_);
      former = std::move(udp_);
   }
   former = Zb::Ptr<iUDPListener>(); // released before the port is bound again
   Zb::Ptr<iUDPListener> listener =
      OSPrivate()->network()->createUDPListener(uint16_t(getBroadcastPort()), iUDPListener::eReuseAddress, this);
   std::lock_guard<std::mutex> hold(lock_);
   udp_ = listener;
}

void Receiver::disableUDPReception()
{
   Zb::Ptr<iUDPListener> former;
   {
      std::lock_guard<std::mutex> hold(lock_);
      // The local outlives the inner block, so this reference to the listener is dropped only
      // after the lock is released.
      former = std::move(udp_);
   }
}

void Receiver::shutdown(Shutdown::eExitType)
{
   Zb::Ptr<iUDPListener> udp;
   Zb::Ptr<iAMQPMessager> amqp;
   {
      std::lock_guard<std::mutex> hold(lock_);
      udp = std::move(udp_);
      amqp = std::move(amqp_);
   }
   // Explicit resets fix the order. Left to the end of the function, the locals would go in
   // reverse order of declaration, the bus client first.
   udp = Zb::Ptr<iUDPListener>();
   amqp = Zb::Ptr<iAMQPMessager>();
}

LightweightString<char> Receiver::getOriginID() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return originID_;
}

uint16_t Receiver::getUDPPort() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return udp_ ? udp_->getPort() : 0;
}

bool Receiver::isAMQPListening() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return amqp_ && amqp_->isListening();
}

} // namespace ZbSarn
