/*
 * Posts four bodies to a local test server and checks the Content-Type that the client chose for
 * each by looking at the body's text. The server records requests in the order they are sent, so
 * each can be matched to its case by index.
 */
#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"

#include <gtest/gtest.h>

#include <string>

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

TEST(BodyType, JSONGoesAsJSONAndEveryOtherBodyAsAForm)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer.port();
   const Zb::Ptr<iHTTPServer> server = OSPrivate()->network()->createHTTPServer(request);

   const std::pair<const wchar_t*, const char*> cases[] = {
      {L"{\"a\":1}", "application/json; charset=utf-8"},
      {L" [1,2]", "application/json; charset=utf-8"},
      {L"grant_type=password&username=ann%40example.com", "application/x-www-form-urlencoded"},
      {L"", "application/x-www-form-urlencoded"},
   };
   for (const auto& [body, type] : cases)
      server->post(L"Account/Token", body);
   const std::vector<HTTPTestRequest> seen = peer.requests();
   // Fatal on a mismatch, because the loop uses the index of a request to look up its case.
   ASSERT_EQ(seen.size(), std::size(cases));
   for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i].header("Content-Type"), cases[i].second) << seen[i].body;
}
