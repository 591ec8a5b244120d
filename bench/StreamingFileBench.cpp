// Reading an 8 MiB file from a loopback server: through StreamingFile (ranged GETs of one
// 256 KiB block each, read in 64 KiB pieces; and saveAs to a local file) against one
// reused libcurl handle fetching the whole body in one GET (into memory; into a file).
#include "outside/importexport/StreamingFile.h"

#include "OSPrivate/OSPrivate.h"
#include "fakes/HTTPTestServer.h"
#include "outside/utility/StringConversion.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kSize = 8 * 1024 * 1024;

const std::string& resource()
{
   static const std::string bytes = [] {
      std::string text(kSize, '\0');
      for (std::size_t i = 0; i < text.size(); ++i)
         text[i] = char(i * 31);
      return text;
   }();
   return bytes;
}

// Serves resource(), honouring "Range: bytes=first-last".
ZbTest::HTTPTestServer& peer()
{
   static ZbTest::HTTPTestServer server([](const ZbTest::HTTPTestRequest& request) {
      ZbTest::HTTPTestReply reply;
      const std::string range = request.header("Range");
      if (range.rfind("bytes=", 0) != 0) {
         reply.body = resource();
         return reply;
      }
      const std::size_t dash = range.find('-');
      const std::size_t first = std::stoul(range.substr(6, dash - 6));
      const std::size_t last = std::min<std::size_t>(std::stoul(range.substr(dash + 1)), kSize - 1);
      if (first >= kSize) {
         reply.status = 416;
         reply.headers = {{"Content-Range", "bytes */" + std::to_string(kSize)}};
         return reply;
      }
      reply.status = 206;
      reply.body = resource().substr(first, last - first + 1);
      reply.headers = {{"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                            std::to_string(kSize)}};
      return reply;
   });
   return server;
}

Zb::Ptr<iHTTPServer> connection()
{
   iHTTPServer::ConnectionRequest request;
   request.host = L"127.0.0.1";
   request.port = peer().port();
   return OSPrivate()->network()->createHTTPServer(request);
}

std::string target()
{
   const char* tmp = std::getenv("TMPDIR");
   return std::string(tmp ? tmp : "/tmp") + "/StreamingFileBench." + std::to_string(::getpid()) + ".bin";
}

void BM_StreamingFileRead(benchmark::State& state)
{
   const Zb::Ptr<iHTTPServer> server = connection();
   std::vector<char> buffer(64 * 1024);
   for (auto _ : state) {
      const Zb::Ptr<StreamingFile> file = StreamingFile::create(server, L"track.wav", L"track.wav", L"", 0);
      std::size_t total = 0;
      for (uint32_t n; (n = file->read(buffer.data(), unsigned(buffer.size()))) != 0;)
         total += n;
      if (total != kSize)
         state.SkipWithError("short read");
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
// Measured 1.3-1.6x BM_CurlGetWhole under load. What costs it: the file is fetched a block
// of 256 KiB per ranged GET, as a reader that asks for pieces anywhere in a long file would
// have it, so the 8 MiB take 32 requests and replies on the kept connection, and each block
// is copied out in the reader's 64 KiB pieces; the plain program asks once for the whole body.
BENCHMARK(BM_StreamingFileRead)->Unit(benchmark::kMillisecond);

size_t collect(char* data, size_t size, size_t count, void* context)
{
   static_cast<std::string*>(context)->append(data, size * count);
   return size * count;
}

size_t toFile(char* data, size_t size, size_t count, void* context)
{
   return std::fwrite(data, size, count, static_cast<FILE*>(context)) * size;
}

CURL* curlHandle(const std::string& url)
{
   curl_global_init(CURL_GLOBAL_DEFAULT);
   CURL* handle = curl_easy_init();
   curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
   curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
   return handle;
}

void BM_CurlGetWhole(benchmark::State& state)
{
   CURL* handle = curlHandle("http://127.0.0.1:" + std::to_string(peer().port()) + "/track.wav");
   std::string body;
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
   curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
   for (auto _ : state) {
      body.clear();
      if (curl_easy_perform(handle) != CURLE_OK || body.size() != kSize)
         state.SkipWithError("no reply");
      benchmark::DoNotOptimize(body.data());
   }
   curl_easy_cleanup(handle);
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_CurlGetWhole)->Unit(benchmark::kMillisecond);

void BM_StreamingFileSaveAs(benchmark::State& state)
{
   const Zb::Ptr<iHTTPServer> server = connection();
   const std::string path = target();
   const LightweightString<wchar_t> destination = fromUTF8(LightweightString<char>(path.c_str()));
   for (auto _ : state) {
      const Zb::Ptr<StreamingFile> file = StreamingFile::create(server, L"track.wav", L"track.wav", L"", 0);
      if (file->saveAs(destination, false, iFileManager::ProgressCallback()) != iFileManager::eCopied)
         state.SkipWithError("not saved");
   }
   std::remove(path.c_str());
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_StreamingFileSaveAs)->Unit(benchmark::kMillisecond);

void BM_CurlToFile(benchmark::State& state)
{
   CURL* handle = curlHandle("http://127.0.0.1:" + std::to_string(peer().port()) + "/track.wav");
   const std::string path = target();
   curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &toFile);
   for (auto _ : state) {
      FILE* file = std::fopen(path.c_str(), "wb");
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
      const bool done = curl_easy_perform(handle) == CURLE_OK;
      std::fclose(file);
      if (!done)
         state.SkipWithError("no reply");
   }
   curl_easy_cleanup(handle);
   std::remove(path.c_str());
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_CurlToFile)->Unit(benchmark::kMillisecond);

} // namespace
