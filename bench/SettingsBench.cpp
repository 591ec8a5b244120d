// Loading and saving a settings file of 10,000 keys: the OS layer's Settings against the
// map of maps over standard streams that a C++ programmer would write. Runs in a home
// folder of its own, so the user's settings are never touched.
#include "OS/Mac/Settings.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 10000;
// Key i goes to section i % 20, so each section holds 500 of the 10,000 keys: key 45 lands in
// "Section5".
constexpr int kSections = 20;

const ZbBench::BenchHome benchHome; // HOME for the whole program

std::string sectionOf(int i)
{
   return "Section" + std::to_string(i % kSections);
}

std::string keyOf(int i)
{
   return "some.preference.key." + std::to_string(i);
}

// The product stays within int: the last key gives 9999 * 7919 = 79,182,081. Neither keys nor
// values hold '=' or a line break, which stdRestore relies on to split lines.
std::string valueOf(int i)
{
   return "a typical value of moderate length " + std::to_string(i * 7919);
}

Zb::Ptr<iSettings> filledSettings()
{
   Zb::Ptr<iSettings> settings(new Settings(iSettings::eUser));
   for (int i = 0; i < kKeys; ++i)
      settings->setValue(keyOf(i).c_str(), valueOf(i).c_str(), sectionOf(i).c_str());
   // BM_SettingsRestore10k drops the returned object, so the keys must be saved here for a newly
   // made Settings to load them.
   settings->persist();
   return settings;
}

void BM_SettingsRestore10k(benchmark::State& state)
{
   filledSettings();
   for (auto _ : state) {
      // The pointer is local to the loop body, so its release is timed together with the
      // construction.
      Zb::Ptr<iSettings> settings(new Settings(iSettings::eUser));
      benchmark::DoNotOptimize(settings.get());
   }
}
BENCHMARK(BM_SettingsRestore10k)->Unit(benchmark::kMillisecond);

void BM_SettingsPersist10k(benchmark::State& state)
{
   Zb::Ptr<iSettings> settings = filledSettings();
   int flip = 0;
   for (auto _ : state) {
      // The value alternates "1", "0", "1" and so on, so every persist follows a real change.
      settings->setValue("flip", (++flip & 1) ? "1" : "0", nullptr);
      settings->persist();
   }
}
BENCHMARK(BM_SettingsPersist10k)->Unit(benchmark::kMillisecond);

// The alternative: std::map of std::map, read with getline and written with an ofstream.
using StdSections = std::map<std::string, std::map<std::string, std::string>>;

fs::path stdFile()
{
   return benchHome.root / "std-settings.txt";
}

void stdSave(const StdSections& sections)
{
   // Truncation makes each save a full rewrite, and the stream closes on return, so the final
   // flush counts in the caller's timing.
   std::ofstream out(stdFile(), std::ios::binary | std::ios::trunc);
   for (const auto& [name, pairs] : sections) {
      out << '[' << name << "]\n";
      for (const auto& [key, value] : pairs)
         out << key << '=' << value << '\n';
      out << '\n';
   }
}

// A missing file gives an empty map. Blank lines hold no '=' and are skipped; a repeated key keeps
// its last value.
StdSections stdRestore()
{
   StdSections sections;
   std::ifstream in(stdFile(), std::ios::binary);
   std::string line;
   std::string current;
   while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
         const size_t close = line.find(']');
         // For "[Section5]" close is 9, so eight characters from index 1 give "Section5". Without
         // a ']' the previous section stays current.
         if (close != std::string::npos)
            current = line.substr(1, close - 1);
         continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string::npos)
         continue;
      // Only the first '=' splits the line, so a value may contain more of them.
      sections[current][line.substr(0, equals)] = line.substr(equals + 1);
   }
   return sections;
}

StdSections stdFilled()
{
   StdSections sections;
   for (int i = 0; i < kKeys; ++i)
      sections[sectionOf(i)][keyOf(i)] = valueOf(i);
   return sections;
}

void BM_StdStreamsRestore10k(benchmark::State& state)
{
   stdSave(stdFilled());
   for (auto _ : state) {
      StdSections sections = stdRestore();
      benchmark::DoNotOptimize(sections.size());
   }
}
BENCHMARK(BM_StdStreamsRestore10k)->Unit(benchmark::kMillisecond);

void BM_StdStreamsPersist10k(benchmark::State& state)
{
   StdSections sections = stdFilled();
   int flip = 0;
   for (auto _ : state) {
      // The first pass adds this section as the 21st; later passes only overwrite its one key.
      sections["Configuration"]["flip"] = (++flip & 1) ? "1" : "0";
      stdSave(sections);
   }
}
BENCHMARK(BM_StdStreamsPersist10k)->Unit(benchmark::kMillisecond);

} // namespace
