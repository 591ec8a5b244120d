/*
 * Streams one fixed 600 KiB resource from an HTTP server run by the test itself and checks the
 * bytes, the request counts and the saved files. The server answers from the same string the tests
 * compare with, so a misplaced block shows as a mismatch. A test starts a peer, connects to it,
 * makes a streaming file over that connection and then reads or saves. Saves go to the HOME
 * folder, and those that refuse an existing target need a name not yet taken there.
 */
#include "outside/importexport/StreamingFile.h"

#include "OSPrivate/OSPrivate.h"
#include "fakes/HTTPTestServer.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/StringConversion.h"

#include "support/Files.h"
#include "support/StatusTask.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;
using ZbTest::home;
using ZbTest::readFile;
using ZbTest::wide;
using ZbTest::writeFile;

// 600 KiB of a pattern that shows where every byte came from.
const std::string& resource()
{
   // Built once on the first call, even if the server's handler and a test reach it together; both
   // then share the one string by reference.
   static const std::string bytes = [] {
      std::string text(600 * 1024, '\0');
      // The i / 251 term breaks the 256-byte period that i * 7 alone would have. Byte 0 is 0, byte
      // 256 is (1792 + 1) & 0xFF = 1, and byte 262144, the first after 256 KiB, comes to 1044 &
      // 0xFF = 20.
      for (std::size_t i = 0; i < text.size(); ++i)
         text[i] = char((i * 7 + i / 251) & 0xFF);
      return text;
   }();
   return bytes;
}

// Serves resource() at any path, reading ranges unless told not to; "/cut" drops the
// connection in the middle of every reply after the first.
class Peer
{
public:
   // The handler holds this, so a Peer has to stay at one address for as long as server_ lives.
   explicit Peer(bool ranges = true)
      : server_([this, ranges](const HTTPTestRequest& request) { return reply(request, ranges); })
   {
   }

   Zb::Ptr<iHTTPServer> connect() const
   {
      iHTTPServer::ConnectionRequest request;
      request.host = L"127.0.0.1";
      request.port = server_.port();
      return OSPrivate()->network()->createHTTPServer(request);
   }

   std::size_t requests() const { return server_.requestCount(); }

private:
   HTTPTestReply reply(const HTTPTestRequest& request, bool ranges)
   {
      HTTPTestReply reply;
      const std::string& bytes = resource();
      const std::string range = request.header("Range");
      if (!ranges || range.rfind("bytes=", 0) != 0) {
         reply.body = bytes;
         return reply;
      }
      // Both ends of the range must be given, since std::stoul throws on an empty one. For
      // "bytes=262144-524287" the dash is at 12, first is 262144, and the body is 262144 bytes
      // long.
      const std::size_t dash = range.find('-');
      const std::size_t first = std::stoul(range.substr(6, dash - 6));
      // A range may run past the end: 524288-786431 is cut to 614399, which leaves 90112 bytes.
      const std::size_t last = std::min<std::size_t>(std::stoul(range.substr(dash + 1)), bytes.size() - 1);
      if (first >= bytes.size()) {
         reply.status = 416;
         reply.headers.push_back({"Content-Range", "bytes */" + std::to_string(bytes.size())});
         return reply;
      }
      reply.status = 206;
      reply.body = bytes.substr(first, last - first + 1);
      reply.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                   std::to_string(bytes.size())});
      // A range from byte 0 arrives whole, so a reader has the size and some data before a later
      // reply breaks off.
      if (request.target == "/cut" && first != 0)
         reply.delivery = HTTPTestReply::eDropMidBody;
      return reply;
   }

   HTTPTestServer server_;
};

// Partial files left in HOME.
std::size_t partialFiles()
{
   std::size_t count = 0;
   // Looks at the direct entries of HOME only, which is where the tests put their targets.
   for (const auto& entry : std::filesystem::directory_iterator(home()))
      if (entry.path().filename().string().find(".part") != std::string::npos)
         ++count;
   return count;
}

struct Quiet
{
   // Holds back stdout for the scope and drops the text. GoogleTest allows one capture at a time,
   // so two of these must not overlap.
   Quiet() { testing::internal::CaptureStdout(); }
   ~Quiet() { testing::internal::GetCapturedStdout(); }
};

} // namespace

TEST(StreamingFile, NeedsAConnectionAndAPath)
{
   Peer peer;
   EXPECT_FALSE(StreamingFile::create(Zb::Ptr<iHTTPServer>(), L"a.mp3", L"a.mp3", L"", 0));
   EXPECT_FALSE(StreamingFile::create(peer.connect(), L"", L"a.mp3", L"", 0));
   EXPECT_EQ(peer.requests(), 0u) << "making the file asks nothing yet";
}

TEST(StreamingFile, ReadsInOrderCostOneRequestPerBlock)
{
   Peer peer;
   const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"Virtual:X a.mp3", L"", 0);
   ASSERT_TRUE(file);
   EXPECT_EQ(file->getFileName(), L"Virtual:X a.mp3");
   EXPECT_EQ(file->getSize(), resource().size());

   std::string read;
   // The buffer size does not divide the block size: full reads would reach 200000 to 300000 on
   // the third call, across the block edge at 262144.
   char buffer[100000];
   for (uint32_t n; (n = file->read(buffer, sizeof(buffer))) != 0;)
      read.append(buffer, n);
   EXPECT_EQ(read, resource());
   EXPECT_EQ(file->getPosition(), resource().size());
   // 614400 bytes are two blocks of 262144 and one of 90112, so getSize above must not cost a
   // request of its own.
   EXPECT_LE(peer.requests(), 3u) << "600 KiB in blocks of 256 KiB";
}

TEST(StreamingFile, ReadsAtAnyPositionAndStopsAtTheEnd)
{
   for (const bool ranges : {true, false}) {
      Peer peer(ranges);
      const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", L"", 0);
      char buffer[1000];
      // Forward into the second block, back to the first, then across their edge with one byte
      // before it and 999 after, and last a read that only 10 bytes can answer.
      const uint64_t positions[] = {300000, 5, 262143, resource().size() - 10};
      for (const uint64_t position : positions) {
         const uint32_t n = file->readAt(position, buffer, sizeof(buffer));
         const std::size_t expected = std::min<std::size_t>(sizeof(buffer), resource().size() - position);
         ASSERT_EQ(n, expected) << position << (ranges ? " ranged" : " whole");
         EXPECT_EQ(std::string(buffer, n), resource().substr(position, n)) << position;
      }
      EXPECT_EQ(file->readAt(resource().size(), buffer, sizeof(buffer)), 0u);
      EXPECT_FALSE(file->write(buffer, 1)) << "read-only";
      if (!ranges) {
         EXPECT_EQ(peer.requests(), 1u) << "a server without ranges sends the whole file once";
      }
   }
}

TEST(StreamingFile, SaveAsCopiesTheWholeResource)
{
   Peer peer;
   const std::string target = home() + "/saved.mp3"; // a name no other test leaves behind
   const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", L"", 0);
   // The second argument decides what an existing target means: true refuses it with eTargetExists
   // and keeps its bytes, false replaces it.
   EXPECT_EQ(file->saveAs(wide(target), true, iFileManager::ProgressCallback()), iFileManager::eCopied);
   EXPECT_EQ(readFile(target), resource());

   writeFile(target, "kept");
   EXPECT_EQ(file->saveAs(wide(target), true, iFileManager::ProgressCallback()), iFileManager::eTargetExists);
   EXPECT_EQ(readFile(target), "kept");
   EXPECT_EQ(file->saveAs(wide(target), false, iFileManager::ProgressCallback()), iFileManager::eCopied);
   EXPECT_EQ(readFile(target), resource()) << "replaced when allowed";
   EXPECT_EQ(partialFiles(), 0u);
}

TEST(StreamingFile, AFailedOrCancelledSaveLeavesTheTargetAsItWas)
{
   Peer peer;
   const std::string target = home() + "/track.mp3";
   writeFile(target, "kept");

   {
      Quiet quiet;
      const Zb::Ptr<StreamingFile> cut = StreamingFile::create(peer.connect(), L"cut", L"cut", L"", 0);
      // Existing targets may be replaced in all three saves here, so none of them is turned away
      // because of the file already there.
      EXPECT_EQ(cut->saveAs(wide(target), false, iFileManager::ProgressCallback()), iFileManager::eCopyFailed);
   }

   const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", L"", 0);
   iFileManager::ProgressCallback stopAtOnce;
   // Returning false from the callback is what cancels the copy; the context stays unset because
   // it is not used.
   stopAtOnce.function = [](void*, uint64_t, uint64_t) { return false; };
   EXPECT_EQ(file->saveAs(wide(target), false, stopAtOnce), iFileManager::eCopyCancelled);

   ZbTest::StatusTask task;
   // Makes the task the running one for this scope. The progress callback below is empty, so the
   // cancellation can come only from the task's status.
   BackgroundTaskQueueBase::RunningTask running(&task);
   task.setStatus(iBackgroundTask::eStopped);
   EXPECT_EQ(file->saveAs(wide(target), false, iFileManager::ProgressCallback()), iFileManager::eCopyCancelled)
      << "the task running the copy was stopped";

   EXPECT_EQ(readFile(target), "kept");
   EXPECT_EQ(partialFiles(), 0u) << "no partial file is left";
}

TEST(StreamingFile, ReportsProgressWithTheTotal)
{
   Peer peer;
   struct Reports
   {
      int count = 0;
      uint64_t copied = 0;
      uint64_t total = 0;
   } reports;
   iFileManager::ProgressCallback progress;
   progress.context = &reports;
   // State travels through the context pointer. Each report overwrites the last, so the checks
   // below see the final one, where copied has reached the total.
   progress.function = [](void* context, uint64_t copied, uint64_t total) {
      auto* r = static_cast<Reports*>(context);
      ++r->count;
      r->copied = copied;
      r->total = total;
      return true;
   };
   const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", L"", 0);
   ASSERT_EQ(file->saveAs(wide(home() + "/progress.mp3"), true, progress), iFileManager::eCopied);
   EXPECT_GE(reports.count, 3);
   EXPECT_EQ(reports.copied, resource().size());
   EXPECT_EQ(reports.total, resource().size());
}

TEST(StreamingFile, ALocalCopyIsReadInsteadOfTheNetwork)
{
   Peer peer;
   const std::string local = home() + "/local.mp3";
   writeFile(local, "local bytes");
   const Zb::Ptr<StreamingFile> file = StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", wide(local), 0);
   char buffer[32];
   EXPECT_EQ(file->getSize(), 11u);
   // The string is built only after readAt has filled the buffer. "local " takes 6 of the 11
   // bytes, so 5 are left to read.
   EXPECT_EQ(std::string(buffer, file->readAt(6, buffer, sizeof(buffer))), "bytes");
   EXPECT_EQ(file->saveAs(wide(home() + "/copy.mp3"), true, iFileManager::ProgressCallback()), iFileManager::eCopied);
   EXPECT_EQ(readFile(home() + "/copy.mp3"), "local bytes");
   // Has to come before the next file, whose getSize does go to the network.
   EXPECT_EQ(peer.requests(), 0u);

   const Zb::Ptr<StreamingFile> remote =
      StreamingFile::create(peer.connect(), L"a.mp3", L"a.mp3", wide(home() + "/absent.mp3"), 0);
   EXPECT_EQ(remote->getSize(), resource().size()) << "a local copy that is not there is not used";
}
