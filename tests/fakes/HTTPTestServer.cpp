/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS, whose replies come from
 * a handler and can be slow, cut short or endless. start opens the listening socket and a wake
 * pipe and runs acceptLoop on its own thread. Each accepted connection gets a further thread in
 * serve, which reads a request, records it, calls the handler and sends the reply, again and again
 * while the connection is kept. lock_ guards the connection list and the recorded requests. To
 * stop, one byte is written to the pipe and never read, so it wakes every thread polling there.
 */
#include "fakes/HTTPTestServer.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace ZbTest {

namespace {

constexpr std::size_t kMaxConnections = 32;
// Applies to each wait for data, so a whole request may take longer as long as bytes keep coming.
constexpr int kIdleMs = 5000;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
// Bounds the memory of long runs: later requests are still answered and counted in count_, but not
// kept.
constexpr std::size_t kKeptRequests = 10000;

const char* reasonOf(int status)
{
   switch (status) {
   case 200: return "OK";
   case 201: return "Created";
   case 204: return "No Content";
   case 206: return "Partial Content";
   case 400: return "Bad Request";
   case 401: return "Unauthorized";
   case 404: return "Not Found";
   case 408: return "Request Timeout";
   case 500: return "Internal Server Error";
   default: return "Status";
   }
}

std::string trim(const std::string& text)
{
   const std::size_t first = text.find_first_not_of(" \t");
   if (first == std::string::npos)
      return std::string();
   const std::size_t last = text.find_last_not_of(" \t");
   return text.substr(first, last - first + 1);
}

} // namespace

// Names are compared without regard to case and the first match wins. A missing header and an
// empty one both give an empty string.
std::string HTTPTestRequest::header(const std::string& name) const
{
   for (const auto& [key, value] : headers)
      if (strcasecmp(key.c_str(), name.c_str()) == 0)
         return value;
   return std::string();
}

struct HTTPTestServer::Tls
{
   SSL_CTX* context = nullptr;
   ~Tls() { SSL_CTX_free(context); }
};

// Held in live_ by unique_ptr, so its address stays put while its thread uses a plain pointer.
// That thread only shuts fd down; closing waits until it is joined, or the number could pass to
// another socket while the destructor still uses it.
struct HTTPTestServer::Connection
{
   int fd = -1;
   SSL* ssl = nullptr;
   std::string pending; // received and not yet used
   std::thread thread;
   std::atomic<bool> done{false};
};

HTTPTestServer::HTTPTestServer(Handler handler)
{
   start(std::move(handler));
}

HTTPTestServer::HTTPTestServer(Handler handler, const TestCertificate& certificate, int port)
   : tls_(new Tls)
{
   tls_->context = SSL_CTX_new(TLS_server_method());
   if (!tls_->context)
      throw std::runtime_error("HTTPTestServer: SSL_CTX_new");
   BIO* certificateBio = BIO_new_mem_buf(certificate.certificatePem.data(), int(certificate.certificatePem.size()));
   X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
   BIO_free(certificateBio);
   BIO* keyBio = BIO_new_mem_buf(certificate.keyPem.data(), int(certificate.keyPem.size()));
   EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
   BIO_free(keyBio);
   const bool ok = x509 && key && SSL_CTX_use_certificate(tls_->context, x509) == 1 &&
                   SSL_CTX_use_PrivateKey(tls_->context, key) == 1;
   X509_free(x509);
   EVP_PKEY_free(key);
   if (!ok)
      throw std::runtime_error("HTTPTestServer: server certificate not usable");
   start(std::move(handler), port);
}

void HTTPTestServer::start(Handler handler, int port)
{
   handler_ = std::move(handler);
   // A client that goes away mid-reply must not end the program.
   std::signal(SIGPIPE, SIG_IGN);
   listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   sockaddr_in address{};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   address.sin_port = htons(uint16_t(port));
   socklen_t length = sizeof address;
   // A fixed port is taken again at once after a former server's connections closed (their
   // TIME-WAIT), as a real server takes it; a server still listening there keeps it.
   const int reuse = 1;
   if (listener_ >= 0 && port != 0)
      setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
   // With port 0 the system picks a free port, and getsockname writes it into address, from which
   // port_ is read below.
   if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
       listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
       pipe2(wake_, O_CLOEXEC) != 0)
      throw std::runtime_error("HTTPTestServer: cannot listen on 127.0.0.1");
   port_ = ntohs(address.sin_port);
   acceptor_ = std::thread(&HTTPTestServer::acceptLoop, this);
}

// The acceptor is joined first, so no connection can be added once live_ is taken. Shutting the
// sockets down then frees threads blocked in a send or a TLS handshake, which do not watch the
// pipe.
HTTPTestServer::~HTTPTestServer()
{
   stopping_ = true;
   const char stop = 's';
   if (write(wake_[1], &stop, 1) != 1) {
      // The pipe is ours and empty; a failed write leaves the idle time-outs to end things.
   }
   acceptor_.join();
   std::list<std::unique_ptr<Connection>> connections;
   {
      std::lock_guard<std::mutex> hold(lock_);
      connections.swap(live_);
      for (auto& connection : connections)
         shutdown(connection->fd, SHUT_RDWR);
   }
   // Joined without lock_, because a connection's thread may still need it to record a request;
   // holding it here would deadlock.
   for (auto& connection : connections) {
      connection->thread.join();
      close(connection->fd);
   }
   close(listener_);
   close(wake_[0]);
   close(wake_[1]);
}

std::vector<HTTPTestRequest> HTTPTestServer::requests() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return requests_;
}

// Finished connections are moved out under the lock and joined after its release. done is the last
// thing a thread sets, so the join is short.
void HTTPTestServer::reapFinished()
{
   std::list<std::unique_ptr<Connection>> finished;
   {
      std::lock_guard<std::mutex> hold(lock_);
      for (auto it = live_.begin(); it != live_.end();) {
         auto next = std::next(it);
         if ((*it)->done)
            finished.splice(finished.end(), live_, it);
         it = next;
      }
   }
   for (auto& connection : finished) {
      connection->thread.join();
      close(connection->fd);
   }
}

void HTTPTestServer::acceptLoop()
{
   while (!stopping_) {
      reapFinished();
      std::size_t live;
      {
         std::lock_guard<std::mutex> hold(lock_);
         live = live_.size();
      }
      // At 32 live connections the listener is polled for nothing, and further clients wait in the
      // backlog instead of making poll return at once. The 100 ms limit brings the loop back to
      // reap and count again.
      pollfd waits[2] = {{wake_[0], POLLIN, 0}, {listener_, short(live < kMaxConnections ? POLLIN : 0), 0}};
      if (poll(waits, 2, 100) <= 0)
         continue;
      if (waits[0].revents)
         break;
      if (!(waits[1].revents & POLLIN))
         continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0)
         continue;
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ++connections_;
      auto connection = std::make_unique<Connection>();
      connection->fd = fd;
      Connection* raw = connection.get();
      std::lock_guard<std::mutex> hold(lock_);
      live_.push_back(std::move(connection));
      // A thread may set done before this assignment is complete. That is harmless, as only this
      // loop, and the destructor after joining it, reap connections.
      raw->thread = std::thread([this, raw] {
         serve(*raw);
         raw->done = true;
      });
   }
}

namespace {

// Waits until the connection has data, the server stops, or it has been idle too long.
bool waitReadable(int fd, SSL* ssl, int wake, int timeoutMs)
{
   // Decrypted bytes may already sit in the SSL object while the socket has nothing new; poll
   // alone would wait for data that has arrived.
   if (ssl && SSL_pending(ssl) > 0)
      return true;
   pollfd waits[2] = {{wake, POLLIN, 0}, {fd, POLLIN, 0}};
   return poll(waits, 2, timeoutMs) > 0 && !waits[0].revents && waits[1].revents;
}

bool receiveMore(int fd, SSL* ssl, int wake, std::string& into)
{
   if (!waitReadable(fd, ssl, wake, kIdleMs))
      return false;
   char buffer[16384];
   const long got = ssl ? SSL_read(ssl, buffer, sizeof buffer) : recv(fd, buffer, sizeof buffer, 0);
   if (got <= 0)
      return false;
   into.append(buffer, std::size_t(got));
   return true;
}

bool sendAll(int fd, SSL* ssl, const char* data, std::size_t size)
{
   while (size > 0) {
      // A send may take only part of the data, hence the loop. SSL_write takes an int length, so
      // one piece is held to 1 MiB.
      const long sent = ssl ? SSL_write(ssl, data, int(std::min<std::size_t>(size, 1 << 20)))
                            : send(fd, data, size, MSG_NOSIGNAL);
      if (sent <= 0)
         return false;
      data += sent;
      size -= std::size_t(sent);
   }
   return true;
}

// True when the stop pipe woke us before the pause ended.
bool pause(int wake, int ms)
{
   pollfd wait = {wake, POLLIN, 0};
   // Clamped to 0..1000 ms: 5000 waits one second, and a negative value, which poll would take as
   // no limit, does not wait.
   return poll(&wait, 1, std::clamp(ms, 0, 1000)) > 0;
}

} // namespace

// A malformed request line, oversized input or a failed read ends the connection without a reply.
void HTTPTestServer::serve(Connection& connection)
{
   const int fd = connection.fd;
   SSL* ssl = nullptr;
   if (tls_) {
      ssl = SSL_new(tls_->context);
      connection.ssl = ssl;
      if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
         SSL_free(ssl);
         shutdown(fd, SHUT_RDWR);
         return;
      }
   }
   std::string& pending = connection.pending;
   bool keepOpen = true;
   while (keepOpen && !stopping_) {
      // The request line and headers.
      std::size_t end;
      while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
         if (pending.size() > kMaxHeaderBytes || !receiveMore(fd, ssl, wake_[0], pending)) {
            keepOpen = false;
            break;
         }
      }
      if (!keepOpen)
         break;
      HTTPTestRequest request;
      const std::string head = pending.substr(0, end);
      // Bytes after the blank line stay in pending, as they belong to the body or to the next
      // request.
      pending.erase(0, end + 4);
      std::size_t lineEnd = head.find("\r\n");
      const std::string requestLine = head.substr(0, lineEnd);
      const std::size_t space1 = requestLine.find(' ');
      const std::size_t space2 = requestLine.find(' ', space1 + 1);
      if (space1 == std::string::npos || space2 == std::string::npos)
         break;
      request.method = requestLine.substr(0, space1);
      // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4
      // on, "/a".
      request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
      while (lineEnd != std::string::npos) {
         const std::size_t start = lineEnd + 2;
         lineEnd = head.find("\r\n", start);
         const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
         const std::size_t colon = line.find(':');
         if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
      }
      // The body, by its announced length.
      const std::string lengthText = request.header("Content-Length");
      const std::size_t length = lengthText.empty() ? 0 : std::strtoul(lengthText.c_str(), nullptr, 10);
      if (length > kMaxBodyBytes)
         break;
      while (pending.size() < length) {
         if (!receiveMore(fd, ssl, wake_[0], pending)) {
            keepOpen = false;
            break;
         }
      }
      if (!keepOpen)
         break;
      request.body = pending.substr(0, length);
      pending.erase(0, length);
      if (strcasecmp(request.header("Connection").c_str(), "close") == 0)
         keepOpen = false;

      ++count_;
      {
         std::lock_guard<std::mutex> hold(lock_);
         if (requests_.size() < kKeptRequests)
            requests_.push_back(request);
      }
      // Called without lock_, so the handler may itself call requests(). Handlers of different
      // connections can run at the same time.
      const HTTPTestReply reply = handler_(request);
      if (reply.delivery == HTTPTestReply::eDropBeforeReply)
         break;

      // An endless body ends only with the connection.
      if (reply.delivery == HTTPTestReply::eEndless)
         keepOpen = false;
      std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
      if (reply.delivery != HTTPTestReply::eEndless)
         headers += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      for (const auto& [key, value] : reply.headers)
         headers += key + ": " + value + "\r\n";
      if (!keepOpen)
         headers += "Connection: close\r\n";
      headers += "\r\n";

      bool sent = true;
      switch (reply.delivery) {
      case HTTPTestReply::eWhole:
         headers += reply.body;
         sent = sendAll(fd, ssl, headers.data(), headers.size());
         break;
      case HTTPTestReply::eSlow: {
         sent = sendAll(fd, ssl, headers.data(), headers.size());
         const int pieces = std::max(1, reply.pieces);
         // Rounded up, so no more than the asked number of pieces is sent: 10 bytes in 3 pieces go
         // as 4, 4 and 2.
         const std::size_t step = (reply.body.size() + std::size_t(pieces) - 1) / std::size_t(pieces);
         for (std::size_t at = 0; sent && at < reply.body.size(); at += step) {
            if (pause(wake_[0], reply.pauseMs))
               sent = false;
            else
               sent = sendAll(fd, ssl, reply.body.data() + at, std::min(step, reply.body.size() - at));
         }
         break;
      }
      case HTTPTestReply::eDropMidBody:
         // Content-Length still announces the whole body, so the client can tell it was cut: of 7
         // bytes it gets 3.
         headers.append(reply.body, 0, reply.body.size() / 2);
         sendAll(fd, ssl, headers.data(), headers.size());
         sent = false;
         break;
      case HTTPTestReply::eEndless:
         sent = sendAll(fd, ssl, headers.data(), headers.size());
         // Repeats the body until the client goes away or the server stops. An empty body is left
         // out, as it would spin without sending anything.
         while (sent && !reply.body.empty() && !stopping_)
            sent = sendAll(fd, ssl, reply.body.data(), reply.body.size());
         break;
      case HTTPTestReply::eDropBeforeReply:
         break;
      }
      if (!sent)
         break;
   }
   if (ssl) {
      SSL_free(ssl);
      connection.ssl = nullptr;
   }
   // Shows the client the end at once, while the close is left to reapFinished or the destructor.
   shutdown(fd, SHUT_RDWR);
}

} // namespace ZbTest
