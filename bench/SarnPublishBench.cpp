// Publishing of local changes by the Sarn repository, beside what a C++ programmer would
// otherwise write:
// - 1,000 metadata changes of a clip (its comment, each one logged PUT of the asset record
//   through ZbSarn::Server) against 1,000 PUTs of the same body on one reused libcurl handle,
//   both keep-alive HTTPS to the fake server. Goal: at most 1.3x the libcurl time.
#include "BenchHome.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "fakes/SarnServer.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Changes in one timed pass. Both benchmarks report iterations times this number as items, so 3
// passes count as 3,000 and the rates compare change for change.
constexpr int kChanges = 1000;
// The raw PUT body. Its asset number and comment text match the clip set up in
// BM_SarnPublishMetadata.
constexpr char kBody[] = R"({"asset_id":13,"comment":"A note on the take"})";

const ZbBench::BenchHome benchHome; // HOME for the whole program

// Gives only the path; fake() writes the file, so it has to run before curl or the connection
// reads the authorities.
const std::string& authorities()
{
   static const std::string path = (benchHome.root / "ca.pem").string();
   return path;
}

ZbTest::SarnServer& fake()
{
   // Made on the first call and never deleted, so the server lasts through both benchmarks,
   // whichever runs first.
   static ZbTest::SarnServer* server = [] {
      auto* made = new ZbTest::SarnServer();
      made->addUser({"bench", "bench password", {"fable"}, {}, true, false});
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the setting names it.
      std::ofstream(authorities()) << made->authorityPem();
      OS()->shell()->getSettings(iSettings::eGlobal)->setValue("HTTPSCAFile", authorities().c_str(), nullptr);
      OS()->shell()->getSettings(iSettings::eGlobal)->setValue("BroadcastPort", "0", nullptr);
      std::filesystem::create_directories(benchHome.root / "logs");
      return made;
   }();
   return *server;
}

void BM_SarnPublishMetadata(benchmark::State& state)
{
   ZbSarn::Connection* connection = ZbSarn::Connection::instance();
   iHTTPServer::ConnectionRequest to;
   to.host = L"127.0.0.1";
   // The call to fake() also writes the authority file and the settings, so it must come before
   // connect().
   to.port = fake().port();
   if (connection->connect(to) != 0 || connection->signIn(Credentials(L"bench", L"bench password")) != 0) {
      state.SkipWithError("no sign-in");
      return;
   }
   Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / "project").string().c_str()));
   const EditModifier clip = createEmptyEdit(Cookie(), L"Take", 1, 2, 10, Zb::eFrameRate25);
   // asset=13 names the same record as the raw benchmark's URL.
   ExtIDMgr::associate(clip->getCookie(), L"Sarn", L"id=11|capture=12|asset=13|md=14");
   LogAttributeMap values;
   values.add(LogAttribute(LogAttribute::eType(7)), "A note on the take");
   // The comment is stored once, before timing; each pass publishes this same value again.
   clip->addAttributes(values);
   const Zb::Ptr<ZbSarn::RemoteProjectSpace> repository(new ZbSarn::RemoteProjectSpace);
   LightweightVector<LogAttribute::eType> comment;
   comment.push_back(LogAttribute::eType(7));
   for (auto _ : state)
      for (int i = 0; i < kChanges; ++i)
         if (!repository->publisher().updateRemoteMetadata(clip->getCookie(), comment))
            state.SkipWithError("not published");
   // The library may call this function several times while it settles on an iteration count, so
   // each call ends signed out and the next connects afresh.
   connection->signOut();
   connection->disconnect();
   state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_SarnPublishMetadata)->Unit(benchmark::kMillisecond);

// Reports the whole reply as taken, since libcurl fails a transfer whose callback returns less;
// with no callback it would print the replies to stdout.
size_t drop(char*, size_t size, size_t count, void*)
{
   return size * count;
}

void BM_RawCurlPuts(benchmark::State& state)
{
   const std::string url = "https://127.0.0.1:" + std::to_string(fake().port()) + "/api/v2/database/assets/13";
   CURL* handle = curl_easy_init();
   curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_CAINFO, authorities().c_str());
   // Signed in as the repository is: the server asks every request for its user.
   curl_easy_setopt(handle, CURLOPT_USERPWD, "bench:bench password");
   // POSTFIELDS alone would send a POST; this changes the method and keeps the body.
   curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
   curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
   // libcurl keeps the pointer without copying and, with no size set, measures the text up to its
   // terminating null.
   curl_easy_setopt(handle, CURLOPT_POSTFIELDS, kBody);
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &drop);
   for (auto _ : state)
      for (int i = 0; i < kChanges; ++i)
         if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("no reply");
   // The handle only points at the list, so it is freed after the last request.
   curl_slist_free_all(headers);
   curl_easy_cleanup(handle);
   state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_RawCurlPuts)->Unit(benchmark::kMillisecond);

} // namespace
