/*
 * Checks the JSON that media, folder and partial transfer jobs send and save, and how a poll of
 * the server's copy status becomes a job result, progress and log lines. Tests build a job from
 * hand-made source items, parse its text and compare fields. The polling tests script the fake
 * server's status reply before they call update. A job is polled by its id, which comes from
 * submit or from the uuid in saved JSON that build reads, so one of these has to come first.
 */
#include "SarnFixture.h"

#include "outside/editing/EditingEngine.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::PartialTransferJob;
using ZbSarn::TransferFolderJob;
using ZbSarn::TransferMediaJob;
using ZbSarn::TypedAssetID;

namespace {

using json = nlohmann::ordered_json;

// Stands for "no in or out point". An item with it at both ends is requested as a full copy,
// without partial_copy keys.
constexpr double kWhole = 1e99;

// The type picks the request key: 1 gives source_clip_id, 2048 source_file_id and 4096
// source_image_id. A region also needs the cookie of an edit, as its seconds are turned into
// frames at that edit's rate.
TransferMediaJob::SourceItem item(int type, int id, double in = kWhole, double out = kWhole, const Cookie& cookie = Cookie(),
                                  const wchar_t* path = L"")
{
   return TransferMediaJob::SourceItem(iRemoteProjectSpace::AssetInstance{cookie, in, out, path}, TypedAssetID(type, id));
}

// Objects of ordered_json compare their members in sequence, so the whole-object checks below also
// fix the order of the keys. Malformed text throws and so fails the test.
json parsed(const LightweightString<wchar_t>& text)
{
   return json::parse(narrow(text));
}

// The static_cast holds because the logs passed in are created as TaskLog in this file. Another
// iTaskLog implementation would need a different way to read its items.
std::vector<std::pair<std::string, int>> logOf(const Zb::Ptr<iTaskLog>& log)
{
   std::vector<std::pair<std::string, int>> out;
   for (const TaskLog::Item& item : static_cast<TaskLog*>(log.get())->getItems())
      out.emplace_back(narrow(item.text), item.outputType);
   return out;
}

class TransferJobsTest : public SarnTest
{
protected:
   Zb::Ptr<iTaskLog> log_{new TaskLog};
   // Requests name the destination by its name, "Archive", while a saved media job writes the UUID
   // and path joined by a slash.
   const MediaSpaceFolder archive_{L"5ace0003-0000-4000-8000-000000000003", L"Archive", L"restored"};
};

} // namespace

TEST_F(TransferJobsTest, MediaCopiesGoToOneFolderOrBackWhereTheyCameFrom)
{
   const EditModifier clip = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   const Cookie cookie = clip->getCookie();
   const std::vector<TransferMediaJob::SourceItem> items{
      item(1, 12, kWhole, kWhole, Cookie(), L"5ace0001-0000-4000-8000-000000000001/day1/"),
      item(1, 13, 1.0, 2.0, cookie),
      item(2048, 7),
      item(4096, 9),
   };
   TransferMediaJob job(items, archive_, ZbSarn::DatabaseID(42), true);
   EXPECT_EQ(narrow(job.getTitle()), narrow(resourceStrW(13962)) + " : Archive");
   const json body = parsed(job.buildRequest(log_));
   const json& list = body["copy_operation_list"];
   ASSERT_EQ(list.size(), 4u);
   // The source path begins with the media space's UUID. That first part is dropped and the rest,
   // day1/, is put below "restored".
   EXPECT_EQ(list[0], json::parse(R"({"destination_mediaspace":"Archive","destination_path":"restored/day1/",)"
                                  R"("source_clip_id":12,"overwrite_flag":false})"))
      << "a whole clip keeps its source folder below the destination";
   EXPECT_EQ(list[1]["partial_copy_method"], "frame");
   EXPECT_EQ(list[1]["partial_copy_start_offset"], 25) << "1 s to 2 s at 25 frames per second";
   // The end offset is the last frame copied, not the one after it: 2 s × 25 = 50, less one is 49.
   // The range 25 to 49 is thus 25 frames, one second.
   EXPECT_EQ(list[1]["partial_copy_end_offset"], 49);
   EXPECT_EQ(list[1]["destination_project"], 42);
   EXPECT_EQ(list[1]["destination_path"], "restored/");
   EXPECT_EQ(list[2]["source_file_id"], 7);
   EXPECT_EQ(list[3]["source_image_id"], 9);

   // An empty destination folder switches the request to the two "original" flags. They take the
   // place of destination_path, which must then be absent.
   TransferMediaJob back(items, MediaSpaceFolder(), ZbSarn::DatabaseID(0), false);
   const json original = parsed(back.buildRequest(log_))["copy_operation_list"];
   for (const json& each : original) {
      EXPECT_EQ(each["destination_use_original_mediaspace"], true);
      EXPECT_EQ(each["destination_use_original_path"], true);
      EXPECT_FALSE(each.contains("destination_path"));
      EXPECT_FALSE(each.contains("destination_project")) << "a project of 0 is never sent";
   }
}

TEST_F(TransferJobsTest, AClipRegionWithoutAFrameRateIsLeftOut)
{
   // The test makes no edit for this cookie, so there is no rate to convert 1.0 and 2.0 with. The
   // second item is a whole clip and needs none, which is why it is still sent.
   TransferMediaJob job({item(1, 5, 1.0, 2.0, Cookie('E', 999999)), item(1, 6)}, archive_, ZbSarn::DatabaseID(-1), false);
   const json list = parsed(job.buildRequest(log_))["copy_operation_list"];
   ASSERT_EQ(list.size(), 1u);
   EXPECT_EQ(list[0]["source_clip_id"], 6);
   EXPECT_EQ(logOf(log_).size(), 1u);
   EXPECT_EQ(logOf(log_)[0].second, 4);
}

TEST_F(TransferJobsTest, SavedJobsReadBackWhatThePollNeeds)
{
   TransferMediaJob media({item(1, 12), item(1, 13), item(4096, 1), item(2048, 7)}, archive_, ZbSarn::DatabaseID(3), false);
   // The job has not been submitted, so its uuid is saved empty. Four items go in but three ids
   // come out: the type 4096 item is in neither list.
   const json saved = parsed(media.asJSON());
   EXPECT_EQ(saved, json::parse(R"({"jobtype":"TransferMedia","uuid":"","description":")" + narrow(media.getTitle()) +
                                R"(","mediaspace":"5ace0003-0000-4000-8000-000000000003/restored","clips":[12,13],"files":[7]})"));
   const Zb::Ptr<iServerJob> rebuilt = TransferMediaJob::build(JSON::parse(
      LightweightString<char>(R"({"jobtype":"TransferMedia","uuid":"c0900000-0000-4000-8000-000000000077","description":"d",)"
                              R"("clips":[12,13],"files":[7]})")));
   ASSERT_TRUE(rebuilt);
   const auto job = Zb::dynamicCast<TransferMediaJob>(rebuilt);
   ASSERT_EQ(job->getItems().size(), 3u);
   // Items are rebuilt from "clips" first and "files" after, so index 2 is the file with id 7.
   EXPECT_EQ(job->getItems()[2].id_.type(), 2048);
   EXPECT_EQ(narrow(Zb::UUIDToWString(job->getID())), "c0900000-0000-4000-8000-000000000077");

   TransferFolderJob folders({MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online", L"a"),
                              MediaSpaceFolder(L"5ace0002-0000-4000-8000-000000000002", L"Near", L"b/c")},
                             archive_, true);
   const json list = parsed(folders.buildRequest())["copy_operation_list"];
   ASSERT_EQ(list.size(), 2u);
   EXPECT_EQ(list[1], json::parse(R"({"destination_mediaspace":"Archive","destination_folder":"restored",)"
                                  R"("source_mediaspace":"Near","source_folder":"b/c","recursive":true,)"
                                  R"("operation_priority":"Normal","operation_status":"Initial","overwrite_flag":false,"error_code":0})"));
   // The round trip goes through the program's own JSON parser, not the test's, as a job restored
   // from its saved text would.
   const auto again = Zb::dynamicCast<TransferFolderJob>(TransferFolderJob::build(JSON::parse(toUTF8(folders.asJSON()))));
   ASSERT_TRUE(again);
   EXPECT_EQ(narrow(again->getDestination().asPath()), narrow(archive_.asPath()));
   ASSERT_EQ(again->getSources().size(), 2u);
   EXPECT_EQ(narrow(again->getSources()[1].getPath()), "b/c");

   const MediaSpaceFolder back = MediaSpaceFolder::fromJSON(archive_.asJSON());
   EXPECT_EQ(narrow(back.getUUID() + L"|" + back.getName() + L"|" + back.getPath()), narrow(archive_.getUUID()) + "|Archive|restored");
   // Valid JSON that is an array and not an object gives a folder with an empty UUID instead of a
   // failure.
   EXPECT_TRUE(MediaSpaceFolder::fromJSON(L"[1]").getUUID().empty());
}

TEST_F(TransferJobsTest, ACopyIsSubmittedThenPolledToItsEnd)
{
   signIn();
   TransferMediaJob job({item(1, 12)}, archive_, ZbSarn::DatabaseID(-1), false);
   // An assertion, because the rest of the test polls with the id that a successful submit stores
   // in the job. Results here are 1 while under way, 4 when complete and 5 when failed.
   ASSERT_EQ(job.submit(log_), 1);
   const std::string id = narrow(Zb::UUIDToWString(job.getID()));
   EXPECT_EQ(id, SarnServer::jobID("c0900000", 1));
   EXPECT_EQ(job.update(log_), 1);
   EXPECT_FLOAT_EQ(float(log_->getProgress()), 0.0f);
   sarn_.setCopyStatus(id, 200, R"([{"operation_status":"Running"}])");
   EXPECT_EQ(job.update(log_), 1);
   // A missing percent_complete counts as -1 and is divided by 100 like a real percentage, which
   // gives -0.01.
   EXPECT_FLOAT_EQ(float(log_->getProgress()), -0.01f) << "no percentage: -1 %";
   sarn_.setCopyStatus(id, 200, R"([{"operation_status":"Complete","percent_complete":100}])");
   EXPECT_EQ(job.update(log_), 4);
   EXPECT_EQ(logOf(log_).back(), std::make_pair(narrow(resourceStrW(10243)), 9));
   EXPECT_EQ(sarn_.requestsTo("GET transfer/copy/" + id).back().target.find("shortstatus=true") != std::string::npos, true);

   struct Row
   {
      int status;
      const char* body;
      int result;
      // Expected lines of output type 4, in order. The reply's "errors" text is split at commas
      // and the status itself comes last; an empty text adds no line. An empty list or a 404 gives
      // result 0 and logs no error.
      std::vector<std::string> errors;
   } rows[] = {
      {200, R"([{"operation_status":"Failed","errors":"disk full,tape gone"}])", 5, {"disk full", "tape gone", "Failed"}},
      {200, R"([{"operation_status":"Failed","errors":""}])", 5, {"Failed"}},
      {200, "[]", 0, {}},
      {404, R"({"error":"gone"})", 0, {}},
   };
   for (const Row& row : rows) {
      // A log for each row keeps the errors of one row out of the next row's comparison.
      Zb::Ptr<iTaskLog> log(new TaskLog);
      sarn_.setCopyStatus(id, row.status, row.body);
      EXPECT_EQ(job.update(log), row.result) << row.body;
      std::vector<std::string> errors;
      for (const auto& [text, type] : logOf(log))
         if (type == 4)
            errors.push_back(text);
      EXPECT_EQ(errors, row.errors) << row.body;
   }

   sarn_.failNext("POST transfer/copy", replyOf(500, "no room"));
   TransferFolderJob refused(archive_, archive_, false);
   Zb::Ptr<iTaskLog> log(new TaskLog);
   EXPECT_EQ(refused.submit(log), 5);
   EXPECT_EQ(logOf(log), (std::vector<std::pair<std::string, int>>{{"no room", 4}}));
}

TEST_F(TransferJobsTest, APartialTransferCompletedInAnotherProjectWaitsInThatProjectsJobs)
{
   signIn();
   const Cookie other('P', 4242);
   PartialTransferJob job({}, {item(1, 12, 1.5, 3.25, Cookie('E', 5))}, archive_);
   // Starts from a real job's own text and changes just the project, sequences and uuid, so the
   // remaining keys stay as asJSON writes them.
   json saved = parsed(job.asJSON());
   EXPECT_EQ(saved["jobtype"], "PartialTransfer");
   EXPECT_EQ(saved["regions"][0], json::parse(R"({"remoteid":12,"localid":"E0000005","region":{"in":1.5,"out":3.25}})"));
   saved["project"] = narrow(other.asWString());
   saved["sequences"] = json::array({"E0000009"});
   saved["uuid"] = "c0900000-0000-4000-8000-000000000055";
   const auto rebuilt = Zb::dynamicCast<PartialTransferJob>(PartialTransferJob::build(JSON::parse(LightweightString<char>(saved.dump().c_str()))));
   ASSERT_TRUE(rebuilt);
   ASSERT_EQ(rebuilt->getSequences().size(), 1u);
   sarn_.setCopyStatus("c0900000-0000-4000-8000-000000000055", 200, R"([{"operation_status":"Complete"}])");
   EXPECT_EQ(rebuilt->update(log_), 4);
   const std::string file =
      narrow(joinPaths(ServerJobQueue::getJobsFolder(false, getProjectsBaseDirectory(), other), L"c0900000-0000-4000-8000-000000000055.txt"));
   std::ifstream in(file);
   std::string line;
   ASSERT_TRUE(std::getline(in, line)) << file;
   EXPECT_EQ(json::parse(line), parsed(rebuilt->asJSON()));
   EXPECT_FALSE(std::getline(in, line)) << "one line";

   // A saved job may only name a projects folder it knows.
   for (const char* space : {"/etc", "", "../../x"}) {
      // The same text without this change was accepted by build above, so a refusal here is due to
      // the projectspace value.
      saved["projectspace"] = space;
      EXPECT_FALSE(PartialTransferJob::build(JSON::parse(LightweightString<char>(saved.dump().c_str())))) << space;
   }
}

TEST_F(TransferJobsTest, AFailedCompletionFileFailsTheJob)
{
   signIn();
   json saved = parsed(PartialTransferJob({}, {item(1, 12, 1, 2)}, archive_).asJSON());
   saved["project"] = "P0001234";
   saved["sequences"] = json::array({"E0000009"});
   saved["uuid"] = "c0900000-0000-4000-8000-000000000056";
   // The project's folder is a file: nothing can be written below it.
   writeFile(narrow(joinPaths(getProjectsBaseDirectory(), L"P0001234")), "x");
   // Build succeeds although the folder is unusable; the failure shows up at the poll. The server
   // reports Complete, yet the result is 5, not 4, because the job could not be stored.
   const auto job = PartialTransferJob::build(JSON::parse(LightweightString<char>(saved.dump().c_str())));
   ASSERT_TRUE(job);
   sarn_.setCopyStatus("c0900000-0000-4000-8000-000000000056", 200, R"([{"operation_status":"Complete"}])");
   EXPECT_EQ(job->update(log_), 5);
}

// Of the selection, only its sequences are kept, to be filled once the media are back.
TEST_F(TransferJobsTest, APartialTransferKeepsOnlyTheSequencesOfItsSelection)
{
   signIn();
   // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot stand in a lambda
   // that returns a cookie.
   const auto edit = [](eLogType type) {
      const EditModifier made = createEmptyEdit(Cookie(), L"Shot", 1, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      made->setLogType(type);
      return made->getCookie();
   };
   const Cookie clip = edit(eLogClip);
   const Cookie sequence = edit(eLogSequence);
   const Cookie subclip = edit(eLogSubclip);
   // The selection is the first argument and the media to fetch the second. The clip is in both,
   // so its region must not bring it into the list of sequences.
   PartialTransferJob job({{clip, 1.0, 2.0, L""}, {sequence, kWhole, kWhole, L""}, {subclip, kWhole, kWhole, L""}},
                          {item(1, 12, 1.0, 2.0, clip)}, archive_);
   EXPECT_EQ(job.getSequences(), std::vector<Cookie>{sequence});
   EXPECT_EQ(parsed(job.asJSON())["sequences"], json::array({narrow(sequence.asWString())}));
}
