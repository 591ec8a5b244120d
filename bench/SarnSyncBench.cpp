// The Sarn synchronisation, each beside what a C++ programmer would otherwise use:
// - the full synchronisation of a 10,000-asset server project with nothing changed since
//   the last (its contents listing, folder tree and folders read and compared with the local
//   project), against raw libcurl GETs of the same replies parsed by nlohmann::json (goal:
//   at most 3x); and the first synchronisation of that project, import included (reported;
//   goal: under 20 s);
// - 1,000 "asset:metadata:updated" notices published on the broker until the repository has
//   run them all, against a bare librabbitmq consumer receiving the same messages (ratio
//   reported; goal: under 2 s).
#include "SarnBenchFixture.h"
#include "OS/iUtils.h"
#include "Zb/Callback.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kAssets = 10000;
constexpr int kFolders = 10;
constexpr int kNotices = 1000;

// The server projects, each of the first `assets` clips: the sizes the benchmarks take.
struct ServerProject
{
   int assets;
   int id;
};
constexpr ServerProject kProjects[] = {{kAssets, 42}, {kAssets / 10, 41}, {kAssets / 20, 43}, {kAssets / 5, 44}};

// The server project of `assets` clips.
int projectOf(int assets)
{
   for (const ServerProject& project : kProjects)
      if (project.assets == assets)
         return project.id;
   return -1;
}

const ZbBench::BenchHome benchHome; // HOME for the whole program

std::string str(int n)
{
   return std::to_string(n);
}

// The uuid of server clip `id`.
std::string uuidOf(int id)
{
   char uuid[40];
   std::snprintf(uuid, sizeof uuid, "5a2e0000-0000-4000-8000-%012d", id);
   return uuid;
}

// Server project `project`: clips 1 to `assets`, unchanged since 2000, spread over ten
// folders (ids project * 100 + 0 to 9).
void addProject(ZbTest::SarnServer& server, int project, int assets)
{
   std::string contents = "[";
   std::vector<std::string> folders(kFolders, "[");
   for (int id = 1; id <= assets; ++id) {
      const std::string entry = R"({"clip_id":)" + str(id) + R"(,"last_modified":"2000-01-01T00:00:00Z"})";
      contents += (id > 1 ? "," : "") + entry;
      std::string& folder = folders[size_t(id % kFolders)];
      folder += (folder.size() > 1 ? "," : "") + entry;
   }
   server.setProjectContents(project, contents + "]");
   std::string tree = R"({"children":[)";
   for (int f = 0; f < kFolders; ++f) {
      tree += (f ? "," : "") + std::string(R"({"folder":{"project_folder_id":)") + str(project * 100 + f) +
              R"(,"name":"Folder )" + str(f) + R"("},"parent_folder_id":null,"children":[]})";
      server.setFolderContents(project * 100 + f, folders[size_t(f)] + "]");
   }
   server.setProjectTree(project, tree + "]}");
}

// The fake: 10,000 clips, a project of the first n of them for each size of kProjects; the
// broker; a user.
ZbTest::SarnServer& fake()
{
   static ZbTest::SarnServer* server = [] {
      auto* made = new ZbTest::SarnServer();
      // Each clip with a uuid of its own, so that the first synchronisation can import it.
      for (int id = 1; id <= kAssets; ++id) {
         made->addRecord("clips", id,
                         R"({"clip_id":)" + str(id) + R"(,"asset":{"asset_id":)" + str(id) + R"(,"uuid":")" + uuidOf(id) +
                            R"("},"metadata":{"clip_name":"clip )" + str(id) + R"(","timecode_start":"01:00:00:00:25/1"}})");
      }
      for (const ServerProject& project : kProjects)
         addProject(*made, project.id, project.assets);
      made->addUser({"bench", "bench password", {"fable"}, {}, true, false});
      ZbTest::RabbitBroker& broker = ZbTest::RabbitBroker::instance();
      made->useBroker(&broker);
      ZbBench::trustFake(benchHome, *made, &broker);
      return made;
   }();
   return *server;
}

const std::string& authority()
{
   static const std::string path = (benchHome.root / "ca.pem").string();
   return path;
}

ZbSarn::RemoteProjectSpace& repository()
{
   fake();
   ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"bench/",
                                                ProjectSpacesManager::eRemote);
   return ZbBench::signedInRepository(fake());
}

// A project folder holding a local clip for each server clip, as an import makes it: its
// cookie made from the server uuid, tied by its external id.
void makeSyncedProject(const std::string& folder, int assets)
{
   Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / folder).string().c_str()));
   std::string ids = R"({"entries":[)";
   for (int id = 1; id <= assets; ++id) {
      Zb::UUID uuid;
      Zb::UUIDFromString(fromUTF8(uuidOf(id).c_str()), uuid);
      const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie('E', uuid, 0));
      made->setModTime(1000000); // long before any synchronisation
      ids += (id > 1 ? "," : "") + std::string(R"({"cookie":")") + made->getCookie().asString().c_str() +
             R"(","provider":"Sarn","id":"id=)" + str(id) + "|asset=" + str(id) + R"("})";
   }
   // Written whole, as one save of the external-id manager would; read when the folder
   // becomes current again.
   std::ofstream((benchHome.root / folder / "ExternalIDs.json").string()) << ids << "]}";
   Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / "elsewhere").string().c_str()));
   Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / folder).string().c_str()));
}

// The project of state.range(0) assets (10,000 or 1,000), made once for each size.
void BM_SarnFullSyncUnchanged(benchmark::State& state)
{
   ZbSarn::RemoteProjectSpace& space = repository();
   const int assets = int(state.range(0));
   static std::set<int> made;
   if (made.insert(assets).second)
      makeSyncedProject("synced-" + str(assets), assets);
   else
      Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / ("synced-" + str(assets))).string().c_str()));
   ZbSarn::Connection::instance()->setCurrentProjectID(ZbSarn::DatabaseID(projectOf(assets)));
   space.setSyncedProjectUUID(OS()->utils()->generateUUID());
   space.synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>()); // sets the time of the last
   const size_t before = fake().requestCount();
   for (auto _ : state)
      space.synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
   state.counters["requests"] = double(fake().requestCount() - before) / double(state.iterations());
}
// Goal: at most 3x BM_RawCurlSyncReplies; measured about 1.6x at 10,000 assets (medians of
// runs on a loaded machine). Beyond the replies, every listed item is looked up once among the
// local items (unchanged in the contents listing), the look-up confirming from the local edit
// that its kind matches the server's type; the removal guard and the folders' bins take that
// item again while the external ids stand, and each bin's items are compared as sets: the raw
// pair does none of that.
BENCHMARK(BM_SarnFullSyncUnchanged)->Arg(kAssets / 10)->Arg(kAssets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RawCurlSyncReplies(benchmark::State& state)
{
   fake();
   const int assets = int(state.range(0));
   const std::string project = "database/projects/" + str(projectOf(assets));
   ZbBench::RawClient client(fake(), authority());
   for (auto _ : state) {
      size_t entries =
         nlohmann::json::parse(client.get(project + "?contents=true&include_modification_times=true"), nullptr, false).size();
      const nlohmann::json tree = nlohmann::json::parse(client.get(project + "?folders=true&tree=true"), nullptr, false);
      for (const nlohmann::json& node : tree["children"])
         entries += nlohmann::json::parse(client.get("database/project_folders/" +
                                                     str(node["folder"]["project_folder_id"].get<int>()) + "?contents=true"),
                                          nullptr, false)
                       .size();
      if (entries != 2 * size_t(assets))
         state.SkipWithError("short replies");
      benchmark::DoNotOptimize(entries);
   }
}
// The pair of BM_SarnFullSyncUnchanged (goal: that one at most 3x this one).
BENCHMARK(BM_RawCurlSyncReplies)->Arg(kAssets / 10)->Arg(kAssets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The project of state.range(0) assets (500 to 10,000): the smaller sizes show how the time
// grows.
void BM_SarnFirstSync(benchmark::State& state)
{
   ZbSarn::RemoteProjectSpace& space = repository();
   const int assets = int(state.range(0));
   ZbSarn::Connection::instance()->setCurrentProjectID(ZbSarn::DatabaseID(projectOf(assets)));
   space.setSyncedProjectUUID(OS()->utils()->generateUUID());
   // Counted across repetitions too: each one calls this function again, and a folder met
   // before has its last synchronisation time.
   static int run = 0;
   for (auto _ : state) {
      state.PauseTiming();
      // A project never synchronised: every listed item is fetched and imported.
      Zb::CurrentProject::setFolder(
         fromUTF8((benchHome.root / ("first-" + str(assets) + "-" + str(run++))).string().c_str()));
      ZbSarn::Server::clearAssetCache();
      state.ResumeTiming();
      space.synchroniseProjectContents(NotifyMsg(), Zb::Ptr<iTaskLog>());
   }
}
// Reported; goal: under 20 s at 10,000 assets. The time grows with the size, no faster.
BENCHMARK(BM_SarnFirstSync)
   ->Arg(kAssets / 20)
   ->Arg(kAssets / 10)
   ->Arg(kAssets / 5)
   ->Arg(kAssets)
   ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

struct Counter
{
   std::atomic<int> heard{0};
   int hear(const NotifyMsg&)
   {
      ++heard;
      return 0;
   }
};

void BM_SarnMetadataNotices(benchmark::State& state)
{
   ZbSarn::RemoteProjectSpace& space = repository();
   ZbSarn::Connection* connection = ZbSarn::Connection::instance();
   Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / "notices").string().c_str()));
   const EditModifier clip = createEmptyEdit(Cookie(), L"clip", 1, 2, 10, Zb::eFrameRate25);
   ExtIDMgr::associate(clip->getCookie(), L"Sarn", L"id=5|capture=5|asset=5");
   connection->setCurrentProjectID(ZbSarn::DatabaseID(projectOf(kAssets)));
   space.setSyncedProjectUUID(OS()->utils()->generateUUID());
   while (!connection->isAMQPListening())
      std::this_thread::yield();
   Counter counter;
   const Zb::Ptr<Zb::Guard> guard = connection->addAMQPListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::hear)));
   const std::string notice =
      R"({"key":"asset:metadata:updated","value":{"asset_id":5,"field_name":"name","field_value":"take 2"},"origin":"server"})";
   for (auto _ : state) {
      counter.heard = 0;
      ZbTest::RabbitBroker::instance().publishMany(notice, kNotices);
      while (counter.heard.load() < kNotices)
         std::this_thread::yield();
      // Each notice is a task of "Sarn Tasks": done when the queue has run them all.
      connection->getTaskQueue()->waitForIdle(600000);
   }
   // The notices change the name attribute of the edit as stored.
   const EditPtr fresh = EditManager::openEdit(clip->getCookie());
   state.counters["applied"] =
      fresh && std::string(fresh->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(1))).c_str()) == "take 2";
   state.SetItemsProcessed(state.iterations() * kNotices);
}
// Goal: under 2 s; the ratio to BM_RawRabbitNotices reported: 1.2-1.4x in wall time under
// load. What costs it beyond the raw consumer, which only counts: each notice is read as JSON
// and queued as a task of "Sarn Tasks", whose handler finds the clip by the asset's external
// id, opens its edit for change, sets the attribute, records the change for the listeners and
// stamps the time of the last synchronisation.
BENCHMARK(BM_SarnMetadataNotices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RawRabbitNotices(benchmark::State& state)
{
   fake();
   ZbBench::RawConsumer consumer(ZbTest::RabbitBroker::instance(), authority());
   if (!consumer.open()) {
      state.SkipWithError("no broker");
      return;
   }
   const std::string notice =
      R"({"key":"asset:metadata:updated","value":{"asset_id":5,"field_name":"name","field_value":"take 2"},"origin":"server"})";
   for (auto _ : state) {
      consumer.heard() = 0;
      ZbTest::RabbitBroker::instance().publishMany(notice, kNotices);
      while (consumer.heard().load() < kNotices)
         std::this_thread::yield();
   }
   state.SetItemsProcessed(state.iterations() * kNotices);
}
// The pair of BM_SarnMetadataNotices (the ratio reported; that one's goal: under 2 s).
BENCHMARK(BM_RawRabbitNotices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
