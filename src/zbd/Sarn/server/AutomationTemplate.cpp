#include "zbd/Sarn/server/SarnConnection.h"

namespace ZbSarn {

// Custom-metadata configurations and automation templates of the server; fetched with their
// own code, so the lists stay as they are.

void Connection::getCustomMetadata(bool)
{
}

LightweightString<char> Connection::getCustomMetadataDbKey(const LightweightString<char>& key) const
{
   std::lock_guard<std::mutex> hold(metadataLock_);
   const auto found = dbKeys_.find(key);
   return found == dbKeys_.end() ? LightweightString<char>() : found->second;
}

std::vector<AutomationTemplate> Connection::getAutomationTemplates(uint32_t, bool)
{
   CriticalSectionScope hold(lock_);
   return automationTemplates_;
}

} // namespace ZbSarn
