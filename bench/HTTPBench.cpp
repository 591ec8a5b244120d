// 1,000 GET requests of a small JSON reply from a loopback server: through JSONServer over
// the networking facade, against one reused libcurl handle parsing with nlohmann::json.
#include "OSPrivate/JSONServer.h"
#include "OSPrivate/OSPrivate.h"

#include "fakes/HTTPTestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Times batches of 1,000 GET requests, sent one after another to a single loopback server that
// both benchmarks share through peer(). Each client fetches the same path, parses the JSON and
// checks that the id is 7, so transfer and parsing are both timed. The connection settings are
// made before the timed loop.
constexpr int kRequests = 1000;

ZbTest::HTTPTestServer& peer()
{
   // Built on the first call, and the handler ignores the request, so every path gets this same
   // reply.
   static ZbTest::HTTPTestServer server([](const ZbTest::HTTPTestRequest&) {
      ZbTest::HTTPTestReply reply;
      reply.headers = {{"Content-Type", "application/json"}};
      reply.body = R"({"id": 7, "name": "Clip 7", "duration": 12.5, "markers": [1, 2, 3], "online": true})";
      return reply;
   });
   return server;
}

void BM_JSONServerGet(benchmark::State& state)
{
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer().port();
   JSONServer server;
   server.setServer(OSPrivate()->network()->createHTTPServer(request));
   for (auto _ : state) {
      for (int i = 0; i < kRequests; ++i) {
         const Zb::Ptr<JSON::Element> reply = server.get(L"api/v2/clips/7");
         if (!reply || reply->getInt("id") != 7)
            state.SkipWithError("no reply");
         benchmark::DoNotOptimize(reply.get());
      }
   }
   state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_JSONServerGet)->Unit(benchmark::kMillisecond);

// libcurl may deliver one body in several pieces, so each is appended. Returning any other count
// than it passed in would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* context)
{
   static_cast<std::string*>(context)->append(data, size * count);
   return size * count;
}

void BM_CurlGet(benchmark::State& state)
{
   curl_global_init(CURL_GLOBAL_DEFAULT);
   CURL* handle = curl_easy_init();
   const std::string url = "http://127.0.0.1:" + std::to_string(peer().port()) + "/api/v2/clips/7";
   std::string body;
   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   for (auto _ : state) {
      for (int i = 0; i < kRequests; ++i) {
         // collect only appends, so without this the second reply would follow the first and the
         // parse would fail.
         body.clear();
         long status = 0;
         // curl_easy_perform also succeeds for HTTP error replies, hence the separate check of the
         // status.
         if (curl_easy_perform(handle) != CURLE_OK ||
             curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            state.SkipWithError("no reply");
         // With exceptions off, bad JSON gives a discarded value, which must be ruled out before
         // value() is called on it.
         const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
         if (reply.is_discarded() || reply.value("id", 0) != 7)
            state.SkipWithError("no reply");
         benchmark::DoNotOptimize(reply);
      }
   }
   curl_easy_cleanup(handle);
   state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlGet)->Unit(benchmark::kMillisecond);

} // namespace
