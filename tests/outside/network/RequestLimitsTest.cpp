/*
 * Runs one table of replies against a loopback server and checks that each ends in the expected
 * status, body and log line. Each case starts its own server, sets both timeouts, then fetches the
 * reply either into memory with get() or into a file with download(). Standard output is captured
 * around the fetch, because the text of the failure line is part of what is checked. The size
 * limits are set once for the whole table, while the server and the timeouts are made anew for
 * each case.
 */
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"
#include "NetworkTestSupport.h"
#include "outside/utility/ZbDataCompression.h"

#include "support/GlobalSetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;
using ZbTest::replyOf;
using ZbTest::ScopedGlobalSetting;

// Gives an empty string both for a null response and for a response without a body, so callers can
// compare the result without checking first. The length comes from getUsed(), so zero bytes inside
// a body do not cut it short.
std::string bodyOf(const Zb::Ptr<iHTTPResponse>& response)
{
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   return body ? std::string(static_cast<const char*>(body->getBuffer()), body->getUsed()) : std::string();
}

// A small deflate-coded body that decodes to `bytes` zeros.
HTTPTestReply inflating(std::size_t bytes)
{
   // These are '0' characters, not zero bytes. One repeated character packs very tightly, so the
   // reply is small as sent and only passes a limit once it is decoded.
   const std::string zeros(bytes, '0');
   const Zb::Ptr<iMemHolder> packed = ZbDataCompression::zlibCompress(zeros.data(), unsigned(zeros.size()), 9);
   HTTPTestReply reply = replyOf(200, std::string(static_cast<const char*>(packed->getBuffer()), packed->getUsed()));
   reply.headers.emplace_back("Content-Encoding", "deflate");
   return reply;
}

struct LimitCase
{
   const char* name;
   HTTPTestReply reply;
   bool download; // streamed into a file rather than kept in memory
   int status;
   const char* logged; // in the failure's log line; "" for a reply that arrives whole
   // The default keeps the time limit out of the size cases; the slow cases override it with 1.
   int timeoutSecs = 60; // of the request, whatever its kind
};

} // namespace

// The limits are small here (64 KiB in memory, 1 MiB into a file, a second in all for the
// slow ones), so every case ends at once whatever the server keeps sending.
TEST(RequestLimits, EachKindOfReplyEndsAtItsLimitWithALogLine)
{
   const ScopedGlobalSetting replyLimit("HTTPReplyLimitKb", "64");
   const ScopedGlobalSetting downloadLimit("HTTPDownloadLimitMb", "1");
   // 64 * 1024 = 65536 bytes is exactly the 64 KiB limit and must still arrive whole. Adding "b"
   // makes 65537, the smallest body that has to be refused.
   const std::string atLimit(64 * 1024, 'a');
   const std::string slow(40, 's');
   const char* tooLarge = "reply larger than the limit of 64 KiB (HTTPReplyLimitKb)";
   const char* downloadTooLarge = "download larger than the limit of 1 MiB (HTTPDownloadLimitMb)";
   // The expected log text also tells which limit applied. A 404 to a download is held to the 64
   // KiB reply limit although its 65537 bytes are far below the 1 MiB for files. The inflating
   // bodies decode to 16 << 20 = 16777216 bytes, past both limits.
   LimitCase cases[] = {
      {"a body at the limit", replyOf(200, atLimit), false, 200, ""},
      {"a body past the limit", replyOf(200, atLimit + "b"), false, iHTTPResponse::eReplyTooLarge, tooLarge},
      {"an error body past the limit", replyOf(500, atLimit + "b"), false, iHTTPResponse::eReplyTooLarge, tooLarge},
      {"a body without end", replyOf(200, "endless ", HTTPTestReply::eEndless), false, iHTTPResponse::eReplyTooLarge,
       tooLarge},
      {"a small body inflating past the limit", inflating(16 << 20), false, iHTTPResponse::eReplyTooLarge, tooLarge},
      {"a body that never ends in time", replyOf(200, slow, HTTPTestReply::eSlow), false, iHTTPResponse::eNoReply,
       "no whole reply within 1 s (HTTPTimeoutSecs)", 1},
      {"a download past its limit", replyOf(200, std::string((1 << 20) + 1, 'd')), true, iHTTPResponse::eReplyTooLarge,
       downloadTooLarge},
      {"a download without end", replyOf(200, "endless ", HTTPTestReply::eEndless), true, iHTTPResponse::eReplyTooLarge,
       downloadTooLarge},
      {"a download inflating past its limit", inflating(16 << 20), true, iHTTPResponse::eReplyTooLarge, downloadTooLarge},
      {"a download's error body is a reply", replyOf(404, atLimit + "b"), true, iHTTPResponse::eReplyTooLarge, tooLarge},
      {"a download that never ends in time", replyOf(200, slow, HTTPTestReply::eSlow), true, iHTTPResponse::eNoReply,
       "no whole reply within 1 s (HTTPDownloadTimeoutSecs)", 1},
   };
   // A non-const reference, because the slow cases get their pieces and pause filled in below.
   for (LimitCase& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.reply.delivery == HTTPTestReply::eSlow) {
         // 2.5 bytes a second: never slow enough for the stall limit.
         c.reply.pieces = int(c.reply.body.size());
         // 40 bytes sent one at a time with 400 ms between them take about 16 seconds, so the
         // one-second limit is reached long before the body ends.
         c.reply.pauseMs = 400;
      }
      HTTPTestServer peer([&](const HTTPTestRequest&) { return c.reply; });
      // Both settings get the same value, so the setting named in the log line shows which of the
      // two the request obeyed.
      const ScopedGlobalSetting timeout("HTTPTimeoutSecs", std::to_string(c.timeoutSecs));
      const ScopedGlobalSetting downloadTimeout("HTTPDownloadTimeoutSecs", std::to_string(c.timeoutSecs));
      const Zb::Ptr<iHTTPServer> server = ZbTest::loopback(peer.port());
      server->setStandingHeaders({{L"Accept-Encoding", L"gzip, deflate"}});
      testing::internal::CaptureStdout();
      Zb::Ptr<iHTTPResponse> response;
      const std::string path = ZbTest::homeFile("download.bin");
      if (c.download) {
         HTTPFileSaver saver(ZbTest::wide(path), 0, LoggerHandle());
         // False in each download case, since the table holds only downloads that fail. The
         // response is still filled in, and the status is read from it below.
         EXPECT_FALSE(server->download(L"x", saver, response));
      }
      else
         response = server->get(L"x");
      std::fflush(stdout);
      const std::string logged = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(response);
      EXPECT_EQ(response->getStatus(), c.status);
      // Checked for plain requests too. The cases share one path, so a file left by one download
      // would also fail the cases after it.
      EXPECT_FALSE(ZbTest::exists(path)) << "no partial download stays";
      if (*c.logged) {
         EXPECT_FALSE(response->getBody()) << "nothing of a failed reply is handed out";
         EXPECT_NE(logged.find(std::string("HTTPServer: GET failed: ") + c.logged), std::string::npos) << logged;
      }
      else
         EXPECT_EQ(bodyOf(response), c.reply.body);
   }
}
