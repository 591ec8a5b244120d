#pragma once

#include "outside/utility/EditorPreferences.h"

#include <map>
#include <string>

namespace ZbTest {

// The editor preferences as they were when it was made, put back when it goes: a key stored
// since is removed, and a key changed or removed since gets its former text again. A fixture
// that sets preferences (or runs code that does) holds one for as long as it lives, so that
// what runs after it in the same process, or a program it starts with the same home, finds
// them as they were.
//
//    class LobbyTest : public testing::Test
//    {
//       ZbTest::KeptPreferences preferences_;
//    };
class KeptPreferences
{
public:
   KeptPreferences() : kept_(current()) {}
   ~KeptPreferences() { putBack(); }
   KeptPreferences(const KeptPreferences&) = delete;
   KeptPreferences& operator=(const KeptPreferences&) = delete;

   // Every preference with its text (UTF-8), by key.
   static std::map<std::string, std::string> current()
   {
      std::map<std::string, std::string> values;
      for (const auto& [key, value] : prefs().getAVPairs())
         values.emplace(key.c_str(), value.c_str());
      return values;
   }

   // Only what differs is written: every write rewrites the preferences file.
   void putBack() const
   {
      const std::map<std::string, std::string> now = current();
      for (const auto& [key, value] : now)
         if (!kept_.count(key))
            prefs().removePreference(key.c_str());
      for (const auto& [key, value] : kept_)
         if (const auto found = now.find(key); found == now.end() || found->second != value)
            prefs().setPreference(key.c_str(), value.c_str());
   }

private:
   std::map<std::string, std::string> kept_;
};

} // namespace ZbTest
