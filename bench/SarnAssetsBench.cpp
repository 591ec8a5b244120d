// The Sarn asset model, each beside what a C++ programmer would otherwise use:
// - 10,000 clip records built from one reply (parsed once, then one ZbSarn::Clip per
//   element) against nlohmann::ordered_json parsing the same text alone;
// - the file-hash cache hashing a new 256 MiB file against libcrypto's SHA-256 of the same
//   file read in 1 MiB blocks, and a cached answer.
#include "BenchHome.h"
#include "zbd/Sarn/assets/HashCache.h"
#include "zbd/Sarn/server/SarnClip.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace {

const ZbBench::BenchHome benchHome;

const std::string& clipReply()
{
   static const std::string text = [] {
      std::string reply = "[";
      for (int id = 1; id <= 10000; ++id) {
         if (id > 1)
            reply += ",";
         reply += R"({"clip_id":)" + std::to_string(id) + R"(,"proxy_path":"p/1.mp4","metadata":{"clip_name":"A)" +
                  std::to_string(id) +
                  R"(","metadata_id":3,"scene":"4","take":"2","timecode_start":"10:00:00:00:25/1"},)"
                  R"("asset":{"asset_id":40,"uuid":"u-40","comment":"nice","last_modified":"2026-03-01T10:00:00Z"},)"
                  R"("capture":{"capture_id":8,"tape":"T1","project":"Film"},)"
                  R"("video":[{"file_id":5,"frame_rate":"25/1","width":1920,"height":1080,)"
                  R"("file":{"locations":[{"media_space_uuid":"u","media_space_name":"On","callerpath":"Day1/A.mov"}]}}],)"
                  R"("audio":[{"file_id":6,"bit_depth":24,"sample_rate":48000,"file":{"locations":[{"callerpath":"a.wav"}]}}]})";
      }
      return reply + "]";
   }();
   return text;
}

// Goal: at most 1.3x OrderedJSONParseAlone, the parse alone; linear in the records. About
// 0.7x in time and 0.6x in instructions (it was 1.9x).
void ClipRecordsFromOneReply(benchmark::State& state)
{
   clipReply();
   for (auto _ : state) {
      const Zb::Ptr<JSON::Element> reply = JSON::parse(clipReply().c_str(), clipReply().size());
      std::vector<Zb::Ptr<ZbSarn::Clip>> clips;
      clips.reserve(10000);
      for (const Zb::Ptr<JSON::Element>& element : reply->getChildren())
         clips.push_back(Zb::Ptr<ZbSarn::Clip>(new ZbSarn::Clip(element)));
      benchmark::DoNotOptimize(clips.data());
   }
}
BENCHMARK(ClipRecordsFromOneReply)->Unit(benchmark::kMillisecond);

void OrderedJSONParseAlone(benchmark::State& state)
{
   clipReply();
   for (auto _ : state) {
      const nlohmann::ordered_json reply = nlohmann::ordered_json::parse(clipReply());
      benchmark::DoNotOptimize(reply.size());
   }
}
BENCHMARK(OrderedJSONParseAlone)->Unit(benchmark::kMillisecond);

const std::string& bigFile()
{
   static const std::string path = [] {
      const std::string made = (benchHome.root / "big.mov").string();
      std::ofstream out(made, std::ios::binary);
      std::string block(1 << 20, '\0');
      for (std::size_t i = 0; i < block.size(); ++i)
         block[i] = char(i * 131 + 7);
      for (int i = 0; i < 256; ++i)
         out << block;
      return made;
   }();
   return path;
}

iFileManager::DirectoryItem bigItem(uint64_t modified)
{
   iFileManager::DirectoryItem item;
   item.name = LightweightString<wchar_t>(std::wstring(bigFile().begin(), bigFile().end()).c_str());
   item.size = 256u << 20;
   item.modified = modified;
   return item;
}

void HashCacheNewFile256MiB(benchmark::State& state)
{
   // Every iteration of every repetition is a file the cache has not seen.
   static uint64_t modified = 0;
   bigFile();
   for (auto _ : state)
      benchmark::DoNotOptimize(ZbSarn::HashCache::instance()->getFileHash(bigItem(++modified)).size());
}
BENCHMARK(HashCacheNewFile256MiB)->Unit(benchmark::kMillisecond);

void RawSHA256Of256MiB(benchmark::State& state)
{
   std::vector<char> buffer(1 << 20);
   bigFile();
   for (auto _ : state) {
      std::ifstream in(bigFile(), std::ios::binary);
      EVP_MD_CTX* context = EVP_MD_CTX_new();
      EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
      while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
         EVP_DigestUpdate(context, buffer.data(), std::size_t(in.gcount()));
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned length = 0;
      EVP_DigestFinal_ex(context, digest, &length);
      EVP_MD_CTX_free(context);
      benchmark::DoNotOptimize(digest[0]);
   }
}
BENCHMARK(RawSHA256Of256MiB)->Unit(benchmark::kMillisecond);

void HashCacheCachedAnswer(benchmark::State& state)
{
   const iFileManager::DirectoryItem item = bigItem(0);
   ZbSarn::HashCache::instance()->getFileHash(item);
   for (auto _ : state)
      benchmark::DoNotOptimize(ZbSarn::HashCache::instance()->getFileHash(item).size());
}
BENCHMARK(HashCacheCachedAnswer)->Unit(benchmark::kMicrosecond);

} // namespace
