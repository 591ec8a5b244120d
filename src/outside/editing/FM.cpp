/*
 * Flattens a fill request to text and records it as one journal entry, leaving the sequences
 * untouched.
 */
#include "outside/editing/FM.h"

#include "outside/utility/Journal.h"

#include <string>

namespace FM {

namespace {

template <class Cookies>
std::string join(const Cookies& cookies)
{
   std::string all;
   for (const Cookie& cookie : cookies)
      all += (all.empty() ? "" : " ") + std::string(cookie.asString().c_str());
   return all;
}

} // namespace

// Sequences keep the caller's order, clips come in the set's order. Default rules give kinds "1"
// and flags "110": tracks, timecode, sections. The result is 0 for every input.
int fill(const std::vector<Cookie>& sequences, const std::set<Cookie>& clips, const Rules& rules, const LoggerHandle&)
{
   std::string kinds;
   for (int32_t kind : rules.materialKinds)
      kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
   const std::string flags = std::to_string(int(rules.matchTracks)) + std::to_string(int(rules.matchTimecode)) +
                             std::to_string(int(rules.useSections));
   Journal::record("FM::fill", {join(sequences), join(clips), kinds, flags, std::to_string(rules.handleMode)});
   return 0;
}

} // namespace FM
