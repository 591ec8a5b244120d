#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/AssetReference.h"
#include "outside/utility/Cookie.h"

#include <utility>
#include <vector>

// The clips a sequence uses: one reference per segment of its tracks (track by track, in
// time order; filler, inactive segments and material that is not a clip left out), its
// range the part of the clip the segment shows, widened by a handle in seconds and kept
// inside the clip (getSafeClipRegion). Entries for the same clip are not merged. flags are
// the engine's options; every value lists every track here. A sequence that cannot be opened
// uses nothing.
class EDITING_API ClipUsageDetector
{
public:
   ClipUsageDetector(const Cookie& sequence, double handle, int flags);
   const std::vector<AssetReference>& getReferences() const { return references_; }
   // A clip's range (in, out in seconds; 1e99 at both ends: all of it), ordered and widened
   // by the handle on both sides, kept within the clip's extent when the clip opens with a
   // length.
   static std::pair<double, double> getSafeClipRegion(const Cookie& clip, const std::pair<double, double>& range, double handle);

private:
   std::vector<AssetReference> references_;
};
