#pragma once

#include "fakes/TestCertificates.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace ZbTest {

// A private RabbitMQ broker for one test program: AMQP over TLS only, on 127.0.0.1 at a free
// port, with its own Erlang port mapper (a private ERL_EPMD_PORT) and its data in a folder
// under the test's HOME. Its certificate comes from a test authority of its own. Accounts
// come from a definitions file, with passwords made at start: the server account may do
// everything; the client account may only make, bind and read queues named by the broker
// ("amq.gen-..."), so it can listen to the fanout exchange "notices" but never publish.
// Started on the first call of instance() (a few seconds), stopped by its process ids when
// the program ends.
class RabbitBroker
{
public:
   static RabbitBroker& instance();
   // The port the broker of this program listens on, chosen once (free when chosen) before
   // the broker starts, so a client can be told it in advance.
   static int reservedPort();
   ~RabbitBroker();
   RabbitBroker(const RabbitBroker&) = delete;
   RabbitBroker& operator=(const RabbitBroker&) = delete;

   // False (with the reason in error()) when the broker did not start.
   bool running() const { return running_; }
   std::string error() const;
   int port() const { return port_; }
   const std::string& authorityPem() const { return authority_.authority.certificatePem; }

   const std::string& serverUser() const { return serverUser_; }
   const std::string& serverPassword() const { return serverPassword_; }
   const std::string& clientUser() const { return clientUser_; }
   const std::string& clientPassword() const { return clientPassword_; }

   // Publishes a notice to "notices" as the server account, over one kept connection;
   // true when the broker took it (publisher confirms).
   bool publish(const std::string& body);
   // Publishes the body count times in a row and waits for the broker to confirm them all.
   bool publishMany(const std::string& body, int count);
   // Publishes once with the given account on a connection of its own; true when the
   // broker took it, false when it refused (or could not be reached).
   bool publishAs(const std::string& user, const std::string& password, const std::string& body);

private:
   RabbitBroker();
   void start();
   void stop();

   struct Publisher;

   TestAuthority authority_;
   std::string folder_;
   std::string serverUser_ = "sarn-server";
   std::string serverPassword_;
   std::string clientUser_ = "sarn-client";
   std::string clientPassword_;
   int port_ = 0;
   pid_t broker_ = -1;
   pid_t mapper_ = -1;
   bool running_ = false;
   std::string error_;

   std::thread reader_; // drains the broker's output and notices its start
   mutable std::mutex lock_;
   std::condition_variable started_;
   bool ready_ = false;
   bool ended_ = false;

   std::mutex publishLock_;
   std::unique_ptr<Publisher> publisher_;
};

} // namespace ZbTest
