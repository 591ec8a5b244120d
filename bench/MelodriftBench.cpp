// One page of a Melodrift search (20 cues) from the fake service on loopback over TLS, and
// the mapping of its cues to remote assets: through the Melodrift repository (JSONServer
// over the networking facade, JSON::Element, RemoteAsset with its attribute maps), against
// one reused libcurl handle parsing with nlohmann::json into plain structs. The mapping
// alone is measured too, from one parsed reply.
#include "zbd/Melodrift/MelodriftResource.h"

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "fakes/MelodriftService.h"
#include "outside/editing/CurrentProject.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 7;

const ZbBench::BenchHome benchHome; // HOME for the whole program

// The fake service with 140 cues, its authority trusted, and the repository's settings
// pointing at it.
ZbTest::MelodriftService& service()
{
   static ZbTest::MelodriftService* fake = [] {
      auto* made = new ZbTest::MelodriftService();
      made->addCues(kPages * 20);
      const std::string authority = (benchHome.root / "melodrift-ca.pem").string();
      std::ofstream(authority) << made->authorityPem();
      const Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobal);
      settings->setValue("HTTPSCAFile", authority.c_str(), nullptr);
      settings->setValue("APIHost", "127.0.0.1/", "Melodrift");
      settings->setValue("APIPort", std::to_string(made->port()).c_str(), "Melodrift");
      Zb::CurrentProject::setFolder(fromUTF8((benchHome.root / "Project/").string().c_str()));
      return made;
   }();
   return *fake;
}

void BM_MelodriftSearchPage(benchmark::State& state)
{
   service();
   Zb::Ptr<MelodriftResource> repository(new MelodriftResource());
   if (repository->connect(repository->getDescription().connection_, LoggerHandle()) != 0)
      state.SkipWithError("no connection");
   iMediaFileRepository::SearchQuery query;
   query.text_ = "calm";
   int page = 0;
   for (auto _ : state) {
      query.page_ = uint16_t(page++ % kPages + 1);
      const iMediaFileRepository::SearchResults results = repository->search(query);
      if (results.assets_.size() != 20 || results.pageCount_ != kPages)
         state.SkipWithError("not a page of 20 cues");
      benchmark::DoNotOptimize(results.assets_.data());
   }
   state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_MelodriftSearchPage)->Unit(benchmark::kMicrosecond);

// What a programmer would keep of a cue without the repository framework.
struct PlainCue
{
   std::string id, title, description, artist, genre, length, price, preview, waveform;
   unsigned totalPages = 0;
};

std::vector<PlainCue> mapPlain(const nlohmann::json& reply)
{
   std::vector<PlainCue> cues;
   cues.reserve(reply.size());
   for (const nlohmann::json& cue : reply) {
      PlainCue plain;
      plain.id = cue.value("CueID", "");
      plain.title = cue.value("Title", "");
      plain.description = cue.value("Description", "");
      plain.artist = cue.value("ArtistName", "") + " (Melodrift)";
      plain.genre = cue.value("MainGenre", "");
      plain.length = cue.value("Length", "");
      const std::string price = cue.value("Price", "");
      plain.price = price.empty() ? price : "$" + price;
      plain.preview = "Virtual:MDT " + cue.value("Preview", "");
      plain.waveform = cue.value("Waveform", "");
      plain.totalPages = unsigned(std::strtoul(cue.value("TotalPages", "0").c_str(), nullptr, 10));
      cues.push_back(std::move(plain));
   }
   return cues;
}

size_t collect(char* data, size_t size, size_t count, void* context)
{
   static_cast<std::string*>(context)->append(data, size * count);
   return size * count;
}

void BM_CurlSearchPage(benchmark::State& state)
{
   service();
   curl_global_init(CURL_GLOBAL_DEFAULT);
   CURL* handle = curl_easy_init();
   const std::string authority = (benchHome.root / "melodrift-ca.pem").string();
   std::string body;
   curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
   curl_easy_setopt(handle, CURLOPT_CAINFO, authority.c_str());
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   int page = 0;
   for (auto _ : state) {
      const std::string url = service().address() + "Cues/SearchCues?Keywords=calm&Page=" + std::to_string(page++ % kPages + 1);
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
      body.clear();
      long status = 0;
      if (curl_easy_perform(handle) != CURLE_OK || curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
          status != 200)
         state.SkipWithError("no reply");
      const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
      const std::vector<PlainCue> cues = mapPlain(reply);
      if (cues.size() != 20 || cues[0].totalPages != kPages)
         state.SkipWithError("not a page of 20 cues");
      benchmark::DoNotOptimize(cues.data());
   }
   curl_easy_cleanup(handle);
   state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_CurlSearchPage)->Unit(benchmark::kMicrosecond);

// One page's reply, as the service writes it.
std::string pageText()
{
   std::string text = "[";
   for (int i = 0; i < 20; ++i) {
      ZbTest::MelodriftCue cue;
      cue.id = std::to_string(1001 + i);
      cue.title = "Cue " + cue.id;
      cue.description = "A calm piece, number " + cue.id;
      cue.artist = "Artist " + cue.id;
      cue.genre = "Ambient";
      cue.length = "3:05";
      cue.price = "1.99";
      std::string object = service().cueJSON(cue);
      object.insert(object.size() - 1, R"(,"TotalPages":"7","TotalCuesInSearch":"140")");
      text += (i ? "," : "") + object;
   }
   return text + "]";
}

// One page mapped and dropped, out of line so that a profiler counts one page: as a search
// does, the project's audio rate read once per page.
[[gnu::noinline]] void mapMelodriftPage(const MelodriftResource& repository, const JSON::Element& reply)
{
   std::vector<iMediaFileRepository::RemoteAsset> assets;
   assets.reserve(20);
   const Zb::FrameRate audioRate = Zb::CurrentProject::getDefaultAudioFrameRate();
   for (const Zb::Ptr<JSON::Element>& cue : reply.getChildren())
      repository.fillRemoteAsset(assets.emplace_back(), cue, audioRate);
   benchmark::DoNotOptimize(assets.data());
}

// Goal: at most 1.5x BM_NlohmannMapPage, or what costs the rest. Now 1.8-2.6x in time
// (median 2.4x) and 1.6x in instructions (227k against 141k a page; before: 3.8x and 2.9x). What
// costs it: an asset keeps each value as a counted text of its own, whose block comes from the
// facade's heap and whose copies and releases are locked steps of the facade's atomics. A cue
// makes 13 blocks where the plain mapping makes 6 (std::string holds short texts inline): the
// cue's element, its id wide and in UTF-8, seven texts, the preview's name and one block for
// each attribute list; and some 37 count changes, which plain structs do not make. The heap is
// 43% of the instructions; without it the mapping is 1.2x the plain one.
void BM_MelodriftMapPage(benchmark::State& state)
{
   Zb::Ptr<MelodriftResource> repository(new MelodriftResource());
   const Zb::Ptr<JSON::Element> reply = JSON::parse(LightweightString<char>(pageText().c_str()));
   for (auto _ : state)
      mapMelodriftPage(*repository, *reply);
   state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_MelodriftMapPage)->Unit(benchmark::kMicrosecond);

[[gnu::noinline]] void mapNlohmannPage(const nlohmann::json& reply)
{
   const std::vector<PlainCue> cues = mapPlain(reply);
   benchmark::DoNotOptimize(cues.data());
}

void BM_NlohmannMapPage(benchmark::State& state)
{
   const nlohmann::json reply = nlohmann::json::parse(pageText());
   for (auto _ : state)
      mapNlohmannPage(reply);
   state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_NlohmannMapPage)->Unit(benchmark::kMicrosecond);

} // namespace
