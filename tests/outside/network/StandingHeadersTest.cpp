/*
 * Checks which headers reach the server and which hosts and ports a connection accepts. The header
 * tests send real requests to a loopback server and then read back what it recorded, so they judge
 * what was sent rather than what was stored. The last test covers the creation of a connection,
 * where a refused host or port gives a null server.
 */
#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

HTTPTestReply okReply(const HTTPTestRequest&)
{
   // A default reply has status 200, which the port test below relies on.
   return HTTPTestReply();
}

} // namespace

TEST(StandingHeaders, ReplaceTheConnectionsOptionsForEveryLaterRequest)
{
   HTTPTestServer peer(okReply);
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer.port();
   // An option given at creation goes out with requests until setStandingHeaders() replaces the
   // whole set.
   request.params.options.push_back({L"X-Client", L"editor"});
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   ASSERT_TRUE(server);

   server->get(L"before");
   server->setStandingHeaders({{L"Authorization", L"Bearer abc"}});
   server->get(L"after");
   server->post(L"posted", L"{}");
   server->setStandingHeaders({});
   server->get(L"cleared");

   const std::vector<HTTPTestRequest> seen = peer.requests();
   // An assertion rather than an expectation, because the lines below index into the list.
   ASSERT_EQ(seen.size(), 4u);
   EXPECT_EQ(seen[0].header("X-Client"), "editor");
   EXPECT_EQ(seen[0].header("Authorization"), "");
   // Requests 1 and 2 are "after" and "posted": the headers stay in force over several requests,
   // for GET and POST alike.
   for (int i : {1, 2}) {
      EXPECT_EQ(seen[i].header("Authorization"), "Bearer abc") << seen[i].target;
      EXPECT_EQ(seen[i].header("X-Client"), "") << "the new headers replace the old ones";
   }
   EXPECT_EQ(seen[2].header("Content-Type"), "application/json; charset=utf-8") << "a body still gets its type";
   EXPECT_EQ(seen[3].header("Authorization"), "") << "an empty list sends none";
}

TEST(StandingHeaders, AHeaderThatWouldBreakTheRequestIsLeftOut)
{
   HTTPTestServer peer(okReply);
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer.port();
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   // The capture covers only the setter, so the line naming the refused header has to be written
   // when the headers are set, not when a request is sent.
   testing::internal::CaptureStdout();
   // The CR LF inside the value would end the Authorization line and start a second header,
   // X-Injected. The whole header is dropped rather than trimmed, and its neighbour in the list is
   // still sent.
   server->setStandingHeaders({{L"Authorization", L"Bearer a\r\nX-Injected: 1"}, {L"X-Kept", L"yes"}});
   const std::string output = testing::internal::GetCapturedStdout();
   server->get(L"x");
   const HTTPTestRequest seen = peer.requests().at(0);
   EXPECT_EQ(seen.header("X-Injected"), "");
   EXPECT_EQ(seen.header("Authorization"), "");
   EXPECT_EQ(seen.header("X-Kept"), "yes");
   EXPECT_NE(output.find("Authorization"), std::string::npos) << output;
}

TEST(ConnectionRequest, AHostMayNameItsPort)
{
   HTTPTestServer peer(okReply);
   const std::wstring port = std::to_wstring(peer.port());
   iHTTPServer::ConnectionRequest request;
   // The port field keeps its default here, so the host text alone says where to connect.
   request.host = (L"127.0.0.1:" + port).c_str();
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);
   ASSERT_TRUE(server);
   EXPECT_EQ(server->get(L"x")->getStatus(), 200);

   struct Refused
   {
      std::wstring host;
      int32_t port;
   };
   // 65536 is one more than the highest port, 65535. The last entry is refused although its two
   // ports are equal: a port may be given in the host or in the field, not in both.
   const Refused refused[] = {
      {L"127.0.0.1:0", 0},
      {L"127.0.0.1:65536", 0},
      {L"127.0.0.1:http", 0},
      {L"127.0.0.1:", 0},
      {L"127.0.0.1:" + port, peer.port()}, // two ports
   };
   testing::internal::CaptureStdout();
   for (const Refused& r : refused) {
      iHTTPServer::ConnectionRequest bad;
      bad.host = r.host.c_str();
      bad.port = r.port;
      EXPECT_FALSE(OSPrivate()->network()->createHTTPServer(bad)) << std::string(r.host.begin(), r.host.end());
   }
   // Ends the capture and drops its text; only the null results matter here.
   testing::internal::GetCapturedStdout();

   iHTTPServer::ConnectionRequest bare;
   // The colons belong to the address, so the last one must not be taken as the start of a port.
   // Only creation is checked; no request is made.
   bare.host = L"::1";
   EXPECT_TRUE(OSPrivate()->network()->createHTTPServer(bare)) << "a bare IPv6 address names no port";
}
