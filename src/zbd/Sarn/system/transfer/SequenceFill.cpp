#include "zbd/Sarn/system/transfer/SequenceFill.h"

#include "outside/utility/Log.h"

namespace ZbSarn::SequenceFill {

std::set<Cookie> findSections(const std::vector<AssetReference>&)
{
   return {};
}

void offer(const std::vector<Cookie>& sequences, const std::vector<AssetReference>& regions)
{
   const std::set<Cookie> sections = regions.empty() ? std::set<Cookie>() : findSections(regions);
   if (sequences.empty() || sections.empty()) {
      Log("PartialTransferJob::handleCompletion() : No new clip sections found\n");
      return;
   }
}

} // namespace ZbSarn::SequenceFill
