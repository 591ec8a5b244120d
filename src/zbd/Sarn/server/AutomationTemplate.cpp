#include "zbd/Sarn/server/SarnConnection.h"

namespace ZbSarn {

// Custom-metadata configurations and automation templates of the server; fetched with their
// own code, so the lists stay as they are.

void Connection::getCustomMetadata(bool)
{
}

std::vector<AutomationTemplate> Connection::getAutomationTemplates(uint32_t, bool)
{
   CriticalSectionScope hold(lock_);
   return automationTemplates_;
}

} // namespace ZbSarn
