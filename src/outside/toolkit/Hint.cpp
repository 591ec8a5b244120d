/*
 * Stores whether a hint has been issued in the editor preferences, under a key built from its id.
 * The key maker and the key test share one prefix and must change together.
 */
#include "outside/toolkit/Hint.h"

#include "outside/utility/EditorPreferences.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPrefix = "Hint : ";

} // namespace

// The id is written in decimal: 12 gives "Hint : 12".
LightweightString<char> Hint::keyOf(uint32_t id)
{
   return LightweightString<char>((kPrefix + std::to_string(id)).c_str());
}

bool Hint::hasBeenIssued() const
{
   return prefs().getPreference(keyOf(id_), false);
}

void Hint::setIssued(bool issued) const
{
   prefs().setPreference(keyOf(id_), issued);
}

bool Hint::isHintID(const LightweightString<char>& key)
{
   const size_t prefix = std::strlen(kPrefix);
   if (key.size() <= prefix || std::strncmp(key.c_str(), kPrefix, prefix) != 0)
      return false;
   // The cast matters: isdigit is undefined for negative char values.
   for (size_t i = prefix; i < key.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(key[i])))
         return false;
   return true;
}
