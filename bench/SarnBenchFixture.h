#pragma once

// What the Sarn synchronisation benchmarks share: the global settings, the authority file
// that trusts the fake server (and the broker), a repository signed in to the fake, and
// libcurl GETs for the raw alternative.

#include "BenchHome.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <atomic>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace ZbBench {

inline void setGlobal(const char* key, const std::string& value)
{
   OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), nullptr);
}

// Trusts the fake's authority and the broker's (written to root/ca.pem), points the
// connection at the broker and makes the log folder. Returns the authority file.
inline std::string trustFake(const BenchHome& home, const ZbTest::SarnServer& fake, ZbTest::RabbitBroker* broker)
{
   const std::string path = (home.root / "ca.pem").string();
   std::ofstream(path) << fake.authorityPem() << (broker ? broker->authorityPem() : std::string());
   setGlobal("HTTPSCAFile", path);
   setGlobal("AMQPPort", broker ? std::to_string(broker->port()) : std::string("1"));
   std::filesystem::create_directories(home.root / "logs");
   return path;
}

// A repository held for the program's life, signed in to the fake as "bench".
inline ZbSarn::RemoteProjectSpace& signedInRepository(const ZbTest::SarnServer& fake)
{
   static ZbSarn::RemoteProjectSpace* made = [&fake] {
      auto* space = new ZbSarn::RemoteProjectSpace;
      static const Zb::Ptr<ZbSarn::RemoteProjectSpace> held(space);
      iHTTPServer::ConnectionRequest to;
      to.host = L"127.0.0.1";
      to.port = fake.port();
      space->connect(to, LoggerHandle());
      space->signIn(Credentials(L"bench", L"bench password"));
      return space;
   }();
   return *made;
}

// A libcurl handle for GETs to the fake as "bench", trusting the authority file.
class RawClient
{
public:
   RawClient(const ZbTest::SarnServer& fake, const std::string& authority)
      : base_("https://127.0.0.1:" + std::to_string(fake.port()) + "/api/v2/"), handle_(curl_easy_init())
   {
      curl_easy_setopt(handle_, CURLOPT_CAINFO, authority.c_str());
      curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &keep);
      curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
      curl_easy_setopt(handle_, CURLOPT_USERPWD, "bench:bench password");
   }
   ~RawClient() { curl_easy_cleanup(handle_); }
   RawClient(const RawClient&) = delete;
   RawClient& operator=(const RawClient&) = delete;

   // The body of GET api/v2/<path>; empty on failure.
   const std::string& get(const std::string& path)
   {
      body_.clear();
      curl_easy_setopt(handle_, CURLOPT_URL, (base_ + path).c_str());
      if (curl_easy_perform(handle_) != CURLE_OK)
         body_.clear();
      return body_;
   }

private:
   static size_t keep(char* data, size_t size, size_t count, void* out)
   {
      static_cast<std::string*>(out)->append(data, size * count);
      return size * count;
   }

   std::string base_;
   CURL* handle_;
   std::string body_;
};

// A bare librabbitmq consumer of the broker's "notices" as the client account, parsing each
// body with nlohmann::json on a thread of its own; heard() counts them.
class RawConsumer
{
public:
   RawConsumer(ZbTest::RabbitBroker& broker, const std::string& authority) : connection_(amqp_new_connection())
   {
      amqp_socket_t* socket = amqp_ssl_socket_new(connection_);
      amqp_ssl_socket_set_cacert(socket, authority.c_str());
      amqp_ssl_socket_set_verify_hostname(socket, 0);
      if (amqp_socket_open(socket, "127.0.0.1", broker.port()) != AMQP_STATUS_OK ||
          amqp_login(connection_, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, broker.clientUser().c_str(),
                     broker.clientPassword().c_str())
                .reply_type != AMQP_RESPONSE_NORMAL)
         return;
      amqp_channel_open(connection_, 1);
      amqp_queue_declare_ok_t* declared = amqp_queue_declare(connection_, 1, amqp_empty_bytes, 0, 0, 1, 1, amqp_empty_table);
      queue_ = amqp_bytes_malloc_dup(declared->queue);
      amqp_queue_bind(connection_, 1, queue_, amqp_cstring_bytes("notices"), amqp_empty_bytes, amqp_empty_table);
      amqp_basic_consume(connection_, 1, queue_, amqp_empty_bytes, 0, 1, 1, amqp_empty_table);
      open_ = true;
      thread_ = std::thread([this] { run(); });
   }
   ~RawConsumer()
   {
      stop_ = true;
      if (thread_.joinable())
         thread_.join();
      if (open_) {
         amqp_bytes_free(queue_);
         amqp_connection_close(connection_, AMQP_REPLY_SUCCESS);
      }
      amqp_destroy_connection(connection_);
   }
   RawConsumer(const RawConsumer&) = delete;
   RawConsumer& operator=(const RawConsumer&) = delete;

   bool open() const { return open_; }
   std::atomic<int>& heard() { return heard_; }

private:
   void run()
   {
      while (!stop_) {
         amqp_maybe_release_buffers(connection_);
         amqp_envelope_t envelope;
         timeval poll{0, 100000};
         if (amqp_consume_message(connection_, &envelope, &poll, 0).reply_type != AMQP_RESPONSE_NORMAL)
            continue;
         const char* bytes = static_cast<const char*>(envelope.message.body.bytes);
         const nlohmann::json json = nlohmann::json::parse(bytes, bytes + envelope.message.body.len, nullptr, false);
         heard_ += json.is_object();
         amqp_destroy_envelope(&envelope);
      }
   }

   amqp_connection_state_t connection_;
   amqp_bytes_t queue_{};
   bool open_ = false;
   std::atomic<bool> stop_{false};
   std::atomic<int> heard_{0};
   std::thread thread_;
};

} // namespace ZbBench
