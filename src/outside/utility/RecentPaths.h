#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <mutex>
#include <vector>

// The folders the user took files from lately, newest first, at most kMax, each once; kept in
// the editor preference "Recent paths" (one folder a line). Safe from any thread.
class UTILITY_API RecentPaths
{
public:
   static constexpr size_t kMax = 10;

   static RecentPaths* instance();

   // Puts folder first; an empty folder is ignored.
   void add(const LightweightString<wchar_t>& folder);
   std::vector<LightweightString<wchar_t>> getPaths() const;

private:
   mutable std::mutex lock_;
};
