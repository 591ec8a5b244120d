#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>
#include <set>
#include <vector>

// The engine's sequence fill: puts clip sections in place of the parts of their parent clips
// that sequences use. Stood in for by a journal line ("FM::fill") naming the sequences, the
// clips and the rules.
namespace FM {

// How the fill matches material; the engine gives the settings their meaning.
struct Rules
{
   std::vector<int32_t> materialKinds{1};
   bool matchTracks = true;
   bool matchTimecode = true;
   bool useSections = false;
   int32_t handleMode = 0;
};

// 0 when the sequences were filled.
EDITING_API int fill(const std::vector<Cookie>& sequences, const std::set<Cookie>& clips, const Rules& rules,
                     const LoggerHandle& logger);

} // namespace FM
