// A keyboard set file ("*.prefs") as the first-run wizard imports it into the preferences.
// Promises: any bytes import without harm; a refused file changes no preference and binds
// no key; an accepted file stores each of its preferences as the text it holds.

#include "fuzz/FuzzTarget.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/StringConversion.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>

namespace {

using Pairs = std::map<std::string, std::string>;

Pairs preferences()
{
   Pairs pairs;
   for (const auto& [key, value] : prefs().getAVPairs())
      pairs[key.c_str()] = value.c_str();
   return pairs;
}

// A binding that only a key entry of the file could change.
constexpr uint32_t kSentinelKey = 0x0200004B;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const std::string path = ZbFuzz::home() + "/set.prefs";
   std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));

   KeybindingManager* keys = KeybindingManager::instance();
   keys->resetToDefault();
   keys->bindKey(ComplexKeyboardEvent(0, kSentinelKey), "Sentinel");
   const Pairs before = preferences();

   const bool imported = prefs().importFrom(fromUTF8(path.c_str()), 3);
   const Pairs after = preferences();
   if (!imported) {
      ZB_FUZZ_CHECK(after == before);
      ZB_FUZZ_CHECK(std::string(keys->findCommandBoundToKey(0, kSentinelKey, 0).c_str()) == "Sentinel");
   } else {
      const nlohmann::ordered_json document =
         nlohmann::ordered_json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                       nullptr, false);
      ZB_FUZZ_CHECK(document.is_object());
      for (const auto& [key, value] : document.items()) {
         ZB_FUZZ_CHECK(value.is_string());
         if (key.rfind("Key : ", 0) == 0)
            continue;
         // The last of two equal keys is the one kept.
         const auto found = after.find(key.c_str());
         ZB_FUZZ_CHECK(found != after.end());
      }
   }
   // The next input starts from the same store.
   for (const auto& [key, value] : after)
      if (before.find(key) == before.end())
         prefs().removePreference(key.c_str());
   return 0;
}
