/*
 * Encodes project filters as bin cookies and works out their contents on request. A cookie from
 * one of the getBinID methods, or from a filter found by name, carries the filter and its
 * argument; getFilterResults unpacks them and builds a new bin from the project's edits, its
 * documents or both. Nothing is cached, so each call reflects the project at that moment.
 */
#include "outside/editing/ProjectFilterManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Projdb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/utility/Journal.h"

#include <algorithm>

namespace {

// Filter bins are 'B' cookies: the filter in the high word, its argument in the low one.
constexpr uint64_t kRecentLogs = 1;
constexpr uint64_t kLogs = 2;
constexpr uint64_t kDocuments = 3;
constexpr uint64_t kImages = 4;
constexpr uint64_t kItems = 5;

// The names of the document filters.
constexpr ResId kImagesName = 14090;
constexpr ResId kDocumentsName = 13763;

const ResourceStringEntry kTexts[] = {
   {kDocumentsName, L"Documents"},
   {kImagesName, L"Images"},
};

// Initialising this constant registers the texts at load time; the comma expression only supplies
// a value to store.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

Cookie filterBin(uint64_t filter, int32_t argument)
{
   // Filter 2 with argument 16 gives 0x200000010. The cast to 32 unsigned bits keeps a negative
   // argument from spreading its sign into the filter word.
   return Cookie(Cookie::eRack, filter << 32 | uint32_t(argument));
}

} // namespace

Cookie RecentLogsFilter::getBinID(int32_t binType)
{
   return filterBin(kRecentLogs, binType);
}

Cookie LogsFilter::getBinID(int32_t logType)
{
   return filterBin(kLogs, logType);
}

Cookie ProjectItemsFilter::getBinID()
{
   return filterBin(kItems, 0);
}

ProjectFilterManager* ProjectFilterManager::instance()
{
   static ProjectFilterManager* const manager = [] {
      Journal::record("ProjectFilterManager::instance");
      return new ProjectFilterManager;
   }();
   return manager;
}

Zb::Ptr<BinData> ProjectFilterManager::getFilterResults(const Cookie& binID) const
{
   // A null result means the cookie is not a filter bin; a known filter with no matches gives an
   // empty bin instead.
   if (binID.kind() != Cookie::eRack)
      return Zb::Ptr<BinData>();
   const uint64_t filter = binID.number() >> 32;
   const auto argument = int32_t(uint32_t(binID.number()));
   // Document filters return before the project folder is scanned, since they need no edits.
   if (filter == kDocuments || filter == kImages) {
      const Cookie::eKind kind = filter == kImages ? Cookie::eImageDocument : Cookie::eDocument;
      Zb::Ptr<BinData> bin(new BinData(binID));
      for (const Zb::Ptr<Document>& document : DocumentManager::getDocuments())
         if (document && document->getCookie().kind() == kind)
            bin->addItem(document->getCookie(), 0);
      return bin;
   }
   std::vector<Cookie> logs = projdb::search(0, 0);
   if (filter == kRecentLogs) {
      std::vector<std::pair<uint64_t, Cookie>> written;
      for (const Cookie& log : logs) {
         const LightweightString<wchar_t> file = Zb::CurrentProject::getFolder() + log.asWString() + getEditFilenameExt(false);
         written.emplace_back(OS()->fileMgr()->getInfo(file).modified, log);
      }
      // Newest first; equal times in cookie order.
      std::stable_sort(written.begin(), written.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      // Taking the smaller size means resize can only shorten the list, never pad it with null
      // cookies.
      written.resize(std::min<size_t>(written.size(), RecentLogsFilter::kMostRecent));
      logs.clear();
      for (const auto& entry : written)
         logs.push_back(entry.second);
   } else if (filter == kLogs) {
      // The argument is a mask of log type bits: 3 keeps clips (1) and sequences (2), and 0 keeps
      // nothing. Each edit is opened to read its type, and one that cannot be opened is dropped.
      std::erase_if(logs, [argument](const Cookie& log) {
         const EditPtr edit = EditManager::openEdit(log);
         return !edit || (int32_t(edit->getLogType()) & argument) == 0;
      });
   } else if (filter != kItems) {
      return Zb::Ptr<BinData>();
   }
   Zb::Ptr<BinData> bin(new BinData(binID));
   for (const Cookie& log : logs)
      bin->addItem(log, 0);
   // The items filter lists all edits first, then documents of every kind.
   if (filter == kItems)
      for (const Zb::Ptr<Document>& document : DocumentManager::getDocuments())
         if (document)
            bin->addItem(document->getCookie(), 0);
   return bin;
}

std::optional<ProjectFilter> ProjectFilterManager::getFilterByName(const LightweightString<wchar_t>& name) const
{
   // Names are compared with the resource texts, so a caller must pass the text as the resources
   // give it, not a fixed English word.
   if (name == resourceStrW(kImagesName))
      return ProjectFilter(name, {filterBin(kImages, 0)});
   if (name == resourceStrW(kDocumentsName))
      return ProjectFilter(name, {filterBin(kDocuments, 0)});
   return std::nullopt;
}
