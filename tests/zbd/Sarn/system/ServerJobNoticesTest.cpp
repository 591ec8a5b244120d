/*
 * Checks how the status, log and progress of scan and automation jobs follow from their
 * submission, from broker notices and from polling the fake server. A test submits a job, reads
 * back the ID it was given and publishes notices carrying that ID. Notices are handled
 * asynchronously, so the test waits for a log line, a flag or a status before judging the result.
 * Polling is scripted instead: the test sets the server's answer, calls update and compares the
 * status returned. Checks of request bodies compare parsed JSON, so the order of keys does not
 * matter.
 */
#include "SarnFixture.h"

#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/TaskLog.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"

#include "support/WaitFor.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// Copies the log into pairs of text and output type that can be compared directly. The cast is
// unchecked, so the log passed in must really be a TaskLog.
std::vector<std::pair<std::string, int>> logOf(const Zb::Ptr<iTaskLog>& log)
{
   std::vector<std::pair<std::string, int>> out;
   for (const TaskLog::Item& item : static_cast<TaskLog*>(log.get())->getItems())
      out.emplace_back(narrow(item.text), item.outputType);
   return out;
}

// Narrows a resource text so that it can be compared with the entries logOf returns, without the
// wording being repeated in the tests.
std::string res(int id)
{
   return narrow(resourceStrW(id));
}

// Scan and automation jobs against the fake server, hearing its notices on the private broker.
class ServerJobNoticesTest : public SarnTest
{
protected:
   // The order matters: the broker must run, be trusted and be known to the fake server before
   // sign-in, as listening for notices starts from there. A failed ASSERT here keeps the test body
   // from running.
   void SetUp() override
   {
      SarnTest::SetUp();
      ASSERT_TRUE(RabbitBroker::instance().running()) << RabbitBroker::instance().error();
      trust(RabbitBroker::instance().authorityPem());
      sarn_.useBroker(&RabbitBroker::instance());
      // Remembered before the space is replaced, so that TearDown can put it back for later tests.
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
      signIn();
      // Holds the test back until the connection listens, so that no notice is published before
      // there is anyone to hear it.
      ASSERT_TRUE(waitFor([] { return connection()->isAMQPListening(); }, std::chrono::seconds(120)));
   }
   void TearDown() override
   {
      SarnTest::TearDown();
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
   }
   // The value is sent as given, so callers supply complete JSON, including the quotes around a
   // bare job ID. ASSERT leaves only this helper: after a failed publish the test still goes on.
   void publish(const std::string& key, const std::string& value)
   {
      ASSERT_TRUE(sarn_.publishNotice(key, value, "server"));
   }
   // Publishes a notice no job listens to and waits until the job's log has as many lines
   // as expected: notices arrive in order, so all before it were handled.
   bool settled(const Zb::Ptr<iTaskLog>& log, std::size_t lines)
   {
      // Looks only at the number of lines, and more lines than asked for also pass. It suits
      // notices that write to the log; for those that write nothing, the tests wait on a second
      // job instead.
      return waitFor([&] { return logOf(log).size() >= lines; });
   }

   LightweightString<wchar_t> previousSpace_;
   // GoogleTest makes a new fixture object for each test, so each test starts with a log of its
   // own.
   Zb::Ptr<iTaskLog> log_{new TaskLog};
};

} // namespace

TEST_F(ServerJobNoticesTest, AScanFollowsItsNoticesToCompletionAfterItsProxies)
{
   // The folder's three parts are space ID, name and path. The request checked below carries the
   // ID and the path, but not the name.
   Zb::Ptr<ScanMediaSpaceJob> job(new ScanMediaSpaceJob(MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online", L"clips"),
                                                        ScanJobBase::eNormal));
   ASSERT_EQ(job->submit(log_), 1);
   const std::string id = narrow(Zb::UUIDToWString(job->getID()));
   EXPECT_EQ(id, SarnServer::jobID("5ca00000", 1)) << "the quoted id without its quotes";
   const nlohmann::json body = nlohmann::json::parse(sarn_.requestsTo("POST scan/mediaspace").at(0).body);
   EXPECT_EQ(body["mediaspaces"], nlohmann::json::array({"5ace0001-0000-4000-8000-000000000001"}));
   EXPECT_EQ(body["scan_type"], "normal");
   EXPECT_EQ(body["start_path"], "clips");
   EXPECT_EQ(body["user"], "jane");
   // Taken after submitting, so that the positions below count only lines written because of
   // notices.
   const std::size_t start = logOf(log_).size();

   // Only the part after "In Progress - " reaches the log, as "3 files".
   publish("scan:job:changed", R"({"job_id":")" + id +
                                  R"(","state":"in progress","progress":{"space_progress":{"state":"in progress","state_msg":"In Progress - 3 files"}}})");
   // This message adds no line of its own: the entry right after "3 files" is the one for the
   // proxy counts.
   publish("scan:job:changed", R"({"job_id":")" + id +
                                  R"(","state":"in progress","progress":{"space_progress":{"state":"in progress","state_msg":"now queuing proxies"}}})");
   // The total is 3 + 5 + 2 = 10. Only finished proxies count as progress, which gives 3 / 10 =
   // 0.3.
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"in progress","done":3,"queued":5,"in_progress":2}})");
   // The scan itself ends here while proxies are still in progress, so the job must remember this
   // notice and stay at 1.
   publish("scan:job:finished", "\"" + id + "\"");
   ASSERT_TRUE(settled(log_, start + 2));
   EXPECT_EQ(job->update(log_), 1) << "proxies pending keep the scan running";
   EXPECT_EQ(logOf(log_)[start], std::make_pair(std::string("3 files"), 0));
   EXPECT_EQ(logOf(log_)[start + 1], std::make_pair(res(14030) + " 5/10", 0));
   EXPECT_NEAR(log_->getProgress(), 0.3, 1e-6);

   // No second finish notice is sent: the one heard earlier takes effect as soon as the proxies
   // are complete, and the status becomes 4.
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"complete"}})");
   ASSERT_TRUE(waitFor([&] { return job->getStatus() == 4; }));
   EXPECT_EQ(logOf(log_).back(), std::make_pair(res(10243), 9));
   EXPECT_EQ(job->update(log_), 4);
}

TEST_F(ServerJobNoticesTest, AFailedScanStaysFailedAndEmptyProxyCountsGiveNoProgress)
{
   Zb::Ptr<ScanMediaSpaceJob> job(new ScanMediaSpaceJob(MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online"),
                                                        ScanJobBase::eQuick));
   ASSERT_EQ(job->submit(log_), 1);
   const std::string id = narrow(Zb::UUIDToWString(job->getID()));
   const std::size_t start = logOf(log_).size();
   // The notice leaves out all three counts, so the total is 0 and the progress must not come from
   // a division by it.
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"in progress"}})");
   ASSERT_TRUE(settled(log_, start + 1));
   EXPECT_EQ(log_->getProgress(), 0.0) << "missing counts read as 0; 0 of 0 is no progress";
   EXPECT_EQ(logOf(log_).back(), std::make_pair(res(14030) + " 0/0", 0));
   publish("scan:job:changed", R"({"job_id":")" + id + R"(","state":"failed","errors":"share offline"})");
   ASSERT_TRUE(waitFor([&] { return job->getStatus() == 5; }));
   // Together these two notices would complete a running scan, as in the test before. Here they
   // come after the failure and must change nothing.
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"complete"}})");
   publish("scan:job:finished", "\"" + id + "\"");
   // Carries another job's ID, so it must leave this job alone.
   publish("scan:job:changed", R"({"job_id":"other"})");
   // The ignored notices leave no trace to wait for, so a second scan serves as a marker: its
   // finish notice is published last, and notices arrive in order. It writes to a log of its own,
   // which keeps the failure the last line of log_.
   Zb::Ptr<iTaskLog> probe(new TaskLog);
   Zb::Ptr<ScanMediaSpaceJob> witness(new ScanMediaSpaceJob(MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online"),
                                                            ScanJobBase::eQuick));
   ASSERT_EQ(witness->submit(probe), 1);
   publish("scan:job:finished", "\"" + narrow(Zb::UUIDToWString(witness->getID())) + "\"");
   ASSERT_TRUE(waitFor([&] { return witness->getStatus() == 4; })) << "the later notices were heard";
   EXPECT_EQ(job->update(log_), 5) << "a failed scan is not completed by later notices";
   EXPECT_EQ(logOf(log_).back(), std::make_pair(std::string("share offline"), 4));
}

TEST_F(ServerJobNoticesTest, ARebuiltScanPollsTheServer)
{
   // Built from saved JSON that already holds the server's ID, so the job is never submitted here
   // and learns its state through update alone.
   const auto job = Zb::dynamicCast<ScanJobBase>(ScanAssetJob::build(JSON::parse(LightweightString<char>(
      R"({"jobtype":"ScanAsset","uuid":"5ca00000-0000-4000-8000-000000000321","description":"d","type":"full"})"))));
   ASSERT_TRUE(job);
   const std::string id = "5ca00000-0000-4000-8000-000000000321";
   // The rows run in order on one job and one log, so a row can depend on the one before it. An
   // end state does not stop the polling: after "complete" gives 4, the next answer still turns
   // the result into 3.
   struct Row
   {
      int status;
      const char* body;
      int result;
      // The line expected last in the log after the update, with its output type: 0 for queued, 9
      // for complete, 2 for cancelled and 4 for the two failures.
      std::pair<std::string, int> line;
   } rows[] = {
      {200, R"({"state":"queued"})", 1, {res(13746), 0}},
      {200, R"({"state":"queued"})", 1, {res(13746), 0}}, // unchanged: nothing more written
      {200, R"({"state":"complete","asset_ids":[4,5,6]})", 4, {res(10243), 9}},
      {200, R"({"state":"cancelled"})", 3, {res(13745), 2}},
      {503, R"({})", 5, {res(13748) + " (503)", 4}},
      {200, "not json", 5, {res(13748), 4}},
   };
   std::size_t lines = 0;
   for (const Row& row : rows) {
      sarn_.setScanState(id, row.status, row.body);
      EXPECT_EQ(job->update(log_), row.result) << row.body;
      EXPECT_EQ(logOf(log_).back(), row.line) << row.body;
      // Finds the second row by its address, which works only because the loop takes the rows by
      // reference. At this point lines still holds the log size after the first row.
      if (&row == &rows[1]) {
         EXPECT_EQ(logOf(log_).size(), lines) << "the same state twice writes once";
      }
      // Updated after the checks, so that the next row compares with the size this row left
      // behind.
      lines = logOf(log_).size();
   }
}

TEST_F(ServerJobNoticesTest, AnAutomationRunIsTriggeredPolledAndHearsItsMessages)
{
   ZbSarn::AutomationTemplate automation(L"Transcode", Zb::UUID{});
   // The template needs an ID of its own, as the run is requested under it.
   Zb::UUIDFromString(L"7e3a0000-0000-4000-8000-000000000001", automation.id_);
   automation.triggers_ = ZbSarn::AutomationTemplate::eMediaSpaces;
   // One folder gives one entry in the request, with the space's ID and the path "in" as its
   // location.
   Zb::Ptr<MediaSpaceAutomationJob> job(new MediaSpaceAutomationJob(
      automation, {MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online", L"in")}));
   ASSERT_EQ(job->submit(log_), 1);
   const std::string run = narrow(Zb::UUIDToWString(job->getID()));
   EXPECT_EQ(run, SarnServer::jobID("a0700000", 1));
   EXPECT_EQ(nlohmann::json::parse(sarn_.requestsTo("PUT automation/templates/external/").at(0).body),
             nlohmann::json::parse(R"([{"media_space_unique_id":"5ace0001-0000-4000-8000-000000000001","location":"in"}])"));

   publish("automation:message", R"({"jobid":")" + run + R"(","messagetype_string":"Warning","message":"slow disk"})");
   // Names another run, so its text must not enter this log.
   publish("automation:message", R"({"jobid":"someone-else","messagetype_string":"Error","message":"not ours"})");
   // Waits on the flag for a logged bus message, which also decides later that no start line is
   // written.
   ASSERT_TRUE(waitFor([&] { return job->isLogged(AutomationJobBase::eBusMessageLogged); }));
   EXPECT_EQ(logOf(log_).back(), std::make_pair(std::string("slow disk"), 2));

   // Polled twice before the test sets any status. The later check for a single queued line covers
   // this repetition.
   EXPECT_EQ(job->update(log_), 1);
   EXPECT_EQ(job->update(log_), 1);
   // The server reports percent and the log keeps a fraction, so 40 becomes 0.4. The start time is
   // included to show that it still writes no start line once a bus message has been logged.
   sarn_.setAutomationStatus(run, 200, R"({"status":"running","progress":40,"started":"2026-03-01T10:20:30Z"})");
   EXPECT_EQ(job->update(log_), 1);
   EXPECT_NEAR(log_->getProgress(), 0.4, 1e-9);
   for (const auto& [text, type] : logOf(log_))
      EXPECT_NE(text.rfind(res(10035), 0), 0u) << "a bus message came first: no start line";

   // The texts are not all matched as whole words: "paused by admin" counts as paused. "finished
   // with errors" must be told apart from "finished", as one gives 5 and the other 4. An answer
   // with no status but progress 100 counts as complete, while HTTP code 500 outweighs a body that
   // says "finished".
   struct Row
   {
      int status;
      const char* body;
      int result;
   } rows[] = {
      {200, R"({"status":"paused by admin"})", 2},
      {200, R"({"status":"stopped"})", 3},
      {200, R"({"status":"error"})", 5},
      {200, R"({"status":"finished with errors","finished":"2026-03-01T11:00Z"})", 5},
      {200, R"({"status":"finished","finished":"2026-03-01T11:00Z"})", 4},
      {200, R"({"progress":100})", 4},
      {500, R"({"status":"finished"})", 5},
      {404, R"({"error":"no such run"})", 5},
   };
   // All rows go through the same job, so each answer is judged afresh, even after one that ended
   // the run.
   for (const Row& row : rows) {
      sarn_.setAutomationStatus(run, row.status, row.body);
      EXPECT_EQ(job->update(log_), row.result) << row.body;
   }
   const std::vector<std::pair<std::string, int>> lines = logOf(log_);
   EXPECT_EQ(std::count(lines.begin(), lines.end(), std::make_pair(res(13746), 0)), 1) << "queued written once";
   // Four of the rows end in 5, yet this line may appear only once in the whole log.
   EXPECT_EQ(std::count(lines.begin(), lines.end(), std::make_pair(res(13838), 4)), 1) << "errors written once";

   EXPECT_TRUE(job->abort());
   // Aborting must reach the server as exactly one stop request for this run; a result of true
   // alone would not show that.
   EXPECT_EQ(sarn_.requestsTo("PUT automation/jobs/" + run + "/stop").size(), 1u);
}

TEST_F(ServerJobNoticesTest, AutomationRequestsLeaveOutWhatTheServerCannotRunOn)
{
   ZbSarn::AutomationTemplate automation(L"Tag", Zb::UUID{});
   Zb::UUIDFromString(L"7e3a0000-0000-4000-8000-000000000002", automation.id_);
   // The ID is set as text, but the request must carry it as the number 17. The other cue never
   // gets an ID and is dropped, leaving one entry from two markers.
   Cue known;
   known.setServerID("17");
   Cue unsent;
   MarkerAutomationJob markers(automation, Cookie('E', 1), {unsent, known});
   EXPECT_EQ(nlohmann::json::parse(narrow(markers.buildJobRequest())), nlohmann::json::parse(R"([{"log_entry_id":17}])"))
      << "markers the server does not know are left out";

   // With no folder there is nothing to run on, so submit gives 5 and writes a line of type 2.
   MediaSpaceAutomationJob none(automation, {});
   EXPECT_EQ(none.submit(log_), 5);
   EXPECT_EQ(logOf(log_).back(), std::make_pair(res(13795), 2));

   // The saved form holds just the type, the ID and a description. The description serves as the
   // title, and the ID is enough for polling.
   const auto rebuilt = AutomationJobBase::build(JSON::parse(LightweightString<char>(
      R"({"jobtype":"Automation","uuid":"a0700000-0000-4000-8000-000000000555","description":"Backup"})")));
   ASSERT_TRUE(rebuilt);
   EXPECT_EQ(narrow(rebuilt->getTitle()), "Backup");
   sarn_.setAutomationStatus("a0700000-0000-4000-8000-000000000555", 200, R"({"status":"running"})");
   EXPECT_EQ(rebuilt->update(log_), 1) << "a rebuilt run is polled";
   // The template's ID begins with these digits, so this covers both jobs: the one with no folders
   // sent nothing, and the rebuilt one did not trigger a new run.
   EXPECT_TRUE(sarn_.requestsTo("PUT automation/templates/external/7e3a0000").empty());
}

// Proxies reported in any state but "complete" hold the scan's completion.
TEST_F(ServerJobNoticesTest, ProxiesNotYetCompleteHoldTheScanWhateverTheirState)
{
   Zb::Ptr<ScanMediaSpaceJob> job(new ScanMediaSpaceJob(MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online"),
                                                        ScanJobBase::eQuick));
   ASSERT_EQ(job->submit(log_), 1);
   const std::string id = narrow(Zb::UUIDToWString(job->getID()));
   // Gives a state but no counts, so the state alone must be enough to hold the scan.
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"queued"}})");
   publish("scan:job:finished", "\"" + id + "\"");
   // A second scan finished after those notices: once it completes, they were heard.
   Zb::Ptr<iTaskLog> probe(new TaskLog);
   // The first scan is expected to stay at 1, which gives nothing to wait for. The completion of
   // this one shows that the notices published before it were handled.
   Zb::Ptr<ScanMediaSpaceJob> witness(new ScanMediaSpaceJob(MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online"),
                                                            ScanJobBase::eQuick));
   ASSERT_EQ(witness->submit(probe), 1);
   publish("scan:job:finished", "\"" + narrow(Zb::UUIDToWString(witness->getID())) + "\"");
   ASSERT_TRUE(waitFor([&] { return witness->getStatus() == 4; }));
   EXPECT_EQ(job->update(log_), 1) << "proxies queued: still running";
   publish("scan:proxy:progress", R"({"job_id":")" + id + R"(","proxy_progress":{"state":"complete"}})");
   ASSERT_TRUE(waitFor([&] { return job->getStatus() == 4; }));
}

// An asset scan asks for a full scan only when it is one, and names every file's first place.
TEST(ScanRequestTest, AnAssetScanAsksAFullScanOnlyForTheFullType)
{
   // Needs neither server nor broker, as only the request body is built. The clip has one video
   // and one audio file, each with a single location.
   const Zb::Ptr<ZbSarn::Clip> clip(new ZbSarn::Clip(JSON::parse(LightweightString<char>(R"({"clip_id":12,
      "metadata":{"clip_name":"A001"},"asset":{"asset_id":40,"uuid":"u-40"},
      "video":[{"file_id":5,"file":{"locations":[{"media_space_uuid":"u","media_space_name":"Online","callerpath":"Cobaltrine MediaFiles/v1.mov"}]}}],
      "audio":[{"file_id":6,"file":{"locations":[{"media_space_uuid":"u","media_space_name":"Online","callerpath":"a1.wav"}]}}]})"))));
   const std::pair<ScanJobBase::eType, bool> types[] = {
      {ScanJobBase::eQuick, false}, {ScanJobBase::eNormal, false}, {ScanJobBase::eFull, true}};
   for (const auto& [type, full] : types) {
      // Adds the type to any failure message, as the checks are the same in each round.
      SCOPED_TRACE(int(type));
      const nlohmann::json body = nlohmann::json::parse(narrow(ScanAssetJob(clip, type).buildScanRequest()));
      // The space is named here by its name, "Online", and not by its ID as in the scan of a whole
      // space.
      EXPECT_EQ(body["mediaspace"], "Online");
      EXPECT_EQ(body["createproxy"], true);
      EXPECT_EQ(body["fullscan"], full);
      EXPECT_EQ(body["update_pmr"], true);
      // Video files come before audio files, and the paths are passed on just as the clip holds
      // them.
      EXPECT_EQ(body["files"], nlohmann::json::parse(R"(["Cobaltrine MediaFiles/v1.mov","a1.wav"])"));
   }
}

// Messages of the run reach its log with the weight the server gives them.
TEST_F(ServerJobNoticesTest, AutomationMessagesKeepTheirWeight)
{
   ZbSarn::AutomationTemplate automation(L"Transcode", Zb::UUID{});
   Zb::UUIDFromString(L"7e3a0000-0000-4000-8000-000000000003", automation.id_);
   automation.triggers_ = ZbSarn::AutomationTemplate::eMediaSpaces;
   Zb::Ptr<MediaSpaceAutomationJob> job(new MediaSpaceAutomationJob(
      automation, {MediaSpaceFolder(L"5ace0001-0000-4000-8000-000000000001", L"Online", L"in")}));
   ASSERT_EQ(job->submit(log_), 1);
   const std::string run = narrow(Zb::UUIDToWString(job->getID()));
   const std::size_t start = logOf(log_).size();
   // Output types expected for the server's message types; the published text repeats the type, so
   // that each line can be traced to its message.
   const std::pair<const char*, int> messages[] = {{"Error", 4}, {"Warning", 2}, {"Info", 0}};
   for (const auto& [type, weight] : messages)
      publish("automation:message", R"({"jobid":")" + run + R"(","messagetype_string":")" + type + R"(","message":")" + type + R"( text"})");
   ASSERT_TRUE(settled(log_, start + 3));
   const auto lines = logOf(log_);
   // Notices arrive in order, so message i is found at start + i.
   for (std::size_t i = 0; i < std::size(messages); ++i)
      EXPECT_EQ(lines[start + i], std::make_pair(std::string(messages[i].first) + " text", messages[i].second));
}
