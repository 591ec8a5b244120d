/*
 * Serves the user interface with the open bin viewers, the default table columns, copies of bins
 * and the search for subclips. The viewers are a plain list without a lock, for the user-interface
 * thread; the columns have a mutex and may be used from other threads.
 */
#include "outside/editing/BinUtils.h"

#include <mutex>

#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/LogType.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <vector>

namespace {

// Holds raw pointers and owns nothing: a viewer must be removed before it is destroyed, or
// findBinViewer could return a dangling pointer.
std::vector<iBinDataContainer*>& viewers()
{
   static std::vector<iBinDataContainer*> all;
   return all;
}

} // namespace

iBinDataContainer::~iBinDataContainer() = default;

void iBinDataContainer::selectItem(const Cookie&)
{
}

iBinDataContainer* BinUtils::findBinViewer()
{
   Journal::record("BinUtils::findBinViewer");
   // Viewers join at the end, so the last is the newest; when it leaves, the one added before it
   // takes over.
   return viewers().empty() ? nullptr : viewers().back();
}

Cookie BinUtils::getDefaultBin()
{
   return LogsFilter::getBinID(eLogClip);
}

void BinUtils::addBinViewer(iBinDataContainer* viewer)
{
   viewers().push_back(viewer);
}

void BinUtils::removeBinViewer(iBinDataContainer* viewer)
{
   std::erase(viewers(), viewer);
}

Zb::Ptr<BinData> BinUtils::makeBin(const BinData& items)
{
   // The copy has a cookie of its own and is not added to the BinManager here; that is left to the
   // caller.
   Zb::Ptr<BinData> bin(new BinData(CookieJar::makeCookie(Cookie::eRack)));
   for (uint32_t n = 0, count = items.numItems(0); n < count; ++n) {
      const BinData::Item item = items.getItem(n);
      bin->addItem(item.cookie, item.time);
   }
   return bin;
}

std::vector<Cookie> BinUtils::findSubClips(const Cookie& clip)
{
   std::vector<Cookie> subclips;
   const Zb::Ptr<BinData> logs = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(16 | 1024));
   // The results may be null, which ends the loop before it starts and gives an empty answer.
   for (uint32_t i = 0; logs && i < logs->numItems(0); ++i) {
      const Cookie item = logs->getItem(i).cookie;
      const EditPtr edit = EditManager::openEdit(item);
      // An item that does not open cannot be asked for its references, and the clip is not its own
      // subclip.
      if (!edit || item == clip)
         continue;
      const std::vector<Cookie> used = edit->getReferences(2);
      if (std::find(used.begin(), used.end(), clip) != used.end())
         subclips.push_back(item);
   }
   return subclips;
}

namespace {

std::mutex columnsLock;
// Call with columnsLock held, and keep the reference no longer than the lock. The list is
// allocated once and not freed, so it stays usable during static destruction.
std::vector<LogAttribute>& defaultColumns()
{
   static std::vector<LogAttribute>* const columns = new std::vector<LogAttribute>{
      LogAttribute(LogAttribute::eType(1)), LogAttribute(LogAttribute::eType(7)), LogAttribute(LogAttribute::eType(23))};
   return *columns;
}

} // namespace

std::vector<LogAttribute> BinUtils::getColumns()
{
   std::lock_guard<std::mutex> hold(columnsLock);
   // The copy is made before the lock is released.
   return defaultColumns();
}

void BinUtils::setDefaultProjectTableViewColumns(const std::vector<LogAttribute>& columns)
{
   std::lock_guard<std::mutex> hold(columnsLock);
   defaultColumns() = columns;
}
