// Reading a settings block of 60,000 keys from its file (configb::readFromFile, the reader of
// room files and "UIState.txt"), against reading the same keys and values written as one JSON
// object and parsed with nlohmann::json. Goal: at most 2 times the JSON parse.
#include "BenchHome.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

ZbBench::BenchHome home;

constexpr int kKeys = 60000;

std::string keyOf(int i)
{
   char key[16];
   std::snprintf(key, sizeof key, "k%05d", i);
   return key;
}

// The block's file and the JSON file, written once.
struct Files
{
   std::string block = (home.root / "block.txt").string();
   std::string json = (home.root / "block.json").string();
   Files()
   {
      std::ofstream text(block);
      std::ofstream object(json);
      text << "{\n";
      object << "{\n";
      for (int i = 0; i < kKeys; ++i) {
         const std::string value = std::to_string(i * 7 % 100000);
         text << keyOf(i) << "=" << value << "\n";
         object << "\"" << keyOf(i) << "\": \"" << value << "\"" << (i + 1 < kKeys ? ",\n" : "\n");
      }
      text << "}\n";
      object << "}\n";
   }
};

const Files& files()
{
   static const Files made;
   return made;
}

void BM_SettingsBlockRead60k(benchmark::State& state)
{
   const LightweightString<wchar_t> path = fromUTF8(LightweightString<char>(files().block.c_str()));
   for (auto _ : state) {
      configb block;
      if (!block.readFromFile(path) || block.size() != kKeys)
         state.SkipWithError("block not read");
      benchmark::DoNotOptimize(block.in("k59999"));
   }
}
// Goal: at most 2 times BM_NlohmannJSONRead60k.
BENCHMARK(BM_SettingsBlockRead60k)->Unit(benchmark::kMillisecond);

void BM_NlohmannJSONRead60k(benchmark::State& state)
{
   for (auto _ : state) {
      std::ifstream in(files().json, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const nlohmann::json object = nlohmann::json::parse(text);
      if (object.size() != size_t(kKeys))
         state.SkipWithError("object not read");
      benchmark::DoNotOptimize(object.find("k59999"));
   }
}
BENCHMARK(BM_NlohmannJSONRead60k)->Unit(benchmark::kMillisecond);

} // namespace
