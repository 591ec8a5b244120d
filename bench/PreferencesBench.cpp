// The editor preferences and the global configuration, against what a C++ programmer would
// write: a std::map of texts read with std::stoi, and a whole-file rewrite through standard
// streams. Runs in a home folder of its own, so the user's preferences are never touched.
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 200; // about the number of preferences an editor keeps

const ZbBench::BenchHome benchHome; // HOME for the whole program

std::string keyOf(int i)
{
   return "Category " + std::to_string(i % 10) + " : Preference " + std::to_string(i);
}

EditorPreferences& filledPrefs()
{
   static EditorPreferences& p = [] () -> EditorPreferences& {
      for (int i = 0; i < kKeys; ++i)
         prefs().setPreference(LightweightString<char>(keyOf(i).c_str()), i);
      return prefs();
   }();
   return p;
}

std::map<std::string, std::string>& filledMap()
{
   static std::map<std::string, std::string> values = [] {
      std::map<std::string, std::string> m;
      for (int i = 0; i < kKeys; ++i)
         m[keyOf(i)] = std::to_string(i);
      return m;
   }();
   return values;
}

void BM_PrefsGetInt(benchmark::State& state)
{
   EditorPreferences& p = filledPrefs();
   const LightweightString<char> key(keyOf(kKeys / 2).c_str());
   for (auto _ : state)
      benchmark::DoNotOptimize(p.getPreference(key, 0));
}
BENCHMARK(BM_PrefsGetInt);

void BM_StdMapGetInt(benchmark::State& state)
{
   const std::map<std::string, std::string>& values = filledMap();
   const std::string keyText = keyOf(kKeys / 2);
   for (auto _ : state) {
      // The key arrives as a C string, as callers pass it.
      const auto found = values.find(std::string(keyText.c_str()));
      benchmark::DoNotOptimize(found == values.end() ? 0 : std::stoi(found->second));
   }
}
BENCHMARK(BM_StdMapGetInt);

// Every change rewrites the file, so a crash loses no preference.
// Goal: at most 1.3 x BM_OfstreamRewriteOnSet, or what costs the rest. What costs it: every
// change rewrites the whole preference file as indented JSON into a temporary that is renamed
// into place, after removing temporaries left by saves that were killed, so that no crash
// loses or damages a preference; the plain version writes key=value lines and clears nothing.
void BM_PrefsSetInt(benchmark::State& state)
{
   EditorPreferences& p = filledPrefs();
   const LightweightString<char> key(keyOf(0).c_str());
   int value = 0;
   for (auto _ : state)
      p.setPreference(key, ++value);
}
BENCHMARK(BM_PrefsSetInt);

void BM_OfstreamRewriteOnSet(benchmark::State& state)
{
   std::map<std::string, std::string> values = filledMap();
   const fs::path path = benchHome.root / "plain-preferences.txt";
   int value = 0;
   for (auto _ : state) {
      values[keyOf(0)] = std::to_string(++value);
      const fs::path temporary = path.string() + ".tmp";
      {
         std::ofstream out(temporary, std::ios::trunc);
         for (const auto& [key, text] : values)
            out << key << '=' << text << '\n';
      }
      fs::rename(temporary, path);
   }
}
BENCHMARK(BM_OfstreamRewriteOnSet);

// Goal: at most 1.3 x BM_GetenvAtoi, or what costs the rest. What costs it: configuration
// values set from any thread are seen at once by every reader, so each read takes the settings
// file's lock and finds the value in its section, where getenv reads a table nobody changes.
// About half of a read is reference counting: the shell hands out the settings as a counted
// pointer, the lock's scoped holder keeps a counted reference to the lock, and the value
// comes back as a counted string, and every count changes through the OS layer's thread
// atomics, a call through the OS object each.
void BM_ConfigInt(benchmark::State& state)
{
   GlobalConfig().setValue("", "edit_backup_time", 3);
   for (auto _ : state)
      benchmark::DoNotOptimize(config_int("edit_backup_time", 0));
}
BENCHMARK(BM_ConfigInt);

void BM_GetenvAtoi(benchmark::State& state)
{
   setenv("EDIT_BACKUP_TIME", "3", 1);
   for (auto _ : state) {
      const char* text = std::getenv("EDIT_BACKUP_TIME");
      benchmark::DoNotOptimize(text ? std::atoi(text) : 0);
   }
}
BENCHMARK(BM_GetenvAtoi);

} // namespace
