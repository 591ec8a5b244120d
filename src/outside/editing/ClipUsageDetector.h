#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/AssetReference.h"
#include "outside/utility/Cookie.h"

#include <utility>
#include <vector>

// The clips a sequence uses, each use as one reference widened by a handle in seconds, in
// the sequence's order; entries for the same clip are not merged.
class EDITING_API ClipUsageDetector
{
public:
   ClipUsageDetector(const Cookie& sequence, double handle, int flags);
   const std::vector<AssetReference>& getReferences() const { return references_; }
   // A clip's range widened by the handle on both sides.
   static std::pair<double, double> getSafeClipRegion(const Cookie& clip, const std::pair<double, double>& range, double handle);

private:
   std::vector<AssetReference> references_;
};
