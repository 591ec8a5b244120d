/*
 * Checks how JSONServer sits on top of an iHTTPServer: it passes path and body on, turns a
 * successful reply into a JSON::Element and remembers when the server could not be reached. Tests
 * of that logic alone bind a CannedServer through setServer, which needs no socket; the last two
 * talk to a loopback HTTPTestServer, so encoding, headers and a dropped connection are real. The
 * unreachable flag outlasts the request that set it, so the order of setServer, request and
 * isUnreachable matters.
 */
#include "OSPrivate/JSONServer.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/OSPrivate.h"

#include "OS/iUtils.h"

#include "fakes/HTTPTestServer.h"
#include "NetworkTestSupport.h"
#include "outside/utility/ByteBufferImpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using ZbTest::loopback;

// A connection that answers every request with one chosen status and body, and records
// what it was asked.
class CannedServer : public iHTTPServer
{
public:
   CannedServer(int status, const std::string& body) : status_(status), body_(body) {}

   Zb::Ptr<iHTTPResponse> post(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) override
   {
      return record("POST", path, body);
   }
   Zb::Ptr<iHTTPResponse> put(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& body) override
   {
      return record("PUT", path, body);
   }
   Zb::Ptr<iHTTPResponse> get(const LightweightString<wchar_t>& path) override { return record("GET", path, L""); }
   bool download(const LightweightString<wchar_t>&, HTTPFileSaver&, Zb::Ptr<iHTTPResponse>&) override { return false; }
   Zb::Ptr<iHTTPResponse> del(const LightweightString<wchar_t>& path) override { return record("DELETE", path, L""); }

   // The latest recorded call as method, path and body in UTF-8, joined by single spaces. A call
   // without a body therefore ends in a space: "DELETE api/v2/clips/1 ".
   std::string last;

private:
   class Response : public iHTTPResponse
   {
   public:
      Response(int status, const std::string& body) : status_(status)
      {
         // An empty body leaves body_ null, so getBody() returns a null pointer and not an empty
         // buffer. The {200, ""} case further down relies on this.
         if (!body.empty()) {
            Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(body.size())));
            std::memcpy(buffer->getBuffer(), body.data(), body.size());
            // The copy went through the raw pointer, so the length that getUsed() reports has to
            // be set by hand.
            buffer->setUsed(unsigned(body.size()));
            body_ = buffer;
         }
      }
      Zb::Ptr<iMemHolder> getBody() const override { return body_; }
      int getStatus() const override { return status_; }

   private:
      int status_;
      Zb::Ptr<iMemHolder> body_;
   };

   Zb::Ptr<iHTTPResponse> record(const char* method, const LightweightString<wchar_t>& path,
                                 const LightweightString<wchar_t>& body)
   {
      last = std::string(method) + " " + OS()->utils()->toUTF8(path).c_str() + " " + OS()->utils()->toUTF8(body).c_str();
      return Zb::Ptr<iHTTPResponse>(new Response(status_, body_));
   }

   int status_;
   std::string body_;
};

Zb::Ptr<iHTTPServer> canned(int status, const std::string& body = "")
{
   return Zb::Ptr<iHTTPServer>(new CannedServer(status, body));
}

} // namespace

TEST(JSONServer, OnlyNoReplyAndTimeoutMarkTheServerUnreachable)
{
   struct Case
   {
      int status;
      bool unreachable;
   };
   // The odd codes guard against simpler rules: "anything below 200" would wrongly mark 2, and
   // "anything but success" would mark 404 and 500, where the server did answer.
   const Case cases[] = {{0, true},    {1, true},    {408, true},  {200, false}, {201, false},
                         {206, false}, {404, false}, {500, false}, {204, false}, {2, false}};
   for (const Case& c : cases) {
      // A new object for each case, since a flag set by one would carry over.
      JSONServer server;
      server.setServer(canned(c.status));
      const Zb::Ptr<iHTTPResponse> response = server.del(L"x");
      ASSERT_TRUE(response);
      EXPECT_EQ(response->getStatus(), c.status) << "the response is returned in every case";
      EXPECT_EQ(server.isUnreachable(), c.unreachable) << "status " << c.status;
   }
}

TEST(JSONServer, TheFlagStaysUntilTheNextSetServer)
{
   JSONServer server;
   server.setServer(canned(0));
   server.getHTTP(L"x");
   // Has to hold first, or the cleared flag checked below would prove nothing about setServer.
   ASSERT_TRUE(server.isUnreachable());
   server.setServer(canned(200));
   EXPECT_FALSE(server.isUnreachable()) << "setServer clears it";
   server.setServer(canned(0));
   server.post(L"x", L"{}");
   server.setServer(canned(500));
   server.put(L"x", L"{}");
   EXPECT_FALSE(server.isUnreachable());
   server.setServer(canned(1));
   server.getHTTP(L"x");
   server.setServer(Zb::Ptr<iHTTPServer>()); // unbinding clears it too
   EXPECT_FALSE(server.isUnreachable());
}

TEST(JSONServer, WithoutAConnectionEverythingIsEmptyAndNothingMarked)
{
   const JSONServer server;
   EXPECT_FALSE(server.get(L"x"));
   EXPECT_FALSE(server.getHTTP(L"x"));
   EXPECT_FALSE(server.del(L"x"));
   EXPECT_FALSE(server.put(L"x", L"{}"));
   EXPECT_FALSE(server.post(L"x", L"{}"));
   // A null reply counts as a failure, but not as an unreachable server, because no server was
   // asked.
   EXPECT_FALSE(server.checkResponse(Zb::Ptr<iHTTPResponse>()));
   EXPECT_FALSE(server.isUnreachable());
}

TEST(JSONServer, PutAndPostTakeThePathFirstThenTheBody)
{
   JSONServer server;
   Zb::Ptr<iHTTPServer> connection = canned(200);
   // Borrowed pointer: connection keeps the object alive. The cast is unchecked and holds because
   // canned() creates a CannedServer.
   auto* recorder = static_cast<CannedServer*>(connection.get());
   server.setServer(connection);
   // Both parameters have the same type, so swapped arguments would compile; the recorder would
   // then show the JSON before the path.
   server.put(L"api/v2/clips/1", L"{\"a\":1}");
   EXPECT_EQ(recorder->last, "PUT api/v2/clips/1 {\"a\":1}");
   server.post(L"api/v2/clips", L"{\"b\":2}");
   EXPECT_EQ(recorder->last, "POST api/v2/clips {\"b\":2}");
   server.del(L"api/v2/clips/1");
   EXPECT_EQ(recorder->last, "DELETE api/v2/clips/1 ");
}

TEST(JSONServer, GetGivesAnElementOnlyForASuccessfulJSONReply)
{
   struct Case
   {
      int status;
      const char* body;
      bool element;
   };
   // An element needs a success status, a body and valid JSON together. The 500 case carries the
   // same body as the first one, so its status alone decides; a bare string such as "part" is
   // valid JSON too.
   const Case cases[] = {
      {200, R"({"id": 7})", true}, {201, R"([1])", true},          {206, R"("part")", true},
      {200, "", false},            {404, R"({"error": 1})", false}, {500, R"({"id": 7})", false},
      {200, "<html>", false},      {200, "{\"id\": ", false},       {0, "", false},
   };
   for (const Case& c : cases) {
      JSONServer server;
      server.setServer(canned(c.status, c.body));
      testing::internal::CaptureStdout();
      const Zb::Ptr<JSON::Element> element = server.get(L"x");
      std::fflush(stdout);
      // The capture ends before the checks, since gtest prints its own failures to stdout as well.
      const std::string logged = testing::internal::GetCapturedStdout();
      EXPECT_EQ(bool(element), c.element) << c.status << " " << c.body;
      // True for "<html>" alone: the empty bodies fail the test for a first character, and "part"
      // has status 206. The cut-off object starts with '{' and so needs the separate test below.
      const bool notJSON = c.status == 200 && c.body[0] != 0 && c.body[0] != '{' && c.body[0] != '[';
      const bool brokenJSON = c.status == 200 && std::string(c.body) == "{\"id\": ";
      if (notJSON || brokenJSON) {
         EXPECT_NE(logged.find("JSON::parse"), std::string::npos) << "a body that is not JSON is logged: " << c.body;
      }
   }
}

TEST(JSONServer, TalksJSONToARealServer)
{
   ZbTest::HTTPTestServer peer([](const ZbTest::HTTPTestRequest& request) {
      ZbTest::HTTPTestReply reply;
      if (request.target == "/api/v2/clips/7")
         reply.body = R"({"id": 7, "name": "Take \u00e9"})";
      else if (request.target == "/api/v2/missing") {
         reply.status = 404;
         reply.body = R"({"error": "no such thing"})";
      }
      else if (request.method == "POST") {
         reply.status = 201;
         reply.body = request.body;
      }
      return reply;
   });
   JSONServer server;
   server.setServer(loopback(peer.port()));

   const Zb::Ptr<JSON::Element> clip = server.get(L"api/v2/clips/7");
   ASSERT_TRUE(clip);
   EXPECT_EQ(clip->getInt("id"), 7);
   EXPECT_TRUE(clip->getWString("name") == L"Take \u00e9");

   EXPECT_FALSE(server.get(L"api/v2/missing")) << "an error status gives no element";
   const Zb::Ptr<iHTTPResponse> missing = server.getHTTP(L"api/v2/missing");
   ASSERT_TRUE(missing);
   EXPECT_EQ(missing->getStatus(), 404) << "the status stays readable";
   ASSERT_TRUE(missing->getBody());
   EXPECT_EQ(std::string(static_cast<const char*>(missing->getBody()->getBuffer()), missing->getBody()->getUsed()),
             R"({"error": "no such thing"})") << "with the server's error body";
   EXPECT_FALSE(server.isUnreachable());

   const Zb::Ptr<iHTTPResponse> created = server.post(L"api/v2/clips", L"{\"name\":\"\u00e9\"}");
   ASSERT_TRUE(created);
   EXPECT_EQ(created->getStatus(), 201);
   EXPECT_EQ(peer.requests().back().header("Content-Type"), "application/json; charset=utf-8");
   EXPECT_EQ(peer.requests().back().body, "{\"name\":\"\xC3\xA9\"}") << "sent as UTF-8";
}

TEST(JSONServer, AServerThatDropsTheConnectionIsUnreachable)
{
   ZbTest::HTTPTestServer peer([](const ZbTest::HTTPTestRequest&) {
      ZbTest::HTTPTestReply reply;
      reply.delivery = ZbTest::HTTPTestReply::eDropBeforeReply;
      return reply;
   });
   JSONServer server;
   server.setServer(loopback(peer.port()));
   testing::internal::CaptureStdout();
   EXPECT_FALSE(server.get(L"x"));
   // The text is not needed, but the call is: it ends the capture and gives stdout back.
   testing::internal::GetCapturedStdout();
   EXPECT_TRUE(server.isUnreachable());
}
