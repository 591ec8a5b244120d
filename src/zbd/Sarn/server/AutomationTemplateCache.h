#pragma once

#include "Zb/CriticalSection.h"
#include "zbd/Sarn/server/AutomationTemplate.h"

#include <cstdint>
#include <vector>

namespace ZbSarn {

class Server;

// The server's automation templates that clients may offer, fetched at sign-in and again on
// the bus's automation notices. Callers get copies; the list is read and replaced under the
// cache's lock, from any thread.
class AutomationTemplateCache
{
public:
   // server: the REST client whose HTTP connection the templates are fetched over.
   explicit AutomationTemplateCache(const Server& server);

   // The templates triggered by any kind of mask, in the server's order; refetched first
   // when cached is false. The fetch is not written to the request log and its failure does
   // not mark the connection lost; without a reply the list is empty.
   std::vector<AutomationTemplate> get(uint32_t mask, bool cached);
   void clear();

private:
   void fetch();

   const Server& server_;
   CriticalSection lock_; // guards templates_
   std::vector<AutomationTemplate> templates_;
};

} // namespace ZbSarn
