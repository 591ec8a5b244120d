/*
 * Receives IPv4 datagrams on a thread of its own and hands each to the receiver with its sender's
 * address. Creation binds the socket and opens a pipe before the object exists, so a listener that
 * was made is already bound. The thread sleeps on both descriptors, and the destructor writes to
 * the pipe to end it.
 */
#include "outside/network/UDPListener.h"

#include "OS/Ptr.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/utility/ByteBufferImpl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The largest UDP payload.
constexpr std::size_t kMaxDatagram = 65507;

class PeerContext : public iTCPReceiveContext
{
public:
   explicit PeerContext(const sockaddr_in& peer) : port_(ntohs(peer.sin_port))
   {
      inet_ntop(AF_INET, &peer.sin_addr, address_, sizeof address_);
   }
   const char* getPeerAddress() const override { return address_; }
   uint16_t getPeerPort() const override { return port_; }

private:
   char address_[INET_ADDRSTRLEN] = {};
   uint16_t port_;
};

} // namespace

Zb::Ptr<iUDPListener> UDPListener::create(uint16_t port, uint32_t flags, iNetMessageReceiver* receiver)
{
   const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
   if (fd < 0)
      return Zb::Ptr<iUDPListener>();
   if (flags & eReuseAddress) {
      const int on = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
   }
   sockaddr_in address{};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_ANY);
   address.sin_port = htons(port);
   socklen_t length = sizeof address;
   int wake[2] = {-1, -1};
   // Reading the name back replaces the requested port with the bound one, so asking for port 0
   // reports the port the system picked. The pipe comes last, so any failure leaves just fd to
   // close.
   if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
      // Taken before close, which may change errno.
      const std::string why = std::strerror(errno);
      close(fd);
      OS()->utils()->log(("UDPListener: cannot listen on port " + std::to_string(port) + ": " + why + "\n").c_str(), nullptr);
      return Zb::Ptr<iUDPListener>();
   }
   return Zb::Ptr<iUDPListener>(new UDPListener(fd, ntohs(address.sin_port), wake[0], wake[1], receiver));
}

UDPListener::UDPListener(int socket, uint16_t port, int wakeRead, int wakeWrite, iNetMessageReceiver* receiver)
   : socket_(socket), port_(port), wake_{wakeRead, wakeWrite}, receiver_(receiver)
{
   // Started in the body, after the members run uses are initialised.
   thread_ = std::thread(&UDPListener::run, this);
}

// Joins before closing, so run never polls a closed or reused descriptor. Must not be reached from
// inside receive, as the thread cannot join itself.
UDPListener::~UDPListener()
{
   const char stop = 1;
   while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
   }
   thread_.join();
   close(socket_);
   close(wake_[0]);
   close(wake_[1]);
}

void UDPListener::run()
{
   std::string buffer(kMaxDatagram, '\0');
   for (;;) {
      pollfd watched[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) {
         if (errno == EINTR)
            continue;
         return;
      }
      // Checked ahead of the socket, so a stop request wins over datagrams still queued.
      if (watched[1].revents)
         return;
      if (!(watched[0].revents & POLLIN))
         continue;
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      const ssize_t got = recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer), &length);
      if (got < 0)
         continue;
      Zb::Ptr<ByteBufferImpl> datagram(new ByteBufferImpl(unsigned(got)));
      // A buffer of the wrong size means the datagram is dropped; an empty datagram is still
      // delivered.
      if (got != 0 && datagram->getSize() != std::size_t(got))
         continue;
      std::memcpy(datagram->getBuffer(), buffer.data(), std::size_t(got));
      datagram->setUsed(unsigned(got));
      // Lives on the stack, so the receiver may use it only during the call.
      PeerContext context(peer);
      receiver_->receive(datagram, &context);
   }
}
