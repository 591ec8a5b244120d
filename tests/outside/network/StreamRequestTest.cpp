/*
 * Checks that streamRequest() saves a body to a file and returns a status that can be relied on. A
 * loopback server answers with whole, failed, cut or slow replies, and an HTTPFileSaver receives
 * the data. Success means status 200 and a complete file; otherwise no file may remain. Each file
 * is checked while its saver still exists, so the result has to be in place when the call returns,
 * not when the saver is destroyed.
 */
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/OSPrivate.h"

#include "OS/iUtils.h"
#include "fakes/HTTPTestServer.h"
#include "NetworkTestSupport.h"
#include "outside/utility/BackgroundTaskQueueBase.h"

#include "support/StatusTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/stat.h>

namespace {

using ZbTest::home;
using ZbTest::wide;
using ZbTest::exists;
using ZbTest::readFile;
using ZbTest::loopback;

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

// Failures write a log line; tests that cause them keep the output quiet.
struct Quiet
{
   // GoogleTest allows one capture of standard output at a time, so two of these must not overlap.
   Quiet() { testing::internal::CaptureStdout(); }
   ~Quiet() { testing::internal::GetCapturedStdout(); }
};

} // namespace

TEST(StreamRequest, SavesTheBodyOfASuccessfulReplyAndGivesItsStatus)
{
   HTTPTestServer peer([](const HTTPTestRequest& request) {
      HTTPTestReply reply;
      // The POST reply repeats the request body, so the saved file also proves that the body
      // reached the server.
      reply.body = request.method == "POST" ? "posted:" + request.body : std::string(100000, 'a');
      return reply;
   });
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());

   const std::string got = home() + "/got.wav";
   HTTPFileSaver getSaver(wide(got), 0, LoggerHandle());
   EXPECT_EQ(server->streamRequest(L"Cues/Download?CueID=7", L"", getSaver), 200);
   EXPECT_EQ(readFile(got), std::string(100000, 'a'));

   const std::string posted = home() + "/posted.txt";
   HTTPFileSaver postSaver(wide(posted), 0, LoggerHandle());
   // The same call with a body becomes a POST; its method is checked below.
   EXPECT_EQ(server->streamRequest(L"Cues/Download", L"CueID=7", postSaver), 200);
   EXPECT_EQ(readFile(posted), "posted:CueID=7");

   const std::vector<HTTPTestRequest> seen = peer.requests();
   ASSERT_EQ(seen.size(), 2u);
   EXPECT_EQ(seen[0].method, "GET") << "an empty body asks with a GET";
   // The path is passed without a leading slash, and the request line gains one.
   EXPECT_EQ(seen[0].target, "/Cues/Download?CueID=7");
   EXPECT_EQ(seen[1].method, "POST");
}

TEST(StreamRequest, AnErrorStatusMakesNoFile)
{
   HTTPTestServer peer([](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.status = 404;
      reply.body = "no such cue";
      return reply;
   });
   const std::string path = home() + "/missing.wav";
   HTTPFileSaver saver(wide(path), 0, LoggerHandle());
   // The server's own status comes back, so a caller can tell a 404 from a reply that never
   // arrived whole, which gives eNoReply.
   EXPECT_EQ(loopback(peer.port())->streamRequest(L"x", L"", saver), 404);
   EXPECT_FALSE(exists(path));
}

TEST(StreamRequest, ABodyThatIsNotSavedWholeIsNotASuccess)
{
   HTTPTestServer peer([](const HTTPTestRequest& request) {
      HTTPTestReply reply;
      reply.body = std::string(200000, 'b');
      // Both replies start as a 200, so the status line alone cannot tell the caller that the body
      // was not saved.
      if (request.target == "/cut")
         reply.delivery = HTTPTestReply::eDropMidBody;
      else {
         reply.delivery = HTTPTestReply::eSlow;
         // 200000 bytes in 50 pieces are 4000 bytes each; with 20 ms between them the reply lasts
         // about a second, which leaves time to cancel in the middle.
         reply.pieces = 50;
         reply.pauseMs = 20;
      }
      return reply;
   });
   const Zb::Ptr<iHTTPServer> server = loopback(peer.port());

   {
      // Declared before the saver and so destroyed after it, which keeps the saver's clean-up
      // inside the capture as well.
      Quiet quiet;
      const std::string cut = home() + "/cut.wav";
      HTTPFileSaver saver(wide(cut), 0, LoggerHandle());
      EXPECT_EQ(server->streamRequest(L"cut", L"", saver), iHTTPResponse::eNoReply) << "a 200 cut short";
      EXPECT_FALSE(exists(cut)) << "the partial file is gone";
   }

   ZbTest::StatusTask task;
   // streamRequest() is given no task, so `running` has to stay in scope during the call for the
   // cancellation to be noticed.
   BackgroundTaskQueueBase::RunningTask running(&task);
   const std::string cancelled = home() + "/cancelled.wav";
   struct Stopper : HTTPFileSaver
   {
      Stopper(const LightweightString<wchar_t>& path, ZbTest::StatusTask& task)
         : HTTPFileSaver(path, 0, LoggerHandle()), task_(task)
      {
      }
      bool handleData(unsigned long long offset, const Zb::Ptr<ByteBufferImpl>& data) override
      {
         // The user cancels once the first piece has arrived.
         task_.setStatus(iBackgroundTask::eStopped);
         // The data is still written and the base class's answer returned, so the transfer ends
         // because of the task's status and not because the saver refused a piece.
         return HTTPFileSaver::handleData(offset, data);
      }
      ZbTest::StatusTask& task_;
   } saver(wide(cancelled), task);
   EXPECT_EQ(server->streamRequest(L"slow", L"", saver), iHTTPResponse::eNoReply) << "a cancelled 200";
   EXPECT_FALSE(exists(cancelled));
}
