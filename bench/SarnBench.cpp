// The Sarn connection on loopback, each beside what a C++ programmer would otherwise use:
// - a logged GET through ZbSarn::Server (timed, written to the request log, parsed) against
//   one reused libcurl handle parsing with nlohmann::json, both keep-alive HTTPS to the fake
//   server;
// - 10,000 notices from the private broker to a listener of the connection's bus (message
//   type 10, each also logged on "Sarn Tasks") against a bare librabbitmq consumer;
// - getItems of 1,000 to 100,000 uncached clips (batches of 100) against the same batches
//   through one libcurl handle, each reply parsed with nlohmann::json;
// - a 64 MiB proxy read in 1 MiB pieces through the proxy file provider (streaming, no
//   partial file) against one plain libcurl download of it.
// - makeLabel of server timecodes against sscanf and the frame arithmetic written by hand;
// - parseSarnDateString (with makeLogTime) against strptime plus timegm (the text is UTC);
// - getCustomMetadata over a reply of 50 configurations and 2,000 fields, beside nlohmann
//   parsing that reply alone.
#include "BenchHome.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OSPrivate/OSPrivate.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/assets/ProxyFileProvider.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <benchmark/benchmark.h>

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kNotices = 10000;
constexpr int kClips = 100000;

const ZbBench::BenchHome benchHome; // HOME for the whole program

void setGlobal(const char* key, const std::string& value)
{
   OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), nullptr);
}

const std::string& authorities()
{
   static const std::string path = (benchHome.root / "ca.pem").string();
   return path;
}

// The fake server with 100,000 clips, a user, the broker, and the settings pointing at them.
ZbTest::SarnServer& fake()
{
   static ZbTest::SarnServer* server = [] {
      auto* made = new ZbTest::SarnServer();
      for (int id = 1; id <= kClips; ++id)
         made->addClip(id, id, R"("metadata":{"timecode_start":"01:00:00:00:25/1"})");
      made->addUser({"bench", "bench password", {"fable"}, {}, true, false});
      ZbTest::RabbitBroker& broker = ZbTest::RabbitBroker::instance();
      made->useBroker(&broker);
      std::ofstream(authorities()) << made->authorityPem() << broker.authorityPem();
      setGlobal("HTTPSCAFile", authorities());
      setGlobal("AMQPPort", std::to_string(broker.port()));
      fs::create_directories(benchHome.root / "logs");
      return made;
   }();
   return *server;
}

iHTTPServer::ConnectionRequest request()
{
   iHTTPServer::ConnectionRequest to;
   to.host = L"127.0.0.1";
   to.port = fake().port();
   to.secure = true;
   return to;
}

void BM_SarnLoggedGet(benchmark::State& state)
{
   ZbSarn::Server server(OSPrivate()->network()->createHTTPServer(request()));
   server.setLogFile(fromUTF8((benchHome.root / "logs/requests.log").string().c_str()));
   for (auto _ : state) {
      const Zb::Ptr<JSON::Element> reply = server.get(L"api/v2/admin/cluster");
      if (!reply)
         state.SkipWithError("no reply");
      benchmark::DoNotOptimize(reply);
   }
}
BENCHMARK(BM_SarnLoggedGet)->Unit(benchmark::kMicrosecond);

size_t keep(char* data, size_t size, size_t count, void* out)
{
   static_cast<std::string*>(out)->append(data, size * count);
   return size * count;
}

void BM_RawCurlGet(benchmark::State& state)
{
   const std::string url = "https://127.0.0.1:" + std::to_string(fake().port()) + "/api/v2/admin/cluster";
   CURL* handle = curl_easy_init();
   std::string body;
   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_CAINFO, authorities().c_str());
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &keep);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   for (auto _ : state) {
      body.clear();
      if (curl_easy_perform(handle) != CURLE_OK)
         state.SkipWithError("no reply");
      const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
      benchmark::DoNotOptimize(reply);
   }
   curl_easy_cleanup(handle);
}
BENCHMARK(BM_RawCurlGet)->Unit(benchmark::kMicrosecond);

struct Counter
{
   std::atomic<int> heard{0};
   int hear(const NotifyMsg&)
   {
      ++heard;
      return 0;
   }
};

// Goal: at most 1.2x BM_RawRabbitConsumer in wall time and 1.5x in CPU time, or what costs
// the rest. The CPU time is the publishing thread's: 1.1-1.2x. The wall time swings from run
// to run with the broker's scheduling, 1.2-1.9x (median of five 1.9x on a quiet machine; the
// broker's own threads take most of the machine's time). What costs it: each notice also goes
// through the key table to its handler, which runs on "Sarn Tasks": a task queued and that
// thread woken per notice, beside the listener the raw consumer alone stands for.
void BM_SarnBusNotices(benchmark::State& state)
{
   fake();
   ZbSarn::Connection* connection = ZbSarn::Connection::instance();
   ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"bench/",
                                                ProjectSpacesManager::eRemote);
   iHTTPServer::ConnectionRequest to = request();
   to.secure = false; // the connection sets it
   if (connection->connect(to) != 0 || connection->signIn(Credentials(L"bench", L"bench password")) != 0) {
      state.SkipWithError("no sign-in");
      return;
   }
   while (!connection->isAMQPListening())
      std::this_thread::yield();
   Counter counter;
   const Zb::Ptr<Zb::Guard> guard = connection->addAMQPListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::hear)));
   const std::string notice = R"({"key":"asset:changed","value":{"asset_id":5},"origin":"bench"})";
   for (auto _ : state) {
      counter.heard = 0;
      ZbTest::RabbitBroker::instance().publishMany(notice, kNotices);
      while (counter.heard.load() < kNotices)
         std::this_thread::yield();
   }
   connection->getTaskQueue()->waitForIdle(60000);
   connection->signOut();
   connection->disconnect();
   state.SetItemsProcessed(state.iterations() * kNotices);
}
BENCHMARK(BM_SarnBusNotices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawRabbitConsumer(benchmark::State& state)
{
   fake();
   ZbTest::RabbitBroker& broker = ZbTest::RabbitBroker::instance();
   amqp_connection_state_t connection = amqp_new_connection();
   amqp_socket_t* socket = amqp_ssl_socket_new(connection);
   amqp_ssl_socket_set_cacert(socket, authorities().c_str());
   amqp_ssl_socket_set_verify_hostname(socket, 0);
   if (amqp_socket_open(socket, "127.0.0.1", broker.port()) != AMQP_STATUS_OK ||
       amqp_login(connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, broker.clientUser().c_str(),
                  broker.clientPassword().c_str())
             .reply_type != AMQP_RESPONSE_NORMAL) {
      state.SkipWithError("no broker");
      return;
   }
   amqp_channel_open(connection, 1);
   amqp_queue_declare_ok_t* declared = amqp_queue_declare(connection, 1, amqp_empty_bytes, 0, 0, 1, 1, amqp_empty_table);
   const amqp_bytes_t queue = amqp_bytes_malloc_dup(declared->queue);
   amqp_queue_bind(connection, 1, queue, amqp_cstring_bytes("notices"), amqp_empty_bytes, amqp_empty_table);
   amqp_basic_consume(connection, 1, queue, amqp_empty_bytes, 0, 1, 1, amqp_empty_table);
   std::atomic<int> heard{0};
   std::atomic<bool> stop{false};
   std::thread consumer([&] {
      while (!stop) {
         amqp_maybe_release_buffers(connection);
         amqp_envelope_t envelope;
         timeval poll{0, 100000};
         const amqp_rpc_reply_t reply = amqp_consume_message(connection, &envelope, &poll, 0);
         if (reply.reply_type != AMQP_RESPONSE_NORMAL)
            continue;
         const nlohmann::json json = nlohmann::json::parse(
            static_cast<const char*>(envelope.message.body.bytes),
            static_cast<const char*>(envelope.message.body.bytes) + envelope.message.body.len, nullptr, false);
         benchmark::DoNotOptimize(json);
         ++heard;
         amqp_destroy_envelope(&envelope);
      }
   });
   const std::string notice = R"({"key":"asset:changed","value":{"asset_id":5},"origin":"bench"})";
   for (auto _ : state) {
      heard = 0;
      broker.publishMany(notice, kNotices);
      while (heard.load() < kNotices)
         std::this_thread::yield();
   }
   stop = true;
   consumer.join();
   amqp_bytes_free(queue);
   amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
   amqp_destroy_connection(connection);
   state.SetItemsProcessed(state.iterations() * kNotices);
}
BENCHMARK(BM_RawRabbitConsumer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Goal: linear in the items asked for, and at most 1.3x BM_RawCurlGetItems, libcurl with
// nlohmann parsing the same replies. Replies are read by the JSON layer's own reader and
// dates and timecodes without sscanf: level in instructions at every size, 0.9-1.1x in time
// at 1,000 and 10,000 items (it was 1.9x). At 100,000 it is 0.9-1.6x from run to run (it was
// 3.8x): every record is built whole and stays in the process-wide asset cache, a map of
// them all, where the pair keeps nothing.
void BM_SarnGetItems(benchmark::State& state)
{
   fake();
   ZbSarn::Server server(OSPrivate()->network()->createHTTPServer(request()));
   ZbSarn::Server::IDVector ids;
   const int count = int(state.range(0));
   for (int id = 1; id <= count; ++id)
      ids.push_back(ZbSarn::TypedAssetID(iMediaFileRepository::eClip, id));
   // One untimed round first, as for the pair: the heap grows to hold the records once, not
   // in the only timed round of the largest size.
   server.getItems(ids, true);
   for (auto _ : state) {
      ZbSarn::Server::clearAssetCache();
      const ZbSarn::Server::AssetVector found = server.getItems(ids, true);
      if (found.size() != size_t(count))
         state.SkipWithError("records missing");
   }
   ZbSarn::Server::clearAssetCache();
   state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SarnGetItems)->Arg(1000)->Arg(10000)->Arg(kClips)->Unit(benchmark::kMillisecond);

// The same batches of 100 asked for through one libcurl handle, each reply parsed.
void BM_RawCurlGetItems(benchmark::State& state)
{
   const std::string base = "https://127.0.0.1:" + std::to_string(fake().port()) + "/api/v2/database/clips?ids=";
   const std::string options =
      "&always_list=true&markers=true&marker_comments=true&proxy_details=true&display=false&custom_types=false"
      "&asset_site=false";
   const int count = int(state.range(0));
   CURL* handle = curl_easy_init();
   std::string body;
   curl_easy_setopt(handle, CURLOPT_CAINFO, authorities().c_str());
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &keep);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   const auto fetchAll = [&] {
      size_t records = 0;
      for (int first = 1; first <= count; first += 100) {
         std::string url = base;
         for (int id = first; id < first + 100 && id <= count; ++id)
            url += (id == first ? "" : "%2C") + std::to_string(id);
         url += options;
         curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
         body.clear();
         if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("no reply");
         const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
         records += reply.size();
      }
      if (records != size_t(count))
         state.SkipWithError("records missing");
   };
   fetchAll(); // untimed, as for BM_SarnGetItems
   for (auto _ : state)
      fetchAll();
   curl_easy_cleanup(handle);
   state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RawCurlGetItems)->Arg(1000)->Arg(10000)->Arg(kClips)->Unit(benchmark::kMillisecond);

constexpr size_t kProxyBytes = size_t(64) << 20;

void storeProxy()
{
   static const bool stored = [] {
      std::string bytes(kProxyBytes, '\0');
      for (size_t i = 0; i < bytes.size(); ++i)
         bytes[i] = char(i * 31 + 3);
      fake().addStoredFile("proxies/bench.mp4", bytes);
      return true;
   }();
   (void)stored;
}

void BM_SarnProxyRead64MiB(benchmark::State& state)
{
   storeProxy();
   ZbSarn::Connection* connection = ZbSarn::Connection::instance();
   iHTTPServer::ConnectionRequest to = request();
   to.secure = false; // the connection sets it
   if (connection->connect(to) != 0 || connection->signIn(Credentials(L"bench", L"bench password")) != 0) {
      state.SkipWithError("no sign-in");
      return;
   }
   {
      ZbSarn::ProxyFileProvider provider(L"bench");
      std::vector<char> piece(1 << 20);
      for (auto _ : state) {
         const Zb::Ptr<iFile> file = provider.openFile(L"Sarn/proxies/bench.mp4", iFile::eRead, iFile::eOpenExisting,
                                                       iFile::eShareRead, ZbSarn::ProxyFileProvider::kNoPartialFile);
         size_t total = 0;
         while (file) {
            const uint32_t got = file->read(piece.data(), unsigned(piece.size()));
            if (got == 0 || got > piece.size())
               break;
            total += got;
         }
         if (total != kProxyBytes)
            state.SkipWithError("short read");
      }
      state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kProxyBytes));
   }
   connection->signOut();
   connection->disconnect();
}
BENCHMARK(BM_SarnProxyRead64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t count(char*, size_t size, size_t items, void* total)
{
   *static_cast<size_t*>(total) += size * items;
   return size * items;
}

void BM_RawCurlDownload64MiB(benchmark::State& state)
{
   storeProxy();
   const std::string url = "https://127.0.0.1:" + std::to_string(fake().port()) + "/api/v2/files/proxies/bench.mp4";
   CURL* handle = curl_easy_init();
   size_t total = 0;
   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_CAINFO, authorities().c_str());
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &count);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &total);
   for (auto _ : state) {
      total = 0;
      if (curl_easy_perform(handle) != CURLE_OK || total != kProxyBytes)
         state.SkipWithError("no download");
   }
   curl_easy_cleanup(handle);
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kProxyBytes));
}
BENCHMARK(BM_RawCurlDownload64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 timecodes at 25 fps, and 1,000 at 29.97 counted without dropping.
std::vector<std::string> timecodes()
{
   std::vector<std::string> texts;
   char text[64];
   for (int i = 0; i < 1000; ++i) {
      std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d:25/1", i % 24, i % 60, (i * 7) % 60, i % 25);
      texts.push_back(text);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d:30000/1001 nd", i % 24, i % 60, (i * 7) % 60, i % 30);
      texts.push_back(text);
   }
   return texts;
}

void BM_SarnMakeLabel(benchmark::State& state)
{
   const std::vector<std::string> texts = timecodes();
   std::vector<LightweightString<char>> inputs;
   for (const std::string& text : texts)
      inputs.emplace_back(text.c_str());
   for (auto _ : state)
      for (const LightweightString<char>& text : inputs)
         benchmark::DoNotOptimize(ZbSarn::Conversions::makeLabel(text));
   state.SetItemsProcessed(state.iterations() * int64_t(inputs.size()));
}
BENCHMARK(BM_SarnMakeLabel)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenTimecode(benchmark::State& state)
{
   const std::vector<std::string> texts = timecodes();
   for (auto _ : state) {
      for (const std::string& text : texts) {
         int h = 0, m = 0, s = 0, f = 0, n = 0, d = 0;
         if (std::sscanf(text.c_str(), "%d:%d:%d:%d:%d/%d", &h, &m, &s, &f, &n, &d) != 6)
            continue;
         const double rate = double(n) / d;
         benchmark::DoNotOptimize(std::lround((f / rate + h * 3600.0 + m * 60.0 + s) * rate));
      }
   }
   state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_HandWrittenTimecode)->Unit(benchmark::kMicrosecond);

void BM_SarnParseDate(benchmark::State& state)
{
   const LightweightString<char> text("2020-09-14T10:20:30Z");
   for (auto _ : state)
      benchmark::DoNotOptimize(ZbSarn::Conversions::makeLogTime(ZbSarn::Conversions::parseSarnDateString(text)));
}
BENCHMARK(BM_SarnParseDate);

void BM_StrptimeTimegm(benchmark::State& state)
{
   const char* text = "2020-09-14T10:20:30Z";
   for (auto _ : state) {
      std::tm t{};
      strptime(text, "%Y-%m-%dT%H:%M:%SZ", &t);
      benchmark::DoNotOptimize(timegm(&t));
   }
}
BENCHMARK(BM_StrptimeTimegm);

// A reply of 50 configurations of 40 fields each.
std::string customMetadataReply()
{
   std::string reply = "[";
   for (int c = 0; c < 50; ++c) {
      reply += std::string(c ? "," : "") + R"({"name":"config )" + std::to_string(c) +
               R"(","is_enabled":true,"is_public":true,"fields":[)";
      for (int f = 0; f < 40; ++f)
         reply += std::string(f ? "," : "") + R"({"extends":")" + (f % 2 ? "assets" : "logs") +
                  R"(","type":"QString","name":"Field","uuid":"u-)" + std::to_string(c * 40 + f) + R"(","db_key":"field_)" +
                  std::to_string(c * 40 + f) +
                  R"(","allowed_values":{"values":[{"value":"a","thumbnail":""},{"value":"b","thumbnail":""}]}})";
      reply += "]}";
   }
   reply += "]";
   return reply;
}

// Goal: at most 1.3x BM_NlohmannCustomMetadataReply, the parse alone: 1.0-1.2x in time on
// a loaded machine (1.4x in one run of five), 0.6x in instructions, request and all (it was
// 2.4x).
void BM_SarnCustomMetadata(benchmark::State& state)
{
   const std::string reply = customMetadataReply();
   fake().setCustomMetadataConfigurations(reply);
   ZbSarn::Connection* connection = ZbSarn::Connection::instance();
   iHTTPServer::ConnectionRequest to = request();
   to.secure = false; // the connection sets it
   if (connection->connect(to) != 0 || connection->signIn(Credentials(L"bench", L"bench password")) != 0) {
      state.SkipWithError("no sign-in");
      return;
   }
   for (auto _ : state)
      if (connection->getCustomMetadata(true).size() != 50)
         state.SkipWithError("configurations missing");
   connection->signOut();
   connection->disconnect();
}
BENCHMARK(BM_SarnCustomMetadata)->Unit(benchmark::kMillisecond);

// The same reply parsed alone, as the part of getCustomMetadata no client can avoid.
void BM_NlohmannCustomMetadataReply(benchmark::State& state)
{
   const std::string reply = customMetadataReply();
   for (auto _ : state)
      benchmark::DoNotOptimize(nlohmann::ordered_json::parse(reply).size());
}
BENCHMARK(BM_NlohmannCustomMetadataReply)->Unit(benchmark::kMillisecond);

} // namespace
