// The Sarn repository, each beside what a C++ programmer would otherwise use:
// - one page of a free-text search (20 of 1,000 image hits, mapped to remote assets) against
//   the fake server, against a raw libcurl GET of the same page parsed by nlohmann::json
//   (goal: at most 1.5x);
// - the dispatch of 10,000 bus notices through the key table (the row each selects), against
//   a std::map prefix lookup of the same keys (goal: at most 1.5x).
#include "BenchHome.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "fakes/SarnServer.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kHits = 1000;
constexpr int kPage = 20;
constexpr int kNotices = 10000;

const ZbBench::BenchHome benchHome; // HOME for the whole program

void setGlobal(const char* key, const std::string& value)
{
   OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), nullptr);
}

const std::string& authority()
{
   static const std::string path = (benchHome.root / "ca.pem").string();
   return path;
}

// The fake server with 1,000 image hits for free-text searches, and a user.
ZbTest::SarnServer& fake()
{
   static ZbTest::SarnServer* server = [] {
      auto* made = new ZbTest::SarnServer();
      std::vector<std::string> hits;
      for (int id = 1; id <= kHits; ++id)
         hits.push_back("{\"image_id\":" + std::to_string(id) + ",\"data\":{\"image_id\":" + std::to_string(id) +
                        ",\"name\":\"still " + std::to_string(id) + ".png\",\"uuid\":\"0b000000-0000-4000-8000-" +
                        std::to_string(100000000000 + id) + "\"}}");
      made->setSearchHitsForGroup("", hits);
      made->addUser({"bench", "bench password", {"fable"}, {}, true, false});
      std::ofstream(authority()) << made->authorityPem();
      setGlobal("HTTPSCAFile", authority());
      setGlobal("AMQPPort", "1");
      fs::create_directories(benchHome.root / "logs");
      return made;
   }();
   return *server;
}

// The repository, signed in to the fake.
ZbSarn::RemoteProjectSpace& repository()
{
   static ZbSarn::RemoteProjectSpace* made = [] {
      // The fake first: the repository, made after it, signs out at exit before it goes.
      ZbTest::SarnServer& server = fake();
      auto* space = new ZbSarn::RemoteProjectSpace;
      static const Zb::Ptr<ZbSarn::RemoteProjectSpace> held(space);
      iHTTPServer::ConnectionRequest to;
      to.host = L"127.0.0.1";
      to.port = server.port();
      space->connect(to, LoggerHandle());
      space->signIn(Credentials(L"bench", L"bench password"));
      return space;
   }();
   return *made;
}

void BM_RepositoryFreeTextPage(benchmark::State& state)
{
   iMediaFileRepository::SearchQuery query;
   query.text_ = "still";
   query.typeMask_ = iMediaFileRepository::eImage;
   query.pageSize_ = kPage;
   ZbSarn::RemoteProjectSpace& space = repository();
   const size_t before = fake().requests().size();
   for (auto _ : state) {
      const iMediaFileRepository::SearchResults page = space.search(query);
      if (page.assets_.size() != kPage)
         state.SkipWithError("no page");
      benchmark::DoNotOptimize(page);
   }
   state.counters["requests"] = double(fake().requests().size() - before) / double(state.iterations());
}
// Goal: at most 1.5x BM_RawCurlSearchPage (the same page by libcurl and nlohmann::json).
BENCHMARK(BM_RepositoryFreeTextPage)->Unit(benchmark::kMicrosecond);

size_t keep(char* data, size_t size, size_t count, void* out)
{
   static_cast<std::string*>(out)->append(data, size * count);
   return size * count;
}

void BM_RawCurlSearchPage(benchmark::State& state)
{
   const std::string base = "https://127.0.0.1:" + std::to_string(fake().port()) + "/api/v2/search/cached";
   CURL* handle = curl_easy_init();
   std::string body;
   curl_easy_setopt(handle, CURLOPT_CAINFO, authority().c_str());
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &keep);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   curl_easy_setopt(handle, CURLOPT_USERPWD, "bench:bench password");
   // The cached search, made once as the repository makes it.
   curl_easy_setopt(handle, CURLOPT_URL, (base + "?q=still&images=true").c_str());
   curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
   curl_easy_perform(handle);
   const std::string id = nlohmann::json::parse(body, nullptr, false).value("cache_id", "");
   curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
   curl_easy_setopt(handle, CURLOPT_URL,
                    (base + "/" + id + "?start=0&max_results=" + std::to_string(kPage) + "&wait_for_results=true").c_str());
   for (auto _ : state) {
      body.clear();
      if (curl_easy_perform(handle) != CURLE_OK)
         state.SkipWithError("no reply");
      const nlohmann::json page = nlohmann::json::parse(body, nullptr, false);
      if (page["results"].size() != kPage)
         state.SkipWithError("no page");
      benchmark::DoNotOptimize(page);
   }
   curl_easy_cleanup(handle);
}
// The pair of BM_RepositoryFreeTextPage (goal: that one at most 1.5x this one).
BENCHMARK(BM_RawCurlSearchPage)->Unit(benchmark::kMicrosecond);

// 10,000 notices whose keys cycle through handled, dropped and unknown ones.
const std::vector<Zb::Ptr<JSON::Element>>& notices()
{
   static const std::vector<Zb::Ptr<JSON::Element>> made = [] {
      const char* keys[] = {"asset:metadata:updated", "capture:logging:added", "sequence:marker:moved",
                            "proxy:configuration:updated", "image:added", "endpoint:added", "unknown:key",
                            "project:entry:moved", "template:changed", "sequence:markers_comments"};
      std::vector<Zb::Ptr<JSON::Element>> out;
      for (int i = 0; i < kNotices; ++i)
         out.push_back(JSON::parse(LightweightString<char>(
            (std::string("{\"key\":\"") + keys[i % 10] + "\",\"value\":{\"asset_id\":" + std::to_string(i) + "}}").c_str())));
      return out;
   }();
   return made;
}

void BM_KeyTableDispatch(benchmark::State& state)
{
   ZbSarn::RemoteProjectSpace& space = repository();
   Zb::UUID project;
   Zb::UUIDFromString(L"0a000000-0000-4000-8000-000000000001", project);
   space.setSyncedProjectUUID(project);
   const std::vector<Zb::Ptr<JSON::Element>>& all = notices();
   for (auto _ : state) {
      int handled = 0;
      for (const Zb::Ptr<JSON::Element>& notice : all)
         handled += space.notices().selectAMQPHandler(notice) != nullptr;
      benchmark::DoNotOptimize(handled);
   }
}
BENCHMARK(BM_KeyTableDispatch)->Unit(benchmark::kMicrosecond);

void BM_MapPrefixLookup(benchmark::State& state)
{
   std::map<std::string, int> prefixes;
   int row = 0;
   for (const ZbSarn::MediaRepository::AMQPHandler& handler : repository().notices().getAMQPHandlers())
      prefixes.emplace(handler.keyPrefix, handler.handler ? row++ : -1);
   const std::vector<Zb::Ptr<JSON::Element>>& all = notices();
   for (auto _ : state) {
      int handled = 0;
      for (const Zb::Ptr<JSON::Element>& notice : all) {
         const LightweightString<char> key = notice->getString("key");
         const std::string text(key.c_str(), key.size());
         // The greatest prefix not above the key, walking back to one that starts it.
         for (auto at = prefixes.upper_bound(text); at != prefixes.begin();) {
            --at;
            if (text.compare(0, at->first.size(), at->first) == 0) {
               handled += at->second >= 0;
               break;
            }
            if (at->first[0] != text[0])
               break;
         }
      }
      benchmark::DoNotOptimize(handled);
   }
}
BENCHMARK(BM_MapPrefixLookup)->Unit(benchmark::kMicrosecond);

} // namespace
