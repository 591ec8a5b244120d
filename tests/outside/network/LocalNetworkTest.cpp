/*
 * Exercises the network object over real sockets on this machine: a UDP listener, the list of
 * local addresses, raw uploads and a compressed reply. Datagrams go from sendTo over loopback to
 * the listener, which hands them to a Collector; arrival is not immediate, so the test polls the
 * locked list. The HTTP tests read what the peer recorded once the replies are in.
 */
#include "OSPrivate/OSPrivate.h"
#include "fakes/HTTPTestServer.h"
#include "outside/utility/ZbDataCompression.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

// Keeps every datagram it receives.
class Collector : public iNetMessageReceiver
{
public:
   bool receive(const Zb::Ptr<iMemHolder>& datagram, iTCPReceiveContext* context) override
   {
      std::lock_guard<std::mutex> hold(lock_);
      received_.emplace_back(static_cast<const char*>(datagram->getBuffer()), datagram->getUsed());
      peer_ = context->getPeerAddress();
      return true;
   }
   std::vector<std::string> received()
   {
      std::lock_guard<std::mutex> hold(lock_);
      return received_;
   }
   // Written in the same hold of lock_ as the list. Once received() has shown both datagrams, the
   // last peer_ is written too, which is why the test can read it directly after its wait.
   std::string peer_;

private:
   std::mutex lock_;
   std::vector<std::string> received_;
};

void sendTo(uint16_t port, const std::string& bytes)
{
   const int fd = socket(AF_INET, SOCK_DGRAM, 0);
   sockaddr_in address{};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   address.sin_port = htons(port);
   sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
   close(fd);
}

} // namespace

TEST(UDPListener, DeliversDatagramsUntilReleased)
{
   Collector collector;
   // Port 0 lets the system pick a free port, so the real number has to come from getPort().
   Zb::Ptr<iUDPListener> listener = OSPrivate()->network()->createUDPListener(0, iUDPListener::eReuseAddress, &collector);
   ASSERT_TRUE(listener);
   const uint16_t port = listener->getPort();
   ASSERT_NE(port, 0);
   sendTo(port, "first");
   // The explicit length keeps the trailing zero byte; built from the bare literal, the string
   // would stop at 6 bytes.
   sendTo(port, std::string("second\0", 7));
   ASSERT_TRUE(ZbTest::waitFor([&] { return collector.received().size() == 2; }));
   EXPECT_EQ(collector.received()[1], std::string("second\0", 7));
   EXPECT_EQ(collector.peer_, "127.0.0.1");

   // Declared before the listener that receives its address, so the listener is destroyed first.
   Collector sharing;
   const Zb::Ptr<iUDPListener> second = OSPrivate()->network()->createUDPListener(port, iUDPListener::eReuseAddress, &sharing);
   EXPECT_TRUE(second) << "flag 1 shares the port";
   Collector refused;
   EXPECT_FALSE(OSPrivate()->network()->createUDPListener(port, 0, &refused)) << "without it the port is taken";
   listener = Zb::Ptr<iUDPListener>();
}

TEST(LocalAddresses, AreTextsOfTheMachinesInterfacesWithoutLoopback)
{
   // A machine with nothing but loopback gives an empty list, and the test then passes without a
   // check.
   for (const IPAddress& address : OSPrivate()->network()->getLocalIPAddresses()) {
      const LightweightString<wchar_t>& text = address.asString();
      EXPECT_FALSE(text.empty());
      EXPECT_NE(std::wstring(text.c_str()), L"127.0.0.1");
      EXPECT_NE(std::wstring(text.c_str()), L"::1");
   }
}

TEST(Upload, SendsTheBytesWithTheirType)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer.port();
   request.params.options.push_back({L"X-Client", L"editor"});
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   // A zero byte in front and 0xff at the end: handling the data as text would cut it to nothing
   // or change the last byte.
   const std::string bytes("\x00\x01zz\xff", 5);
   const Zb::Ptr<iHTTPResponse> response = server->upload(bytes.data(), unsigned(bytes.size()), L"files/x", L"");
   ASSERT_TRUE(response);
   EXPECT_EQ(response->getStatus(), 200);
   server->upload("{}", 2, L"files/y", L"application/json");
   const auto seen = peer.requests();
   ASSERT_EQ(seen.size(), 2u);
   EXPECT_EQ(seen[0].method, "POST");
   EXPECT_EQ(seen[0].body, bytes);
   // The empty type passed above falls back to this one; a type that is given goes out as it
   // stands.
   EXPECT_EQ(seen[0].header("Content-Type"), "application/octet-stream");
   EXPECT_EQ(seen[0].header("X-Client"), "editor") << "the standing headers go too";
   EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
}

TEST(AcceptEncoding, IsAskedForAndTheReplyDecoded)
{
   const std::string plain = "{\"decoded\":true}";
   // HTTP's "deflate" coding means the zlib format, so this output can be served under that name.
   // It is declared before the peer, whose handler refers to it.
   const Zb::Ptr<iMemHolder> packed = ZbDataCompression::zlibCompress(plain.data(), unsigned(plain.size()), 9);
   HTTPTestServer peer([&](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.body.assign(static_cast<const char*>(packed->getBuffer()), packed->getUsed());
      reply.headers.emplace_back("Content-Encoding", "deflate");
      return reply;
   });
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer.port();
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   server->setStandingHeaders({{L"Accept-Encoding", L"gzip, deflate"}});
   const Zb::Ptr<iHTTPResponse> response = server->get(L"x");
   const Zb::Ptr<iMemHolder> body = response->getBody();
   ASSERT_TRUE(body);
   // The caller gets the unpacked text, so the decoding happens before getBody() hands the bytes
   // out.
   EXPECT_EQ(std::string(static_cast<char*>(body->getBuffer()), body->getUsed()), plain);
   EXPECT_EQ(peer.requests()[0].header("Accept-Encoding"), "gzip, deflate");
}
