#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <utility>
#include <vector>

// Searches the log records of the current project. Safe from any thread.
class EDITING_API ProjectSearch
{
public:
   struct Criteria
   {
      // The records' log types that may match, a bit each.
      uint32_t logTypes = ~0u;
      // Each attribute's value must equal the text exactly.
      std::vector<std::pair<LogAttribute, LightweightString<char>>> equals;
   };

   static ProjectSearch* instance();
   // The matching records, in cookie order.
   std::vector<Cookie> perform(const Criteria& criteria) const;
};
