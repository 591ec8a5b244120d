/*
 * Exercises HTTPFileSaver first by hand and then as the sink of a real download from a local test
 * server. Used by hand, a saver is opened with begin, fed offset and buffer pairs through
 * handleData, and closed with end; in a download the HTTP layer drives it. The recurring rule is
 * that a file exists afterwards only if the transfer succeeded or the file was there before the
 * saver. That rule is what lets a retry use the same path, since begin refuses an existing file.
 */
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/OSPrivate.h"

#include "OS/iUtils.h"
#include "fakes/HTTPTestServer.h"
#include "NetworkTestSupport.h"
#include "outside/utility/TaskLog.h"

#include "support/StatusTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using ZbTest::home;
using ZbTest::wide;
using ZbTest::exists;
using ZbTest::readFile;
using ZbTest::writeFile;
using ZbTest::loopback;

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;

// Copies the text into a new buffer. The constructor's size is only the capacity, so the used
// length has to be set separately for the saver to see any data.
Zb::Ptr<ByteBufferImpl> bufferOf(const std::string& text)
{
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(text.size())));
   std::memcpy(buffer->getBuffer(), text.data(), text.size());
   buffer->setUsed(unsigned(text.size()));
   return buffer;
}

using Task = ZbTest::StatusTask;

// Progress reports as the saver makes them.
struct Reports
{
   int count = 0;
   unsigned long long position = 0;
   unsigned long long total = 0;

   // Static, so that it can be passed as a plain function pointer; the object comes back through
   // the context. Position and total are overwritten each time, so they hold the last report.
   static void record(void* context, unsigned long long position, unsigned long long total)
   {
      auto* reports = static_cast<Reports*>(context);
      ++reports->count;
      reports->position = position;
      reports->total = total;
   }
};

} // namespace

TEST(HTTPFileSaver, WritesEachPieceAtItsOffset)
{
   const std::string path = home() + "/pieces.bin";
   HTTPFileSaver saver(wide(path), 0, LoggerHandle());
   ASSERT_TRUE(saver.begin(0));
   // Writing at offset 6 first leaves a gap that the next piece, six bytes long, fills exactly.
   EXPECT_TRUE(saver.handleData(6, bufferOf("world")));
   EXPECT_TRUE(saver.handleData(0, bufferOf("hello ")));
   saver.end();
   EXPECT_EQ(readFile(path), "hello world") << "pieces out of order land where they belong";
}

TEST(HTTPFileSaver, ReportsProgressToItsFunctionOrElseItsLog)
{
   Zb::Ptr<TaskLog> log(new TaskLog);
   HTTPFileSaver saver(wide(home() + "/progress.bin"), 0, LoggerHandle(Zb::Ptr<iTaskLog>(log)));
   ASSERT_TRUE(saver.begin(8));
   EXPECT_EQ(saver.getTotal(), 8u) << "begin's total replaces the constructor's";
   // Two of eight bytes gives the 0.25 expected from the log.
   ASSERT_TRUE(saver.handleData(0, bufferOf("ab")));
   EXPECT_DOUBLE_EQ(log->getProgress(), 0.25);
   EXPECT_TRUE(log->getProgressText().empty());

   Reports reports;
   saver.setProgressFunction(&Reports::record, &reports);
   ASSERT_TRUE(saver.handleData(2, bufferOf("cdef")));
   EXPECT_EQ(reports.count, 1);
   // The position is the end of the piece just written: offset 2 plus 4 bytes.
   EXPECT_EQ(reports.position, 6u);
   EXPECT_EQ(reports.total, 8u);
   EXPECT_DOUBLE_EQ(log->getProgress(), 0.25) << "the function replaces the log's report";
   saver.end();
}

TEST(HTTPFileSaver, WithoutATotalNothingIsReported)
{
   Reports reports;
   HTTPFileSaver saver(wide(home() + "/unknown.bin"), 0, LoggerHandle());
   saver.setProgressFunction(&Reports::record, &reports);
   // A total of 0 means the length is unknown. The data is still written, but the progress
   // function is not called.
   ASSERT_TRUE(saver.begin(0));
   EXPECT_TRUE(saver.handleData(0, bufferOf("data")));
   EXPECT_EQ(reports.count, 0);
   saver.end();
}

TEST(HTTPFileSaver, ACancelledTaskStopsWithoutWritingAndLeavesNoFile)
{
   const std::string path = home() + "/cancelled.bin";
   Task task;
   // The saver is never handed the task. It finds the cancellation through the task registered as
   // running here.
   BackgroundTaskQueueBase::RunningTask running(&task);
   HTTPFileSaver saver(wide(path), 0, LoggerHandle());
   ASSERT_TRUE(saver.begin(0));
   ASSERT_TRUE(saver.handleData(0, bufferOf("first")));
   task.setStatus(iBackgroundTask::eStopped);
   // The refused piece itself removes the file; neither end nor abort has been called.
   EXPECT_FALSE(saver.handleData(5, bufferOf("second")));
   EXPECT_FALSE(exists(path)) << "the partial file is removed";
   EXPECT_TRUE(HTTPFileSaver(wide(path), 0, LoggerHandle()).begin(0)) << "so a retry can create it again";
}

TEST(HTTPFileSaver, BeginRefusesAnExistingFileAndLeavesItAlone)
{
   const std::string path = home() + "/existing.bin";
   writeFile(path, "keep me");
   HTTPFileSaver saver(wide(path), 0, LoggerHandle());
   EXPECT_FALSE(saver.begin(0));
   // After a refused begin the saver has no file to write to, so data is refused too, and abort
   // must not touch the path.
   EXPECT_FALSE(saver.handleData(0, bufferOf("x")));
   saver.abort();
   EXPECT_EQ(readFile(path), "keep me") << "only a file the saver created is ever removed";
}

// Runs a download against a peer whose replies the test shapes by changing members before the
// request. Member order matters: the peer's handler reads the body, counter, delivery and status,
// so they are declared before the peer and destroyed after it, and the connection needs the peer's
// port.
class Download : public testing::Test
{
protected:
   // 100003 bytes, with a distinct tail so that a body cut short cannot pass for the whole.
   std::string body_ = std::string(100000, 'd') + "end";
   // Changed by the peer's handler and read by the test, hence atomic.
   std::atomic<int> replies_{0};
   // The first reply is delivered this way, later ones whole.
   HTTPTestReply::eDelivery first_ = HTTPTestReply::eWhole;
   int status_ = 200;
   HTTPTestServer peer_{[this](const HTTPTestRequest&) {
      HTTPTestReply reply;
      reply.status = status_;
      reply.body = status_ == 200 ? body_ : "{\"error\": \"gone\"}";
      // The increment yields the old value, so only the first request gets the chosen delivery. A
      // repeated request succeeds, which makes unwanted retries show up.
      reply.delivery = replies_++ == 0 ? first_ : HTTPTestReply::eWhole;
      if (reply.delivery == HTTPTestReply::eSlow) {
         reply.pieces = 10;
         reply.pauseMs = 20;
      }
      return reply;
   }};
   // Named after the running test, because a path left by another test would make begin fail.
   std::string path_ = home() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
   Zb::Ptr<iHTTPServer> server_ = loopback(peer_.port());
};

TEST_F(Download, SavesTheWholeBodyAndReportsProgress)
{
   first_ = HTTPTestReply::eSlow;
   Reports reports;
   HTTPFileSaver saver(wide(path_), 0, LoggerHandle());
   saver.setProgressFunction(&Reports::record, &reports);
   Zb::Ptr<iHTTPResponse> response;
   EXPECT_TRUE(server_->download(L"media/clip.mov", saver, response));
   ASSERT_TRUE(response);
   EXPECT_EQ(response->getStatus(), 200);
   EXPECT_FALSE(response->getBody()) << "the body went to the file";
   // Compared inside EXPECT_TRUE so that a failure does not print both large bodies.
   EXPECT_TRUE(readFile(path_) == body_) << "the whole body";
   EXPECT_GE(reports.count, 2) << "a slow body arrives in several pieces";
   EXPECT_EQ(reports.position, body_.size());
   EXPECT_EQ(reports.total, body_.size()) << "the announced length";
}

TEST_F(Download, AnEmptyBodyStillMakesItsFile)
{
   // An empty body brings no bytes to write, so creating the file cannot wait for the first data.
   body_.clear();
   HTTPFileSaver saver(wide(path_), 0, LoggerHandle());
   Zb::Ptr<iHTTPResponse> response;
   EXPECT_TRUE(server_->download(L"empty", saver, response));
   EXPECT_TRUE(exists(path_));
   EXPECT_EQ(readFile(path_), "");
}

TEST_F(Download, AnErrorStatusMakesNoFileAndKeepsTheErrorBody)
{
   // Any status other than 200 also switches the peer's body to the error text, which must end up
   // in the response and not in the file.
   status_ = 404;
   HTTPFileSaver saver(wide(path_), 0, LoggerHandle());
   Zb::Ptr<iHTTPResponse> response;
   EXPECT_FALSE(server_->download(L"missing", saver, response));
   ASSERT_TRUE(response);
   EXPECT_EQ(response->getStatus(), 404);
   ASSERT_TRUE(response->getBody());
   EXPECT_EQ(std::string(static_cast<const char*>(response->getBody()->getBuffer()), response->getBody()->getUsed()),
             "{\"error\": \"gone\"}");
   EXPECT_FALSE(exists(path_));
}

TEST_F(Download, ADroppedTransferRemovesItsPartialFileSoARetrySucceeds)
{
   first_ = HTTPTestReply::eDropMidBody;
   {
      // Scoped so that the first saver is gone before the retry opens the same path.
      HTTPFileSaver saver(wide(path_), 0, LoggerHandle());
      Zb::Ptr<iHTTPResponse> response;
      // Keeps the expected failure message out of the test output; the captured text is discarded.
      testing::internal::CaptureStdout();
      EXPECT_FALSE(server_->download(L"clip", saver, response));
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(response->getStatus(), iHTTPResponse::eNoReply);
      EXPECT_FALSE(exists(path_)) << "no partial file is left";
   }
   HTTPFileSaver retry(wide(path_), 0, LoggerHandle());
   Zb::Ptr<iHTTPResponse> response;
   EXPECT_TRUE(server_->download(L"clip", retry, response));
   EXPECT_TRUE(readFile(path_) == body_) << "the whole body";
}

TEST_F(Download, CancellingTheTaskStopsTheTransferAndRemovesTheFile)
{
   first_ = HTTPTestReply::eSlow;
   Task task;
   BackgroundTaskQueueBase::RunningTask running(&task);
   // The task is stopped as soon as the first piece has been written.
   HTTPFileSaver saver(wide(path_), 0, LoggerHandle());
   // Captures nothing, so it converts to a function pointer, and the task travels as the context.
   // The first report stops the task, and the saver then refuses the next piece.
   saver.setProgressFunction([](void* context, unsigned long long, unsigned long long) {
      static_cast<Task*>(context)->setStatus(iBackgroundTask::eStopped);
   }, &task);
   Zb::Ptr<iHTTPResponse> response;
   EXPECT_FALSE(server_->download(L"clip", saver, response));
   EXPECT_FALSE(exists(path_));
   // A second request would have been answered whole, so the count shows that cancelling is not
   // treated as a dropped connection.
   EXPECT_EQ(replies_, 1) << "the transfer was not tried again";
}
