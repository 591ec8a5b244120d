/*
 * Finds the current project's log records by opening each one through EditManager and testing its
 * type and attributes, so a search costs more the more records there are.
 */
#include "outside/editing/ProjectSearch.h"

#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"

ProjectSearch* ProjectSearch::instance()
{
   static ProjectSearch search;
   return &search;
}

std::vector<Cookie> ProjectSearch::perform(const Criteria& criteria) const
{
   std::vector<Cookie> found;
   for (const auto& [cookie, modTime] : EditManager::getLogRecords()) {
      const EditPtr edit = EditManager::openEdit(cookie);
      // Sharing one bit is enough: type 4 passes mask 6 but not mask 3.
      if (!edit || (uint32_t(edit->getLogType()) & criteria.logTypes) == 0)
         continue;
      bool matches = true;
      for (const auto& [attribute, value] : criteria.equals)
         matches = matches && LightweightString<char>::compare(edit->getAttribute(attribute).c_str(), value.c_str()) == 0;
      if (matches)
         found.push_back(cookie);
   }
   return found;
}
