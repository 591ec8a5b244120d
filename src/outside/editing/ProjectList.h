#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/ProjectSummary.h"

#include <cstdint>
#include <utility>
#include <vector>

// The projects of one project space, read from their folders: every sub-folder named by a
// project cookie ('U', or 'P' of the old kind) that holds a project summary. A folder whose
// summary cannot be read is listed as unavailable, named by the folder and noted
// "damaged"; one without a summary is left out. Both with a log line. Where two folders read
// as one cookie, only the one getProjectDirectory gives is listed (the other gets a log
// line). An empty space lists nothing, with a log line.
class EDITING_API ProjectList
{
public:
   enum eSortMethod : int32_t
   {
      eLastUsed = 1,    // most recently used first
      eCookieOrder = 2, // by cookie
      eNameAscending = 3,
      eNewestFirst = 4, // by creation
      eOldestFirst = 5,
      eNameDescending = 6
   };

   // flags are kept for the caller; every listed project is read whole.
   ProjectList(const LightweightString<wchar_t>& space, eSortMethod method, uint32_t flags);

   const std::vector<Zb::ProjectSummary>& getProjects() const { return projects_; }
   // The projects moved out; the list is empty after.
   std::vector<Zb::ProjectSummary> takeProjects() { return std::move(projects_); }
   size_t size() const { return projects_.size(); }
   const Zb::ProjectSummary& operator[](size_t i) const { return projects_[i]; }

   // The method a stored preference value stands for: 0 is 1, a negative value or one above
   // 6 is 6.
   static eSortMethod clampSortMethod(int value);
   static void sort(std::vector<Zb::ProjectSummary>& projects, eSortMethod method);

private:
   std::vector<Zb::ProjectSummary> projects_;
};
