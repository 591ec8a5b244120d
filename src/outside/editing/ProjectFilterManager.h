#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <optional>
#include <vector>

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

// The bin of every item of the current project: its logs of every log type, in cookie order,
// then its documents (image documents included), in the manager's order.
class EDITING_API ProjectItemsFilter
{
public:
   static Cookie getBinID();
};

// A filter of the project known by name: the bins that hold its results.
class EDITING_API ProjectFilter
{
public:
   ProjectFilter(const LightweightString<wchar_t>& name, const std::vector<Cookie>& bins) : name_(name), bins_(bins) {}
   const LightweightString<wchar_t>& getName() const { return name_; }
   const std::vector<Cookie>& getBins() const { return bins_; }

private:
   LightweightString<wchar_t> name_;
   std::vector<Cookie> bins_;
};

// The project's search filters. Made once, recorded once ("ProjectFilterManager::instance").
// The results of a filter are read from the current project's edit files when asked; the
// times of their items are 0 (the start of each log).
class EDITING_API ProjectFilterManager
{
public:
   static ProjectFilterManager* instance();

   // The bin of a filter's id (RecentLogsFilter, LogsFilter, ProjectItemsFilter, the bins of
   // the named filters); null for any other id.
   Zb::Ptr<BinData> getFilterResults(const Cookie& binID) const;
   // The filter of that name: the project's image documents ('A') under text 14090, its
   // other documents ('D') under text 13763, each with one bin; null for any other name.
   std::optional<ProjectFilter> getFilterByName(const LightweightString<wchar_t>& name) const;

   ProjectFilterManager(const ProjectFilterManager&) = delete;
   ProjectFilterManager& operator=(const ProjectFilterManager&) = delete;

private:
   ProjectFilterManager() = default;
};
