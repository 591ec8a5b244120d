#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// The bin of the logs of the current project written most recently: at most
// kMostRecent edits, newest file first (the engine's bin types are one bin here).
class EDITING_API RecentLogsFilter
{
public:
   static constexpr uint32_t kMostRecent = 10;
   static Cookie getBinID(int32_t binType);
};

// The bin of every log of the current project of a log type (eLogType bits: 1 clips), in
// cookie order.
class EDITING_API LogsFilter
{
public:
   static Cookie getBinID(int32_t logType);
};

// The project's search filters. Made once, recorded once ("ProjectFilterManager::instance").
// The results of a filter are read from the current project's edit files when asked; the
// times of their items are 0 (the start of each log).
class EDITING_API ProjectFilterManager
{
public:
   static ProjectFilterManager* instance();

   // The bin of a filter's id (RecentLogsFilter, LogsFilter); null for any other id.
   Zb::Ptr<BinData> getFilterResults(const Cookie& binID) const;

   ProjectFilterManager(const ProjectFilterManager&) = delete;
   ProjectFilterManager& operator=(const ProjectFilterManager&) = delete;

private:
   ProjectFilterManager() = default;
};
