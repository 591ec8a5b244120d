#pragma once

#include "OS/LightweightString.h"
#include "OSPrivate/iAMQPMessager.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A message-bus client over librabbitmq. Layout on the broker: the server publishes every
// notice to the fanout exchange "notices"; each client declares a queue of its own (named
// by the broker, exclusive, deleted when the client goes), binds it to that exchange and
// consumes from it with automatic acknowledgement. A client's account needs only the
// rights to make and bind its own queue and to read from the exchange, never to publish.
//
// The delivery thread connects, listens and, after a failure, tries again after a pause that
// grows from 0.5 s to 8 s, until it is stopped or re-pointed. With the secure flag the
// connection is TLS: the broker's certificate is checked against the authorities of the
// global setting "HTTPSCAFile" (the system's when it is empty) and must name the host.
class AMQPMessager : public iAMQPMessager
{
public:
   static constexpr char kExchange[] = "notices";

   AMQPMessager(const iHTTPServer::ConnectionRequest& request, iAMQPMessageReceiver* receiver);
   ~AMQPMessager() override;
   AMQPMessager(const AMQPMessager&) = delete;
   AMQPMessager& operator=(const AMQPMessager&) = delete;

   void setRequest(const iHTTPServer::ConnectionRequest& request) override;
   LightweightString<wchar_t> getIdentity() const override { return identity_; }
   bool isListening() const override;

   // Stops the delivery thread and waits for it; safe to call more than once. Every client
   // still alive is halted at process exit, before the TLS library is torn down.
   void halt();

private:
   struct Target
   {
      std::string host;
      int port = 0;
      std::string user;
      std::string password;
      bool secure = false;
   };

   static Target targetOf(const iHTTPServer::ConnectionRequest& request);
   void run();
   // Connects to target and delivers until the generation changes or the connection fails.
   // Returns whether it got as far as listening.
   bool listen(const Target& target, unsigned generation);

   iAMQPMessageReceiver* receiver_;
   LightweightString<wchar_t> identity_;

   mutable std::mutex lock_;
   std::condition_variable changed_;
   Target target_;
   unsigned generation_ = 0; // moved on by every setRequest
   bool stopping_ = false;
   bool listening_ = false;
   std::mutex deliveryLock_; // held while a message is handed to the receiver
   std::mutex joinLock_;
   std::thread thread_;
};
