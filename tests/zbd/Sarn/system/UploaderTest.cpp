/*
 * Drives the uploader against a fake server and checks the requests it makes: one upload request
 * with a record per file, chunks of at most 5 MiB, a finalise for each complete file, and a delete
 * when a started upload is cancelled or its file changes. The fake keeps the requests and the
 * finished files, and the fixture's log keeps messages and progress. Both grow through a test, so
 * later steps compare against counts taken beforehand. Progress listeners act from inside a
 * running upload, which lets a test cancel it or alter the file between chunks.
 */
#include "SarnFixture.h"

#include "fakes/MemoryFileProvider.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/Hash.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/URIBuilder.h"
#include "support/StuckPipe.h"
#include "zbd/Sarn/system/transfer/Uploader.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::Uploader;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A task that never runs: it stands for the caller's background task, whose status the
// uploader reads for cancellation.
class CallerTask : public BackgroundTaskBase
{
public:
   LightweightString<char> getID() const override { return {}; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   bool isAbortable() const override { return true; }

protected:
   int run() override { return 1; }
};

// Stops the caller's task once progress passes a fraction.
struct StopAfter
{
   // A plain pointer that is not owned here: the task has to outlive the listener that calls hear.
   iBackgroundTask* task;
   double fraction;
   // Runs on progress notices while the upload is under way. Later notices past the fraction set
   // the same status again, which changes nothing.
   int hear(const NotifyMsg& message)
   {
      const auto progress = message.getData<ProgressReportClient::ProgressSnapshot>();
      // The snapshot pointer is tested first, since a notice may carry no such data.
      if (progress && progress->fraction >= fraction)
         task->setStatus(iBackgroundTask::eStopped);
      return 0;
   }
};

// Runs an action once, when progress first passes a fraction.
struct AtProgress
{
   double fraction;
   std::function<void()> action;
   // Makes the action a one-time event. It is set before the action runs, so a notice raised by
   // the action itself could not start it again.
   bool done = false;
   int hear(const NotifyMsg& message)
   {
      const auto progress = message.getData<ProgressReportClient::ProgressSnapshot>();
      if (!done && progress && progress->fraction >= fraction) {
         done = true;
         action();
      }
      return 0;
   }
};

class UploaderTest : public SarnTest
{
protected:
   // The base fixture has to be set up before signIn. The logger is attached last, so uploads made
   // by the tests report to log_.
   void SetUp() override
   {
      SarnTest::SetUp();
      signIn();
      uploader_.setLogger(LoggerHandle(log_));
   }

   // The size is that of the bytes written now. A test that alters the file later still passes
   // this old size to the uploader, which is what the tests of changing files rely on.
   static iFileManager::DirectoryItem localFile(const std::string& name, const std::string& bytes)
   {
      iFileManager::DirectoryItem item;
      item.name = wide(writeFile(homeFile("upload/" + name), bytes));
      item.size = bytes.size();
      return item;
   }
   // The sizes of the chunks the fake got, in order.
   std::vector<std::size_t> chunks() const
   {
      std::vector<std::size_t> sizes;
      for (const HTTPTestRequest& request : sarn_.requestsTo("POST transfer/upload_chunked/"))
         if (request.target.find("/finalise") == std::string::npos)
            sizes.push_back(request.body.size());
      return sizes;
   }
   // The log's lines from the first'th on, each with its output type.
   std::vector<std::pair<std::string, int>> lines(std::size_t first = 0) const
   {
      std::vector<std::pair<std::string, int>> out;
      const TaskLog::Items& items = static_cast<TaskLog*>(log_.get())->getItems();
      for (std::size_t i = first; i < items.size(); ++i)
         out.emplace_back(narrow(items[i].text), items[i].outputType);
      return out;
   }
   std::size_t lineCount() const { return static_cast<TaskLog*>(log_.get())->getItems().size(); }
   // The reply to an upload request the test posts itself, as the exporter does for a proxy.
   static Zb::Ptr<iHTTPResponse> requestUploads(const std::string& records)
   {
      // Returns the raw reply, which goes to the uploadFiles overload that takes a reply and skips
      // making the upload request itself.
      return connection()->getServer().post(wide(records),
                                            URIBuilder::join(ZbSarn::Server::getEndPoint(ZbSarn::eTransfer), L"upload"));
   }
   std::vector<std::string> errors() const
   {
      std::vector<std::string> out;
      for (const TaskLog::Item& item : static_cast<TaskLog*>(log_.get())->getItems())
         if (item.outputType == iTaskLog::eError)
            out.push_back(narrow(item.text));
      return out;
   }

   // Declared before uploader_, so it is destroyed after it, and the logger handle given in SetUp
   // does not outlast the log.
   Zb::Ptr<iTaskLog> log_{new TaskLog};
   Uploader uploader_{connection()->getServer()};
   // The path has backslashes and a leading separator on purpose. Records and stored files are
   // expected under clips/day1/ instead.
   const MediaSpaceFolder folder_{L"5ace0001-0000-4000-8000-000000000001", L"Online", L"\\clips\\day1"};
};

std::string pattern(std::size_t size)
{
   std::string bytes(size, '\0');
   for (std::size_t i = 0; i < size; ++i)
      bytes[i] = char((i * 7 + i / 4096) & 0xFF);
   return bytes;
}

} // namespace

TEST_F(UploaderTest, SendsFilesInChunksOfFiveMiBAndFinalisesThem)
{
   const std::string big = pattern(12 * kMiB);
   const std::vector<iFileManager::DirectoryItem> files{localFile("empty.mov", ""), localFile("a.mov", big)};
   ASSERT_TRUE(uploader_.uploadFiles(files, folder_)) << testing::PrintToString(errors());
   // 12 MiB splits into 5 + 5 + 2, so the last chunk is short and not padded.
   EXPECT_EQ(chunks(), (std::vector<std::size_t>{5 * kMiB, 5 * kMiB, 2 * kMiB})) << "no chunk for the empty file";
   // The empty file exists on the server through its finalise alone, so that step must not depend
   // on a chunk having been sent.
   EXPECT_EQ(sarn_.uploadedFile("clips/day1/empty.mov"), "");
   EXPECT_EQ(sarn_.uploadedFile("clips/day1/a.mov"), big) << "the local file's bytes, in order";
   EXPECT_EQ(sarn_.requestsTo("POST transfer/upload_chunked/").size(), 5u) << "three chunks and two finalises";
   EXPECT_DOUBLE_EQ(log_->getProgress(), 1.0);

   const std::vector<HTTPTestRequest> requests = sarn_.requestsTo("POST transfer/upload");
   ASSERT_FALSE(requests.empty());
   // The upload request goes out before the chunks, so it is the first match.
   const nlohmann::ordered_json records = nlohmann::ordered_json::parse(requests.front().body);
   ASSERT_EQ(records.size(), 2u);
   // Records follow the order of the files passed in: index 1 is a.mov, after empty.mov.
   EXPECT_EQ(records[1]["file_path"], "clips/day1/a.mov") << "backslashes and the leading separator normalised";
   EXPECT_EQ(records[1]["mediaspace"], "Online");
   EXPECT_EQ(records[1]["update_pmr"], false);
   EXPECT_EQ(records[1]["user"], "jane");
   EXPECT_EQ(records[1]["group_name"], "SARN Fable Upload");
   EXPECT_EQ(records[1]["file_size_bytes"], 12 * kMiB);
}

TEST_F(UploaderTest, SkipsFilesTheServerHoldsAtTheTargetPlace)
{
   const std::vector<iFileManager::DirectoryItem> files{localFile("one.mov", "one"), localFile("two.mov", "two"),
                                                        localFile("three.mov", "three")};
   // The fake finds a file by the hash of its content. two.mov is held at the very path it would
   // go to and is skipped; three.mov has a matching hash but another path, so the hash alone is
   // not enough.
   sarn_.addFileLocation(narrow(Hash::calculateFromFile(files[1].name)), "Online", "clips/day1/two.mov");
   sarn_.addFileLocation(narrow(Hash::calculateFromFile(files[2].name)), "Online", "elsewhere/three.mov");
   ASSERT_TRUE(uploader_.uploadFiles(files, folder_));
   EXPECT_EQ(sarn_.uploadedFile("clips/day1/one.mov"), "one");
   EXPECT_EQ(sarn_.uploadedFile("clips/day1/three.mov"), "three") << "held elsewhere: still sent";
   EXPECT_EQ(sarn_.uploadedFiles().size(), 2u);

   const std::size_t before = sarn_.requestsTo("POST transfer/upload").size();
   sarn_.addFileLocation(narrow(Hash::calculateFromFile(files[0].name)), "Online", "clips/day1/one.mov");
   sarn_.addFileLocation(narrow(Hash::calculateFromFile(files[2].name)), "Online", "clips/day1/three.mov");
   // With every file already in place the call still returns true: nothing to send counts as
   // success.
   ASSERT_TRUE(uploader_.uploadFiles(files, folder_));
   EXPECT_EQ(sarn_.requestsTo("POST transfer/upload").size(), before) << "all there: no upload request";
}

TEST_F(UploaderTest, ACancelledTaskDeletesTheUploadOfEveryFileItReaches)
{
   Zb::Ptr<CallerTask> task(new CallerTask);
   // The first chunk is 5 of about 12 MiB, roughly 0.42 of the bytes, so a threshold of 0.1 is
   // passed while the first file is still being sent.
   StopAfter stop{task.get(), 0.1};
   // The callback points at stop, which is declared before the guard and so outlives the
   // registration.
   const Zb::Ptr<Zb::Guard> guard = log_->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<StopAfter, NotifyMsg, int>(&stop, &StopAfter::hear)),
      iTaskLog::eProgressNotices);
   // The two small files have 4 and 5 bytes, so the list of chunk sizes shows which file a chunk
   // belongs to.
   const std::vector<iFileManager::DirectoryItem> files{localFile("big.mov", pattern(12 * kMiB)), localFile("next.mov", "next"),
                                                        localFile("last.mov", "last!")};
   {
      // Makes the task the current one for this scope; the uploader looks there for the stopped
      // status. The task itself is not run.
      BackgroundTaskQueueBase::RunningTask running(task.get());
      EXPECT_FALSE(uploader_.uploadFiles(files, folder_)) << "a cancelled upload is no success";
   }
   // The cancel is seen after the second chunk of the first file; each later file is opened,
   // sends its first chunk, sees the cancel again and has its upload deleted in turn.
   EXPECT_EQ(chunks(), (std::vector<std::size_t>{5 * kMiB, 5 * kMiB, 4, 5}));
   const std::vector<HTTPTestRequest> deletes = sarn_.requestsTo("DELETE transfer/upload/");
   ASSERT_EQ(deletes.size(), 3u) << "one delete per file";
   // The transfers deleted are those the chunks went to, in the files' order.
   std::vector<std::string> chunked;
   for (const HTTPTestRequest& request : sarn_.requestsTo("POST transfer/upload_chunked/")) {
      const std::string id = request.target.substr(request.target.rfind('/') + 1);
      // Chunks of one file go to the same transfer, so an id is added just when it changes. The
      // two 5 MiB chunks give one entry, which leaves three ids to compare with the three deletes.
      if (chunked.empty() || chunked.back() != id)
         chunked.push_back(id);
   }
   std::vector<std::string> deleted;
   for (const HTTPTestRequest& request : deletes)
      deleted.push_back(request.target.substr(request.target.rfind('/') + 1));
   EXPECT_EQ(deleted, chunked);
   EXPECT_TRUE(sarn_.uploadedFiles().empty()) << "nothing finalised";
   EXPECT_EQ(errors(), std::vector<std::string>(3, narrow(resourceStrW(13686))));

   // Cancelled before anything starts: the file's first chunk goes, then its upload is deleted.
   const std::size_t sent = chunks().size();
   // The task still has the stopped status from the first part, so this upload is cancelled from
   // its start.
   BackgroundTaskQueueBase::RunningTask running(task.get());
   EXPECT_FALSE(uploader_.uploadFiles({localFile("late.mov", "late")}, folder_));
   EXPECT_EQ(chunks().size(), sent + 1);
   EXPECT_EQ(sarn_.requestsTo("DELETE transfer/upload/").size(), 4u);
   EXPECT_TRUE(sarn_.uploadedFiles().empty());
}

TEST_F(UploaderTest, RepliesThatDoNotMatchTheFilesFailTheUpload)
{
   // x.mov has four bytes and y.mov two. The first scripted reply gives the right size for x.mov,
   // so the number of records is what fails; the second gives 2 for x.mov, so the size is.
   const std::vector<iFileManager::DirectoryItem> files{localFile("x.mov", "xxxx"), localFile("y.mov", "yy")};
   // The server answers one record for two files.
   sarn_.failNext("POST transfer/upload",
                  replyOf(200, R"([{"file_path":"a/x.mov","resource_type":"asset","file_size_bytes":4,)"
                                         R"("transfer":"7e000000-0000-4000-8000-000000000999"}])"));
   EXPECT_FALSE(uploader_.uploadFiles(files, folder_));
   EXPECT_TRUE(sarn_.uploadedFiles().empty());
   EXPECT_FALSE(errors().empty());
   const std::size_t sent = chunks().size();

   // A record whose size differs from the local file's.
   sarn_.failNext("POST transfer/upload",
                  replyOf(200, R"([{"file_path":"a/x.mov","resource_type":"asset","file_size_bytes":2,)"
                                         R"("transfer":"7e000000-0000-4000-8000-000000000998"}])"));
   EXPECT_FALSE(uploader_.uploadFiles({files[0]}, folder_));
   EXPECT_EQ(chunks().size(), sent) << "a file the server sizes otherwise is not sent";

   sarn_.failNext("POST transfer/upload", replyOf(500, "busy"));
   EXPECT_FALSE(uploader_.uploadFiles({files[1]}, folder_));
   // The body of the error reply is appended to the message, so the server's reason reaches the
   // log.
   EXPECT_EQ(errors().back(), "Failed to create upload job. busy");
}

TEST_F(UploaderTest, AFileThatChangesWhileItIsSentFailsAndIsNotFinalised)
{
   struct Row
   {
      const char* name;
      std::function<void(const std::string& path)> change;
   };
   // The first row keeps the length at 12 MiB, so comparing sizes cannot reveal it; the other two
   // change the length, one by four more bytes and one down to five.
   const Row rows[] = {
      {"rewritten, same size", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(12 * kMiB, 'n'); }},
      {"grown", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; }},
      {"cut short", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc) << "short"; }},
   };
   int n = 0;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const std::string name = "changing" + std::to_string(n++) + ".mov";
      std::string bytes = pattern(12 * kMiB);
      // n was already raised when the name was made, so the first bytes are 1, 2 and 3, where the
      // pattern alone would give 0 for each file.
      bytes[0] = char(n); // each file its own content, so none is taken for one the server holds
      const iFileManager::DirectoryItem file = localFile(name, bytes);
      // Runs on the first notice past 0.1, with part of the 12 MiB still unsent, so the file on
      // disk changes between two reads of the same upload.
      AtProgress change{0.1, [&] { row.change(narrow(file.name)); }};
      const Zb::Ptr<Zb::Guard> guard = log_->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<AtProgress, NotifyMsg, int>(&change, &AtProgress::hear)),
         iTaskLog::eProgressNotices);
      const std::size_t deletes = sarn_.requestsTo("DELETE transfer/upload/").size();

      EXPECT_FALSE(uploader_.uploadFiles({file}, folder_));
      EXPECT_TRUE(change.done);
      EXPECT_TRUE(sarn_.uploadedFile("clips/day1/" + name).empty()) << "old and new bytes never make a file on the server";
      EXPECT_EQ(sarn_.uploadedFiles().size(), 0u);
      // Counted against the number before this row, because deletes from earlier rows stay in the
      // fake's list.
      EXPECT_EQ(sarn_.requestsTo("DELETE transfer/upload/").size(), deletes + 1) << "the server's part-sent upload is deleted";
      ASSERT_FALSE(errors().empty());
      // Checks the latest error for the file's name, so a user with several files can tell which
      // one changed.
      EXPECT_NE(errors().back().find(name), std::string::npos) << errors().back();
   }
}

TEST_F(UploaderTest, ASuccessStatusWithAnErrorBodyIsAFailure)
{
   struct Row
   {
      const char* name;
      std::string bytes; // an empty file sends no chunk: the finalise is the first request
      const char* body;
   };
   // Both bodies arrive with status 200. One answers a chunk, the other a finalise, so each of the
   // two steps has to look for an error member and not just at the status.
   const Row rows[] = {
      {"chunk", "twelve bytes", R"({"error":"disk full"})"},
      {"finalise", "", R"({"error":"quota reached","code":507})"},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const std::size_t finalised = sarn_.uploadedFiles().size();
      const std::size_t failures = errors().size();
      sarn_.failNext("POST transfer/upload_chunked/", replyOf(200, row.body));
      EXPECT_FALSE(uploader_.uploadFiles({localFile(std::string(row.name) + ".mov", row.bytes)}, folder_));
      EXPECT_EQ(sarn_.uploadedFiles().size(), finalised);
      EXPECT_EQ(errors().size(), failures + 1) << "the failure is logged";
   }
   // Bodies without an error member are no failure.
   sarn_.failNext("POST transfer/upload_chunked/", replyOf(200, R"({"status":"ok"})"));
   // The file is empty, so the scripted reply answers its finalise. It has a status member but no
   // error, and must pass.
   EXPECT_TRUE(uploader_.uploadFiles({localFile("fine.mov", "")}, folder_)) << testing::PrintToString(errors());
}

// A pipe given as a file to send is refused at once, before anything is asked of the server.
TEST_F(UploaderTest, APipeIsRefusedWithoutWaiting)
{
   // The pipe is created before localFile has written anything, so the folder must be there first.
   std::filesystem::create_directories(homeFile("upload"));
   const StuckPipe pipe(homeFile("upload/pipe.mov"));
   ASSERT_TRUE(pipe.made());
   iFileManager::DirectoryItem item;
   item.name = wide(pipe.path());
   const size_t before = sarn_.requests().size();
   // The good file comes first in the list and still causes no request, so the whole list is
   // checked before the server is contacted.
   EXPECT_FALSE(uploader_.uploadFiles({localFile("fine.mov", "fine"), item}, folder_));
   // Opening a pipe for reading normally waits until something opens it for writing, so an
   // ordinary open would hang the upload instead of failing it.
   EXPECT_FALSE(pipe.released()) << "an open of the pipe blocked";
   ASSERT_EQ(errors().size(), 1u);
   EXPECT_NE(errors()[0].find("not a regular file"), std::string::npos) << errors()[0];
   EXPECT_EQ(sarn_.requests().size(), before) << "nothing asked of the server";
}

TEST_F(UploaderTest, EachRecordCarriesTheFixedFieldsAndTheCallersIds)
{
   Zb::UUID clipID, associationID;
   ASSERT_TRUE(Zb::UUIDFromString(L"c1150000-0000-4000-8000-000000000001", clipID));
   ASSERT_TRUE(Zb::UUIDFromString(L"a5500000-0000-4000-8000-000000000002", associationID));
   struct Row
   {
      const char* folder;
      // When false, the expected record has no scan_meta_data key at all, rather than one with
      // empty ids.
      bool ids; // the caller's clip, association and project
      const char* record;
   };
   const Row rows[] = {
      {"\\Cobaltrine MediaFiles\\day2", true,
       R"({"mediaspace":"Online","file_path":"Cobaltrine MediaFiles/day2/a.mov","fail_if_exists":true,"scan":true,)"
       R"("update_pmr":true,"resource_type":"asset","user":"jane","file_size_bytes":5,"group_name":"SARN Fable Upload",)"
       R"("protocol":"http","scan_meta_data":{"project_id":42,"asset_uuid":"c1150000-0000-4000-8000-000000000001",)"
       R"("asset_association_uuid":"a5500000-0000-4000-8000-000000000002","custom":{"sarn-fable-export":true}}})"},
      {"cobaltrine mediafiles/", false,
       R"({"mediaspace":"Online","file_path":"cobaltrine mediafiles/a.mov","fail_if_exists":true,"scan":true,)"
       R"("update_pmr":false,"resource_type":"asset","user":"jane","file_size_bytes":5,"group_name":"SARN Fable Upload",)"
       R"("protocol":"http"})"},
      {"", false,
       R"({"mediaspace":"Online","file_path":"a.mov","fail_if_exists":true,"scan":true,)"
       R"("update_pmr":false,"resource_type":"asset","user":"jane","file_size_bytes":5,"group_name":"SARN Fable Upload",)"
       R"("protocol":"http"})"},
   };
   int n = 0;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.folder);
      // A new uploader for each row, so the ids set for the first row cannot turn up in the
      // records of the later ones.
      Uploader uploader(connection()->getServer());
      if (row.ids) {
         uploader.setAssociatedClipID(clipID);
         uploader.setAssetAssociationUUID(associationID);
         uploader.setProjectID(42);
      }
      const std::size_t before = sarn_.requestsTo("POST transfer/upload").size();
      // The text is "take" and one digit, five bytes, which is the file_size_bytes in the expected
      // records. A tenth further row would make it longer than that.
      const std::string bytes = "take" + std::to_string(n++); // content of its own: never on the server yet
      ASSERT_TRUE(uploader.uploadFiles({localFile("a.mov", bytes)}, MediaSpaceFolder(folder_.getUUID(), L"Online", wide(row.folder))));
      const std::vector<HTTPTestRequest> requests = sarn_.requestsTo("POST transfer/upload");
      ASSERT_GT(requests.size(), before);
      // Compares the raw text, so a changed key order or spacing fails as well. The index is the
      // count before the call, which points at the first new request.
      EXPECT_EQ(requests[before].body, "[" + std::string(row.record) + "]") << "the keys, their values and their order";
   }
}

TEST_F(UploaderTest, ReplacingDeletesTheFileAtTheTargetPathFirstAndUploadsWhateverTheAnswer)
{
   struct Row
   {
      const char* name;
      std::function<void()> server;
      std::pair<std::string, int> line;
   };
   const std::string space = narrow(folder_.getUUID());
   // Three answers to the delete: the file was there, it was not, or the server refused. They are
   // logged with three different output types, and an absent file is not an error.
   const Row rows[] = {
      {"there", [&] { sarn_.addRemoteFile(space, "clips/day1/there.mov"); },
       {"Deleted existing remote media file", iTaskLog::eInformation}},
      {"absent", [] {}, {"No existing remote media file - nothing to delete", iTaskLog::eHarmlessOutcome}},
      {"locked", [&] { sarn_.failNext("DELETE database/files/0", replyOf(500, "in use")); },
       {"Failed to delete remote media file (in use)", iTaskLog::eError}},
   };
   uploader_.replaceExisting_ = true;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // Prepares the fake before the upload, as the delete is sent before the file's content.
      row.server();
      const std::size_t deletes = sarn_.requestsTo("DELETE database/files/0").size();
      const std::size_t mark = lineCount();
      const std::string file = std::string(row.name) + ".mov";
      EXPECT_TRUE(uploader_.uploadFiles({localFile(file, row.name)}, folder_)) << "a failed delete is no failed upload";
      const std::vector<HTTPTestRequest> sent = sarn_.requestsTo("DELETE database/files/0");
      ASSERT_EQ(sent.size(), deletes + 1);
      // The file is addressed by the media space's UUID and its path, not by a file id. The path's
      // slashes are encoded as %2F in the query.
      EXPECT_EQ(sent.back().target, "/api/v2/database/files/0?media_space_uuid=" + space + "&path=clips%2Fday1%2F" + file +
                                       "&online=true");
      EXPECT_FALSE(sarn_.hasRemoteFile(space, "clips/day1/" + file));
      const std::vector<std::pair<std::string, int>> written = lines(mark);
      ASSERT_FALSE(written.empty());
      // The first line written after the mark has to be the outcome of the delete, so it is logged
      // ahead of anything the upload reports.
      EXPECT_EQ(written.front(), row.line);
      EXPECT_EQ(sarn_.uploadedFile("clips/day1/" + file), row.name) << "uploaded in every case";
   }
   // Switched off on the same uploader, to show that the setting is read for each upload.
   uploader_.replaceExisting_ = false;
   const std::size_t deletes = sarn_.requestsTo("DELETE database/files/0").size();
   EXPECT_TRUE(uploader_.uploadFiles({localFile("kept.mov", "kept")}, folder_));
   EXPECT_EQ(sarn_.requestsTo("DELETE database/files/0").size(), deletes) << "nothing deleted unless asked";
}

// Each failure writes its own message, makes the upload false and sends no later file.
TEST_F(UploaderTest, EveryFailureOfAFileIsReportedAndStopsTheFilesAfterIt)
{
   MemoryFileProvider memory(L"UploaderTestFiles");
   Zb::Ptr<CallerTask> task(new CallerTask);
   // A text that shows where the server's answer goes (no other test reads this one).
   addResourceString(13685, L"Chunk refused: $MSG$");
   // Builds the expected text from the string resource and a value, so the test does not repeat
   // its wording. Resource 13685 with "disk full" for $MSG$ gives "Chunk refused: disk full".
   const auto messageWith = [](ResId id, const wchar_t* key, const std::string& value) {
      LightweightString<wchar_t> text = resourceStrW(id);
      const LightweightString<wchar_t> with = wide(value);
      text.substitute(key, LightweightString<wchar_t>::npos, with.c_str(), with.size());
      return narrow(text);
   };
   struct Row
   {
      const char* name;
      // A function, so the file is made when its row runs and not when the table is built.
      std::function<iFileManager::DirectoryItem()> first; // the file that fails
      std::function<void()> server;
      // Gets the failing file's name, since the text for a failed open contains it.
      std::function<std::vector<std::string>(const std::string& first)> messages;
      bool cancelled = false;
   };
   const Row rows[] = {
      {"unreadable record", [&] { return localFile("record.mov", "record"); },
       [&] { sarn_.failNext("POST transfer/upload", replyOf(200, R"([{"resource_type":"asset","file_size_bytes":6}])")); },
       [](const std::string&) {
          return std::vector<std::string>{R"(Failed to start upload job. [{"resource_type":"asset","file_size_bytes":6}])"};
       }},
      {"open fails",
       [&] {
          iFileManager::DirectoryItem item;
          item.name = memory.add(L"shut.mov", "shut", MemoryFileProvider::eOpenFails, 2); // hashed, then not opened
          // Four is the length of "shut". The size goes into the record the test posts, so the row
          // gets past the size check and fails at the open.
          item.size = 4;
          return item;
       },
       [] {}, [&](const std::string& first) { return std::vector<std::string>{messageWith(13680, L"$FILE$", first)}; }},
      {"zero read",
       [&] {
          iFileManager::DirectoryItem item;
          item.name = memory.add(L"empty.mov", "gone", MemoryFileProvider::eReadsNothing, 2);
          // Promises four bytes although reads give none. The uploader must report this instead of
          // waiting for data that does not come.
          item.size = 4;
          return item;
       },
       [] {}, [](const std::string&) { return std::vector<std::string>{"upload failed - zero read"}; }},
      {"failed chunk", [&] { return localFile("chunk.mov", "chunk"); },
       [&] { sarn_.failNext("POST transfer/upload_chunked/", replyOf(500, "disk full")); },
       [&](const std::string&) { return std::vector<std::string>{messageWith(13685, L"$MSG$", "disk full")}; }},
      {"failed finalise", [&] { return localFile("final.mov", ""); },
       [&] { sarn_.failNext("POST transfer/upload_chunked/", replyOf(500, "quota")); },
       [](const std::string&) { return std::vector<std::string>{"Failed to finalise transfer job. quota"}; }},
      {"failed delete after a cancel", [&] { return localFile("cancel.mov", "cancel"); },
       [&] { sarn_.failNext("DELETE transfer/upload/", replyOf(500, "kept")); },
       [](const std::string&) {
          // Two lines in this order: the cancel first, then the failed delete that follows from
          // it.
          return std::vector<std::string>{narrow(resourceStrW(13686)), "Failed to delete transfer job. kept"};
       },
       true},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const iFileManager::DirectoryItem first = row.first();
      const iFileManager::DirectoryItem after = localFile(std::string("after-") + row.name + ".mov", row.name);
      const std::string records = R"([{"file_path":"in/first.mov","resource_type":"asset","file_size_bytes":)" +
                                  std::to_string(first.size) + R"(},{"file_path":"in/after.mov","resource_type":"asset",)"
                                  R"("file_size_bytes":)" + std::to_string(after.size) + "}]";
      // Has to come before requestUploads: in the first row the scripted reply is meant for that
      // very post. The replies scripted for chunks and deletes wait until uploadFiles runs.
      row.server();
      const Zb::Ptr<iHTTPResponse> reply = requestUploads(records);
      ASSERT_TRUE(reply);
      const std::size_t mark = errors().size();
      const std::size_t chunks = sarn_.requestsTo("POST transfer/upload_chunked/").size();
      // The task is shared by the rows, so its status is set each time instead of being left over
      // from the row before.
      task->setStatus(row.cancelled ? iBackgroundTask::eStopped : iBackgroundTask::eRunning);
      {
         BackgroundTaskQueueBase::RunningTask running(task.get());
         EXPECT_FALSE(uploader_.uploadFiles(reply, {first, after}));
      }
      const std::vector<std::string> all = errors();
      // Compares just the errors added since mark, as a complete list, so an extra message fails
      // the test as much as a missing one.
      EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(mark), all.end()), row.messages(narrow(first.name)));
      EXPECT_TRUE(sarn_.uploadedFiles().empty()) << "nothing finalised";
      const nlohmann::ordered_json answered = nlohmann::ordered_json::parse(narrow(ZbSarn::Server::responseToString(reply)));
      // The unreadable reply has a single record, so there is no transfer id for the second file.
      // The id stays empty and the check below passes without comparing.
      const std::string afterTransfer = answered.size() == 2 ? answered[1].value("transfer", "") : "";
      for (const HTTPTestRequest& request : sarn_.requestsTo("POST transfer/upload_chunked/")) {
         EXPECT_TRUE(afterTransfer.empty() || request.target.find(afterTransfer) == std::string::npos)
            << "the file after the failing one is not sent";
      }
      if (std::string(row.name) == "zero read" || std::string(row.name) == "open fails") {
         // In these two rows no byte could be read, so the count of chunk posts must stay where it
         // was before the upload.
         EXPECT_EQ(sarn_.requestsTo("POST transfer/upload_chunked/").size(), chunks) << "no chunk without bytes";
      }
   }
}
