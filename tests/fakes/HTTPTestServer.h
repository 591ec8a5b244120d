#pragma once

#include "fakes/TestCertificates.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZbTest {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HTTPTestRequest
{
   std::string method;
   std::string target; // as sent: path and query
   HeaderList headers;
   std::string body;

   // The first header of that name (any letter case); empty when there is none.
   std::string header(const std::string& name) const;
};

struct HTTPTestReply
{
   enum eDelivery
   {
      eWhole,           // the whole reply at once
      eSlow,            // the headers, then the body in `pieces` pieces, each after `pauseMs`
      eDropBeforeReply, // close the connection without a reply
      eDropMidBody,     // announce the whole body, send half of it, close
      eEndless          // no length: the body over and over until the client goes away
   };

   int status = 200;
   std::string body;
   HeaderList headers; // besides Content-Length, which is sent with every delivery but eEndless
   eDelivery delivery = eWhole;
   int pieces = 4;
   int pauseMs = 50; // at most 1000
};

inline HTTPTestReply replyOf(int status, const std::string& body,
                             HTTPTestReply::eDelivery delivery = HTTPTestReply::eWhole)
{
   HTTPTestReply reply;
   reply.status = status;
   reply.body = body;
   reply.delivery = delivery;
   return reply;
}

// An HTTP/1.1 server on 127.0.0.1 at a port of the system's choosing, plain or TLS, for
// tests and benchmarks. Each connection is served on a thread of its own, keeping it alive
// between requests; the handler is called on those threads. Bounded: at most 32
// connections at a time (more wait to be accepted), a connection idle for 5 s is closed,
// requests of more than 64 KiB of headers or 16 MiB of body are refused by closing, and
// destruction stops everything at once, whatever a connection is doing.
class HTTPTestServer
{
public:
   using Handler = std::function<HTTPTestReply(const HTTPTestRequest&)>;

   // Plain HTTP.
   explicit HTTPTestServer(Handler handler);
   // TLS with the given server certificate, on port (0: one the system chooses; a port in use
   // throws std::runtime_error).
   HTTPTestServer(Handler handler, const TestCertificate& certificate, int port = 0);
   ~HTTPTestServer();

   HTTPTestServer(const HTTPTestServer&) = delete;
   HTTPTestServer& operator=(const HTTPTestServer&) = delete;

   int port() const { return port_; }
   // Requests served so far, oldest first (the first 10,000 are kept).
   std::vector<HTTPTestRequest> requests() const;
   std::size_t requestCount() const { return count_; }
   // Connections accepted so far.
   std::size_t connectionCount() const { return connections_; }

private:
   struct Connection;
   struct Tls;

   void start(Handler handler, int port = 0);
   void acceptLoop();
   void serve(Connection& connection);
   void reapFinished();

   Handler handler_;
   std::unique_ptr<Tls> tls_;
   int listener_ = -1;
   int wake_[2] = {-1, -1}; // written once to stop every thread
   int port_ = 0;
   std::atomic<std::size_t> count_{0};
   std::atomic<std::size_t> connections_{0};
   std::atomic<bool> stopping_{false};

   mutable std::mutex lock_;
   std::vector<HTTPTestRequest> requests_;
   std::list<std::unique_ptr<Connection>> live_;
   std::thread acceptor_;
};

} // namespace ZbTest
