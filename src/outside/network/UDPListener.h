#pragma once

#include "OSPrivate/iUDPListener.h"

#include <thread>

// A UDP listener over a POSIX socket, with a thread of its own that waits on the socket and
// on a pipe that its destruction writes to.
class UDPListener : public iUDPListener
{
public:
   // Empty, with a log line, when the port cannot be bound.
   static Zb::Ptr<iUDPListener> create(uint16_t port, uint32_t flags, iNetMessageReceiver* receiver);
   ~UDPListener() override;
   UDPListener(const UDPListener&) = delete;
   UDPListener& operator=(const UDPListener&) = delete;

   uint16_t getPort() const override { return port_; }

private:
   UDPListener(int socket, uint16_t port, int wakeRead, int wakeWrite, iNetMessageReceiver* receiver);
   void run();

   int socket_;
   uint16_t port_;
   int wake_[2];
   iNetMessageReceiver* receiver_;
   std::thread thread_;
};
