/*
 * Keeps one thread per client connected to a message broker and hands each message body to the
 * receiver. run copies the target and generation under lock_, and listen works on those copies
 * without it, so a slow network call does not hold up isListening. setRequest and halt move the
 * generation on, and the thread drops its connection when it next compares. Calls to the receiver
 * are made under deliveryLock_ after a fresh check of the generation. Where both locks are needed,
 * deliveryLock_ is taken before lock_, and setRequest releases lock_ first to keep that order.
 */
#include "outside/network/AMQPMessager.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/network/NetworkServices.h"
#include "outside/network/NetworkSettings.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <random>
#include <set>
#include <sys/time.h>

namespace {

// How often the delivery thread looks whether it was re-pointed or stopped.
constexpr long kPollMicroseconds = 100 * 1000;

std::string utf8Of(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> utf8 = toUTF8(text);
   return std::string(utf8.c_str(), utf8.size());
}

void logLine(const std::string& text)
{
   OS()->utils()->log(("AMQPMessager: " + text + "\n").c_str(), nullptr);
}

// Whether the last call's reply was normal; otherwise a log line, and when the broker itself
// closed the channel or connection (a refusal), what was refused in `refused`.
bool rpcOK(amqp_connection_state_t connection, const char* what, std::string& refused)
{
   // This reads the outcome of the latest call on the connection, so rpcOK has to run before
   // another call is made on it.
   const amqp_rpc_reply_t reply = amqp_get_rpc_reply(connection);
   if (reply.reply_type == AMQP_RESPONSE_NORMAL)
      return true;
   std::string why;
   bool byBroker = false;
   if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION)
      why = amqp_error_string2(reply.library_error);
   else if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
      const auto* close = static_cast<amqp_channel_close_t*>(reply.reply.decoded);
      // reply_text is a counted byte string with no terminating zero, hence the explicit length.
      why = "channel closed by the broker (" + std::to_string(close->reply_code) + " " +
            std::string(static_cast<const char*>(close->reply_text.bytes), close->reply_text.len) + ")";
      byBroker = true;
   } else if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
      const auto* close = static_cast<amqp_connection_close_t*>(reply.reply.decoded);
      why = "connection closed by the broker (" + std::to_string(close->reply_code) + " " +
            std::string(static_cast<const char*>(close->reply_text.bytes), close->reply_text.len) + ")";
      byBroker = true;
   } else
      why = "unexpected reply";
   logLine(std::string(what) + " failed: " + why);
   // Left untouched for library errors, such as a lost connection, which are only logged; listen
   // passes a non-empty text on to refusedAMQP.
   if (byBroker)
      refused = std::string(what) + " failed: " + why;
   return false;
}

// Returns the prefix and 24 random hex digits, each taken from the low four bits of one draw. The
// clock is mixed into the seed because random_device may be deterministic on some platforms.
std::string makeIdentity()
{
   std::random_device seed;
   std::mt19937_64 random((uint64_t(seed()) << 32) ^ seed() ^
                          uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
   static const char hex[] = "0123456789abcdef";
   std::string id = "fable-";
   for (int i = 0; i < 24; ++i)
      id.push_back(hex[random() & 15]);
   return id;
}

// Checks the broker's certificate names the host: as an address when it is one, else as a
// name.
bool setExpectedHost(amqp_socket_t* socket, const std::string& host)
{
   // Has to happen before the socket is opened, since the handshake takes its verification
   // settings from this context. The parameters belong to the context and are not freed here.
   SSL_CTX* context = static_cast<SSL_CTX*>(amqp_ssl_socket_get_context(socket));
   if (!context)
      return false;
   X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
   unsigned char address[16];
   const bool isAddress = inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
   return isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                    : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
}

// The clients alive, halted by an exit handler registered after the TLS library's own, so
// that it runs first: no delivery thread may use the library while it is torn down.
std::mutex& liveLock()
{
   // Allocated once and never deleted, as is the set below: haltAll runs during process exit, when
   // ordinary statics may already have been destroyed.
   static std::mutex* lock = new std::mutex;
   return *lock;
}

std::set<AMQPMessager*>& live()
{
   static std::set<AMQPMessager*>* clients = new std::set<AMQPMessager*>;
   return *clients;
}

void haltAll()
{
   // Held throughout: a client going away meanwhile waits for its halt to end.
   std::lock_guard<std::mutex> hold(liveLock());
   for (AMQPMessager* client : live())
      client->halt();
}

} // namespace

AMQPMessager::AMQPMessager(const iHTTPServer::ConnectionRequest& request, iAMQPMessageReceiver* receiver)
   : receiver_(receiver), target_(targetOf(request))
{
   // Runs once, with the first client, even if several are constructed at the same time. Exit
   // handlers run in reverse order of registration, so the libraries must be initialised before
   // haltAll is registered.
   static const bool registered = [] {
      NetworkServices::initialiseLibraries();
      return std::atexit(haltAll) == 0;
   }();
   (void)registered;
   {
      // Entered before the thread starts, so that no running thread is unknown to haltAll.
      std::lock_guard<std::mutex> hold(liveLock());
      live().insert(this);
   }
   const std::string id = makeIdentity();
   // The identity is plain ASCII, so widening it character by character is exact.
   for (char c : id)
      identity_.push_back(wchar_t(c));
   // Started last: run uses the target, the locks and the flags at once.
   thread_ = std::thread(&AMQPMessager::run, this);
}

AMQPMessager::~AMQPMessager()
{
   // The thread is joined while the client is still in the set. Taking liveLock afterwards keeps
   // the members alive until a haltAll in progress has finished with them.
   halt();
   std::lock_guard<std::mutex> hold(liveLock());
   live().erase(this);
}

void AMQPMessager::halt()
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      // listen compares generations as well as the flag, and moving this on also wakes either wait
      // in run. Must not be called from the receiver's callbacks, because the delivery thread
      // would then join itself.
      ++generation_;
   }
   changed_.notify_all();
   // The destructor and haltAll may get here together; the second waits, then finds the thread no
   // longer joinable.
   std::lock_guard<std::mutex> joining(joinLock_);
   if (thread_.joinable())
      thread_.join();
}

AMQPMessager::Target AMQPMessager::targetOf(const iHTTPServer::ConnectionRequest& request)
{
   Target target;
   target.host = utf8Of(request.host);
   // A port outside 1 to 65535, including 0 for none given, becomes the standard AMQP port: 5671
   // with TLS, 5672 without.
   target.port = request.port > 0 && request.port <= 65535 ? request.port : (request.secure ? 5671 : 5672);
   target.user = utf8Of(request.credentials.getUserName());
   target.password = utf8Of(request.credentials.getPassword());
   target.secure = request.secure;
   return target;
}

void AMQPMessager::setRequest(const iHTTPServer::ConnectionRequest& request)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      target_ = targetOf(request);
      ++generation_;
      listening_ = false;
   }
   changed_.notify_all();
   // A delivery under way for the former request ends before this returns.
   std::lock_guard<std::mutex> wait(deliveryLock_);
}

bool AMQPMessager::isListening() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return listening_;
}

void AMQPMessager::run()
{
   std::chrono::milliseconds pause(500);
   std::unique_lock<std::mutex> hold(lock_);
   while (!stopping_) {
      if (target_.host.empty()) {
         const unsigned seen = generation_;
         // Without a host there is nothing to connect to. Comparing generations sends a spurious
         // wake-up back to sleep, while a new request ends the wait even if it came just before
         // it.
         changed_.wait(hold, [&] { return stopping_ || generation_ != seen; });
         continue;
      }
      const Target target = target_;
      const unsigned generation = generation_;
      hold.unlock();
      const bool listened = listen(target, generation);
      hold.lock();
      listening_ = false;
      if (listened)
         pause = std::chrono::milliseconds(500);
      // A new request is tried at once, but the pause keeps its grown length; only an attempt that
      // got as far as listening resets it.
      if (stopping_ || generation_ != generation)
         continue;
      // The connection failed: wait before trying again, unless re-pointed or stopped.
      changed_.wait_for(hold, pause, [&] { return stopping_ || generation_ != generation; });
      // Successive failures wait 500, 1000, 2000, 4000 and then 8000 ms each time.
      pause = std::min(pause * 2, std::chrono::milliseconds(8000));
   }
}

bool AMQPMessager::listen(const Target& target, unsigned generation)
{
   // Takes lock_ itself, so it must not be called with that lock held.
   const auto current = [&] {
      std::lock_guard<std::mutex> hold(lock_);
      return !stopping_ && generation_ == generation;
   };
   amqp_connection_state_t connection = amqp_new_connection();
   bool listened = false;
   amqp_socket_t* socket = nullptr;
   if (target.secure) {
      socket = amqp_ssl_socket_new(connection);
      if (socket) {
         const LightweightString<char> caFile = config_string(NetworkSettings::kHTTPSCAFile, "");
         const std::string authorities =
            caFile.empty() ? "/etc/ssl/certs/ca-certificates.crt" : std::string(caFile.c_str(), caFile.size());
         amqp_ssl_socket_set_verify_peer(socket, 1);
         // Checked through OpenSSL's own matching, which also knows addresses.
         amqp_ssl_socket_set_verify_hostname(socket, 0);
         if (amqp_ssl_socket_set_cacert(socket, authorities.c_str()) != AMQP_STATUS_OK || !setExpectedHost(socket, target.host)) {
            logLine("cannot use the authorities of " + authorities);
            // Treated below like a socket that could not be made, so no connection is attempted
            // without the certificate checks. The connection still owns the socket and frees it.
            socket = nullptr;
         }
      }
   } else
      socket = amqp_tcp_socket_new(connection);

   timeval timeout{10, 0};
   bool open = socket && amqp_socket_open_noblock(socket, target.host.c_str(), target.port, &timeout) == AMQP_STATUS_OK;
   if (socket && !open)
      logLine("cannot reach " + target.host + ":" + std::to_string(target.port));
   bool loggedIn = false;
   std::string refused; // why the broker would not let this client listen
   if (open) {
      // Virtual host "/", no channel limit of our own, frames of up to 128 KiB and a heartbeat
      // every 30 s, which exposes a dead peer even when no notices arrive.
      const amqp_rpc_reply_t login =
         amqp_login(connection, "/", 0, 131072, 30, AMQP_SASL_METHOD_PLAIN, target.user.c_str(), target.password.c_str());
      loggedIn = login.reply_type == AMQP_RESPONSE_NORMAL;
      if (!loggedIn) {
         const std::string why = "the broker at " + target.host + " refused the sign-in of \"" + target.user + "\"";
         logLine(why);
         refused = why;
      }
   }
   bool channel = false;
   amqp_bytes_t queue = amqp_empty_bytes;
   if (loggedIn) {
      amqp_channel_open(connection, 1);
      channel = rpcOK(connection, "opening a channel", refused);
   }
   if (channel) {
      // The empty name lets the broker choose one. The flags are, in order: not passive, not
      // durable, exclusive, deleted when unused.
      amqp_queue_declare_ok_t* declared = amqp_queue_declare(connection, 1, amqp_empty_bytes, 0, 0, 1, 1, amqp_empty_table);
      if (rpcOK(connection, "declaring a queue", refused) && declared) {
         // The name in the reply lies in memory the connection may recycle, so a copy is kept
         // until the end of listen.
         queue = amqp_bytes_malloc_dup(declared->queue);
         amqp_queue_bind(connection, 1, queue, amqp_cstring_bytes(kExchange), amqp_empty_bytes, amqp_empty_table);
         if (rpcOK(connection, "binding the queue", refused)) {
            amqp_basic_consume(connection, 1, queue, amqp_empty_bytes, 0, 1, 1, amqp_empty_table);
            listened = rpcOK(connection, "consuming", refused);
         }
      }
   }
   if (!refused.empty()) {
      // run retries after a refusal as after other failures, so the receiver may hear of the same
      // one at each attempt.
      std::lock_guard<std::mutex> delivering(deliveryLock_);
      if (current())
         receiver_->refusedAMQP(LightweightString<char>(refused.c_str()));
   }
   if (listened) {
      std::lock_guard<std::mutex> hold(lock_);
      // setRequest may have moved on while this was connecting; a plain true would then report the
      // former request's connection as the new one's.
      listening_ = generation_ == generation;
   }
   while (listened && current()) {
      amqp_maybe_release_buffers(connection);
      amqp_envelope_t envelope;
      timeval poll{0, kPollMicroseconds};
      // The timeout is the normal idle case: it returns after 100 ms so that current() is checked
      // again. No envelope was filled then, so there is none to destroy.
      const amqp_rpc_reply_t reply = amqp_consume_message(connection, &envelope, &poll, 0);
      if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
         continue;
      if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
         logLine("the connection to " + target.host + " ended");
         break;
      }
      Zb::Ptr<ByteBufferImpl> body(new ByteBufferImpl(unsigned(envelope.message.body.len)));
      // A buffer of another size, from a failed allocation or a length that does not fit unsigned,
      // means the message is dropped. It is not sent again, as consuming acknowledges
      // automatically.
      if (body->getSize() == envelope.message.body.len) {
         std::memcpy(body->getBuffer(), envelope.message.body.bytes, envelope.message.body.len);
         body->setUsed(unsigned(envelope.message.body.len));
         std::lock_guard<std::mutex> delivering(deliveryLock_);
         // Checked under deliveryLock_: either this sees the new generation and drops the message,
         // or setRequest waits until the delivery is done.
         if (current())
            receiver_->receiveAMQP(body);
      }
      amqp_destroy_envelope(&envelope);
   }
   // Every outcome passes through here, and each step is undone only if it was reached. Freeing
   // the empty queue name does nothing.
   amqp_bytes_free(queue);
   if (channel)
      amqp_channel_close(connection, 1, AMQP_REPLY_SUCCESS);
   if (loggedIn)
      amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
   amqp_destroy_connection(connection);
   return listened;
}
