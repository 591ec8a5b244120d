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
//
// Under ctest, where each test case is a process of its own, the cases that a program names
// (zb_add_test_program's BROKER_CASES) share one broker instead: the program's setup entry
// starts it for the ctest run (RabbitBrokerHost) and describes it in a file of the folder
// named by ZB_SHARED_RABBIT_BROKER, keyed by the process id of the ctest run, the parent of
// every entry; instance() in such a case attaches to it (and stops nothing). A case run any
// other way (a program run whole, a --gtest_filter run by hand, a run without its ctest
// setup entry) finds no such file and starts a broker of its own.
class RabbitBroker
{
public:
   static RabbitBroker& instance();
   // The port the broker of this program listens on, chosen once (free when chosen) before
   // the broker starts, so a client can be told it in advance (the shared broker's port
   // when there is one).
   static int reservedPort();

   // The environment variable naming the folder of the shared brokers' descriptions.
   static constexpr const char* kSharedFolderVariable = "ZB_SHARED_RABBIT_BROKER";
   // The file in `folder` that describes the shared broker of the ctest run `run`.
   static std::string sharedDescriptionFile(const std::string& folder, pid_t run);
   // Describes this broker (served by the process `host`) to the cases that attach to it;
   // false when the file could not be written.
   bool describe(const std::string& file, pid_t host) const;
   ~RabbitBroker();
   RabbitBroker(const RabbitBroker&) = delete;
   RabbitBroker& operator=(const RabbitBroker&) = delete;

   // False (with the reason in error()) when the broker did not start.
   bool running() const { return running_; }
   std::string error() const;
   int port() const { return port_; }
   const std::string& authorityPem() const { return authorityPem_; }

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

   // Stops the broker this process started, now (the program's end does it otherwise); a
   // second call does nothing.
   void stop();

private:
   struct Description;

   RabbitBroker();
   static const Description* sharedDescription();
   void attach(const Description& shared);
   void start();

   struct Publisher;

   TestAuthority authority_;
   std::string authorityPem_;
   std::string authorityFile_;
   std::string folder_;
   std::string serverUser_ = "sarn-server";
   std::string serverPassword_;
   std::string clientUser_ = "sarn-client";
   std::string clientPassword_;
   int port_ = 0;
   pid_t broker_ = -1;
   pid_t mapper_ = -1;
   int mapperPort_ = 0;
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
