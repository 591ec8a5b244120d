#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

Zb::Ptr<iHTTPServer> connect(int port, iHTTPServer::ConnectionRequest request = {})
{
   request.host = L"127.0.0.1";
   request.port = port;
   return OSPrivate()->network()->createHTTPServer(request);
}

// A null response, a null body and an empty body all give an empty string, so a test that must
// tell them apart has to ask getBody() itself.
std::string bodyOf(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   return body ? std::string(static_cast<const char*>(body->getBuffer()), body->getUsed()) : std::string();
}

// A reply the handler builds from the target "/status/<n>".
HTTPTestReply statusReply(const HTTPTestRequest& request)
{
   HTTPTestReply reply;
   const std::string prefix = "/status/";
   // rfind with position 0 matches only at the very start. "/status/404" leaves "404", giving
   // status 404 and body "reply 404"; other targets keep the default status.
   if (request.target.rfind(prefix, 0) == 0)
      reply.status = std::stoi(request.target.substr(prefix.size()));
   reply.body = "reply " + std::to_string(reply.status);
   return reply;
}

// Failures write one log line each; tests that cause them keep the output quiet.
class QuietOutput
{
public:
   QuietOutput() { testing::internal::CaptureStdout(); }
   // Ends the capture even when a failed ASSERT leaves the test early; otherwise stdout would stay
   // redirected for the tests that follow.
   ~QuietOutput() { output(); }
   std::string output()
   {
      // A capture can be read back just once, so the first call stores the text and later calls,
      // the destructor's included, reuse it.
      if (!done_) {
         std::fflush(stdout);
         text_ = testing::internal::GetCapturedStdout();
         done_ = true;
      }
      return text_;
   }

private:
   bool done_ = false;
   std::string text_;
};

} // namespace

TEST(HTTPServer, HandsOverEveryStatusWithItsBody)
{
   HTTPTestServer peer(statusReply);
   const Zb::Ptr<iHTTPServer> server = connect(peer.port());
   ASSERT_TRUE(server);
   for (const int status : {200, 201, 206, 301, 400, 401, 404, 408, 500, 503}) {
      const Zb::Ptr<iHTTPResponse> response = server->get(LightweightString<wchar_t>(L"status/") +
                                                          std::to_wstring(status).c_str());
      ASSERT_TRUE(response) << status;
      EXPECT_EQ(response->getStatus(), status);
      EXPECT_EQ(bodyOf(response), "reply " + std::to_string(status)) << "error bodies are kept too";
   }
   EXPECT_EQ(peer.connectionCount(), 1u) << "one kept-alive connection for one thread's requests";
}

TEST(HTTPServer, SendsEachMethodWithItsBodyOptionsAndCredentials)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   iHTTPServer::ConnectionRequest request;
   request.credentials = Credentials(L"ed", L"s\u00e9cret");
   request.params.options = {{L"X-Client", L"Fable"}, {L"X-Empty", L""}};
   const Zb::Ptr<iHTTPServer> server = connect(peer.port(), request);
   ASSERT_TRUE(server);
   // One pooled handle serves them all, so each method must undo what the last one set.
   server->post(L"/a", L"{\"p\":1}");
   server->put(L"b", L"{\"q\":2}");
   server->get(L"c");
   server->del(L"d");
   // POST after DELETE would expose a leftover method name, just as GET after PUT would expose a
   // leftover body or Content-Type.
   server->post(L"e", L"{}");
   server->get(L"f");
   const std::vector<HTTPTestRequest> seen = peer.requests();
   ASSERT_EQ(seen.size(), 6u);
   const char* methods[] = {"POST", "PUT", "GET", "DELETE", "POST", "GET"};
   const char* targets[] = {"/a", "/b", "/c", "/d", "/e", "/f"};
   const char* bodies[] = {"{\"p\":1}", "{\"q\":2}", "", "", "{}", ""};
   for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(seen[i].method, methods[i]);
      EXPECT_EQ(seen[i].target, targets[i]);
      EXPECT_EQ(seen[i].body, bodies[i]);
      const bool sendsBody = seen[i].method == "POST" || seen[i].method == "PUT";
      EXPECT_EQ(seen[i].header("Content-Type"), sendsBody ? "application/json; charset=utf-8" : "") << i;
      EXPECT_EQ(seen[i].header("X-Client"), "Fable") << "options go as headers with every request";
      // The accented letter must go in as two bytes, C3 A9. That makes 10 bytes, hence the two
      // padding signs; as the single byte E9 there would be 9 bytes and no padding.
      EXPECT_EQ(seen[i].header("Authorization"), "Basic ZWQ6c8OpY3JldA==") << "ed:s\u00e9cret in UTF-8";
      // header() gives "" for an absent header as well, so presence has to be looked up in the
      // list itself.
      bool hasEmpty = false;
      for (const auto& header : seen[i].headers)
         hasEmpty = hasEmpty || header.first == "X-Empty";
      EXPECT_TRUE(hasEmpty) << "an option with an empty value is still sent";
   }
}

TEST(HTTPServer, OptionsThatAreNotHeadersAreNotSent)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   iHTTPServer::ConnectionRequest request;
   // Written out raw, the first value would end its line at \r\n and start a second header,
   // X-Injected. The option is dropped whole, so X-Bad does not arrive shortened either.
   request.params.options = {{L"X-Bad", L"a\r\nX-Injected: 1"}, {L"Bad Key", L"v"}, {L"X-Good", L"ok"}};
   QuietOutput quiet;
   const Zb::Ptr<iHTTPServer> server = connect(peer.port(), request);
   ASSERT_TRUE(server);
   server->get(L"x");
   const HTTPTestRequest seen = peer.requests().at(0);
   EXPECT_EQ(seen.header("X-Injected"), "");
   EXPECT_EQ(seen.header("X-Bad"), "");
   EXPECT_EQ(seen.header("X-Good"), "ok");
   EXPECT_NE(quiet.output().find("is not a header"), std::string::npos);
}

TEST(HTTPServer, EscapesWhatAURLMayNotHoldAndKeepsTheRest)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   const Zb::Ptr<iHTTPServer> server = connect(peer.port());
   // The space becomes %20 and the accented letter its two UTF-8 bytes, %C3%A9. The query signs
   // stay, and so does the existing %20, which would become %2520 if percent signs were escaped
   // again.
   server->get(L"files/My Clip \u00e9.mov?a=1&b=%20");
   EXPECT_EQ(peer.requests().at(0).target, "/files/My%20Clip%20%C3%A9.mov?a=1&b=%20");
}

TEST(HTTPServer, RefusesHostsThatAreNotAPlainNameOrAddress)
{
   // Pasted into a URL, several of these would change its meaning: '@' turns the text before it
   // into user info, '/' starts a path and '?' a query. Refusal is a null pointer at creation,
   // before a request can be sent.
   const wchar_t* hosts[] = {L"", L"evil.example@127.0.0.1", L"127.0.0.1/admin", L"host name", L"a?b", L"h\u00e9",
                             L"[127.0.0.1]"};
   for (std::size_t i = 0; i < std::size(hosts); ++i) {
      iHTTPServer::ConnectionRequest request;
      request.host = hosts[i];
      EXPECT_FALSE(OSPrivate()->network()->createHTTPServer(request)) << "host " << i;
   }
   for (const int port : {-1, 65536}) {
      iHTTPServer::ConnectionRequest request;
      request.host = L"127.0.0.1";
      request.port = port;
      EXPECT_FALSE(OSPrivate()->network()->createHTTPServer(request)) << port;
   }
   iHTTPServer::ConnectionRequest ipv6;
   ipv6.host = L"::1";
   EXPECT_TRUE(OSPrivate()->network()->createHTTPServer(ipv6)) << "IPv6 addresses are fine";
}

TEST(HTTPServer, ASlowBodyArrivesWhole)
{
   const std::string body(40000, 'x');
   HTTPTestServer peer([&](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.body = body;
      reply.delivery = HTTPTestReply::eSlow;
      reply.pieces = 5;
      reply.pauseMs = 40;
      return reply;
   });
   const Zb::Ptr<iHTTPResponse> response = connect(peer.port())->get(L"slow");
   EXPECT_EQ(response->getStatus(), 200);
   EXPECT_EQ(bodyOf(response), body);
}

TEST(HTTPServer, FailuresWithoutACompleteReplyHaveNoStatusAndNoBody)
{
   struct Case
   {
      HTTPTestReply::eDelivery delivery;
      int status;
   };
   // Losing the connection before the reply counts as no connection, although the peer had already
   // taken the request; losing it inside the body counts as no reply.
   const Case cases[] = {{HTTPTestReply::eDropBeforeReply, iHTTPResponse::eNoConnection},
                         {HTTPTestReply::eDropMidBody, iHTTPResponse::eNoReply}};
   for (const Case& c : cases) {
      HTTPTestServer peer([&](const HTTPTestRequest&) {
         HTTPTestReply reply;
         reply.body = std::string(10000, 'b');
         reply.delivery = c.delivery;
         return reply;
      });
      // Lives for one pass, because gtest allows one stdout capture at a time.
      QuietOutput quiet;
      const Zb::Ptr<iHTTPResponse> response = connect(peer.port())->get(L"x");
      ASSERT_TRUE(response) << "a failure still gives a response";
      EXPECT_EQ(response->getStatus(), c.status) << c.delivery;
      EXPECT_FALSE(response->getBody()) << "a partial body is not handed out";
      EXPECT_NE(quiet.output().find("HTTPServer: GET failed"), std::string::npos);
   }
}

TEST(HTTPServer, NobodyListeningGivesNoConnection)
{
   int port;
   {
      HTTPTestServer gone([](const HTTPTestRequest&) { return HTTPTestReply(); });
      port = gone.port();
   }
   QuietOutput quiet;
   const Zb::Ptr<iHTTPResponse> response = connect(port)->get(L"x");
   ASSERT_TRUE(response);
   EXPECT_EQ(response->getStatus(), iHTTPResponse::eNoConnection);
}

TEST(HTTPServer, ThreadsSendSideBySideOverOneConnectionObject)
{
   HTTPTestServer peer(statusReply);
   const Zb::Ptr<iHTTPServer> server = connect(peer.port());
   std::atomic<int> good{0};
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
         for (int i = 0; i < 20; ++i) {
            // Neighbouring threads ask for different codes at the same step, thread 0 for 200 then
            // 201, thread 1 for 201 then 200, so a reply swapped between them shows up as a
            // mismatch.
            const int status = 200 + (t + i) % 2;
            const Zb::Ptr<iHTTPResponse> response =
               server->get(LightweightString<wchar_t>(L"status/") + std::to_wstring(status).c_str());
            if (response && response->getStatus() == status && bodyOf(response) == "reply " + std::to_string(status))
               ++good;
         }
      });
   for (auto& thread : threads)
      thread.join();
   // 8 threads times 20 requests, read after the joins.
   EXPECT_EQ(good, 160);
   EXPECT_LE(peer.connectionCount(), 8u) << "connections are reused";
}
