#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/utility/Cookie.h"

// The racks (reel groups) of the current project. Journal stand-in: made once, recorded once
// ("RackManager::instance"); each saveAll is recorded.
class EDITING_API RackManager
{
public:
   static RackManager* instance();

   // Recorded as "RackManager::saveAll".
   void saveAll();
   // The rack of cookie, a container of bins; the project keeps none here, so always null.
   Zb::Ptr<BinData> getData(const Cookie& cookie) const;
   // The rack that holds the bin; null (none here).
   Zb::Ptr<BinData> getContainingRack(const Cookie& bin) const;
   // Recorded as "RackManager::destroy" with the cookie's text and the tag.
   void destroy(const Cookie& cookie, const LightweightString<char>& tag);

   RackManager(const RackManager&) = delete;
   RackManager& operator=(const RackManager&) = delete;

private:
   RackManager() = default;
};
