/*
 * Checks partial reads in two forms: getRange returns the bytes as the reply's body, while
 * getRangeInto writes them to the caller's buffer and counts them in received. Both report the
 * size of the whole resource through total. rangeReply plays a server that honours ranges;
 * handlers inside the tests play servers that ignore them, send too much or send other bytes.
 * Replies that contradict the request come back as eNoReply.
 */
#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"
#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZbTest::loopback;

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

const std::string kResource = "0123456789abcdefghij"; // 20 bytes

// Serves kResource, honouring "Range: bytes=first-last" as a server that reads ranges does.
HTTPTestReply rangeReply(const HTTPTestRequest& request)
{
   HTTPTestReply reply;
   const std::string range = request.header("Range");
   if (range.rfind("bytes=", 0) != 0) {
      reply.body = kResource;
      return reply;
   }
   // "bytes=10-14" has its dash at index 8, so two characters from index 6 give 10 and the rest
   // gives 14. Both ends must be present, since std::stoul throws on an empty string.
   const std::size_t dash = range.find('-');
   const std::size_t first = std::stoul(range.substr(6, dash - 6));
   std::size_t last = std::stoul(range.substr(dash + 1));
   if (first >= kResource.size()) {
      reply.status = 416;
      reply.headers.push_back({"Content-Range", "bytes */" + std::to_string(kResource.size())});
      return reply;
   }
   // Both ends are inclusive. Offset 16 with count 100 asks for 16-115; the end is cut to 19,
   // which leaves 19 - 16 + 1 = 4 bytes and "bytes 16-19/20".
   last = std::min(last, kResource.size() - 1);
   reply.status = 206;
   reply.body = kResource.substr(first, last - first + 1);
   reply.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                std::to_string(kResource.size())});
   return reply;
}

std::string bodyOf(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   return body ? std::string(static_cast<const char*>(body->getBuffer()), body->getUsed()) : std::string();
}

} // namespace

TEST(RangedRead, AsksForTheBytesAndLearnsTheWholeSize)
{
   HTTPTestServer peer(rangeReply);
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());
   ASSERT_TRUE(server);

   struct Case
   {
      uint64_t offset;
      uint32_t count;
      int status;
      std::string body;
   };
   const Case cases[] = {
      {0, 4, 206, "0123"},
      {10, 5, 206, "abcde"},
      {16, 100, 206, "ghij"}, // fewer at the end
      {20, 4, 416, ""},       // past the end
   };
   for (const Case& c : cases) {
      uint64_t total = 0;
      const Zb::Ptr<iHTTPResponse> response = server->getRange(L"track.mp3", c.offset, c.count, total);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->getStatus(), c.status) << "offset " << c.offset;
      EXPECT_EQ(bodyOf(response), c.body) << "offset " << c.offset;
      EXPECT_EQ(total, kResource.size()) << "the total comes from Content-Range, offset " << c.offset;

      // The same straight into a buffer of the caller's.
      std::string buffer(c.count, '.');
      // Starting at 99, and with total reset to 0, a call that leaves its outputs untouched fails
      // the checks.
      uint32_t received = 99;
      total = 0;
      const Zb::Ptr<iHTTPResponse> direct = server->getRangeInto(L"track.mp3", c.offset, buffer.data(), c.count, received, total);
      ASSERT_TRUE(direct);
      EXPECT_EQ(direct->getStatus(), c.status) << "offset " << c.offset;
      EXPECT_EQ(buffer.substr(0, received), c.body) << "offset " << c.offset;
      EXPECT_EQ(bodyOf(direct), "") << "the bytes are not kept twice";
      EXPECT_EQ(total, kResource.size());
   }
   EXPECT_EQ(peer.requests().front().header("Range"), "bytes=0-3");
}

TEST(RangedRead, ABufferIsNeverFilledPastItsRoom)
{
   // A server that answers a range with more bytes than were asked for.
   HTTPTestServer peer([](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.status = 206;
      reply.body = kResource;
      reply.headers.push_back({"Content-Range", "bytes 0-19/20"});
      return reply;
   });
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());
   // Twice the room the call is told about: the upper four dots are a guard that a 20-byte reply
   // written without a limit would overwrite.
   std::string buffer(8, '.');
   uint32_t received = 99;
   uint64_t total = 0;
   testing::internal::CaptureStdout();
   const Zb::Ptr<iHTTPResponse> response = server->getRangeInto(L"track.mp3", 0, buffer.data(), 4, received, total);
   testing::internal::GetCapturedStdout();
   // The oversized reply is refused as a whole, not cut down to the 4 bytes asked for.
   EXPECT_EQ(response->getStatus(), iHTTPResponse::eNoReply);
   EXPECT_EQ(received, 0u);
   EXPECT_EQ(buffer.substr(4), "....") << "nothing written past the room given";
}

TEST(RangedRead, AServerThatIgnoresRangesGivesTheWholeBody)
{
   HTTPTestServer peer([](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.body = kResource;
      return reply;
   });
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());
   uint64_t total = 0;
   const Zb::Ptr<iHTTPResponse> response = server->getRange(L"track.mp3", 5, 4, total);
   // The body starts at byte 0 and not at the offset 5 asked for, so a caller has to tell 200 from
   // 206 before placing the bytes. With no Content-Range here, the total matches the body's
   // length.
   EXPECT_EQ(response->getStatus(), 200);
   EXPECT_EQ(bodyOf(response), kResource);
   EXPECT_EQ(total, kResource.size());

   char buffer[4];
   uint32_t received = 99;
   const Zb::Ptr<iHTTPResponse> whole = server->getRangeInto(L"track.mp3", 5, buffer, 4, received, total);
   EXPECT_EQ(whole->getStatus(), 200);
   // Nothing is counted as delivered to the buffer, because these are not the bytes asked for.
   EXPECT_EQ(received, 0u);
   EXPECT_EQ(bodyOf(whole), kResource) << "the whole body stays in the reply";
}

TEST(RangedRead, BytesFromElsewhereThanAskedAreRefused)
{
   HTTPTestServer peer([](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.status = 206;
      reply.body = "0123";
      reply.headers.push_back({"Content-Range", "bytes 0-3/20"});
      return reply;
   });
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());
   // Not zero at the start, so the 0 expected below shows that the call cleared it.
   uint64_t total = 7;
   testing::internal::CaptureStdout();
   // Asks for bytes 8-11 and is sent 0-3. The length matches, so only the start named in
   // Content-Range gives the mismatch away.
   const Zb::Ptr<iHTTPResponse> response = server->getRange(L"track.mp3", 8, 4, total);
   const std::string output = testing::internal::GetCapturedStdout();
   EXPECT_EQ(response->getStatus(), iHTTPResponse::eNoReply) << "a reader would put them in the wrong place";
   EXPECT_EQ(total, 0u);
   EXPECT_NE(output.find("ranged GET"), std::string::npos) << output;
}

TEST(RangedRead, LaterRequestsOfTheConnectionAskForNoRange)
{
   HTTPTestServer peer(rangeReply);
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());
   uint64_t total = 0;
   // If "bytes=2-3" were sent again with the plain get, rangeReply would answer 206 with "23" in
   // place of the whole resource.
   server->getRange(L"track.mp3", 2, 2, total);
   const Zb::Ptr<iHTTPResponse> whole = server->get(L"track.mp3");
   EXPECT_EQ(whole->getStatus(), 200) << "the range must not stick to the reused handle";
   EXPECT_EQ(bodyOf(whole), kResource);
}
