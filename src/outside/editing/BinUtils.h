#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Something on screen that shows a bin (a content manager).
class EDITING_API iBinDataContainer
{
public:
   virtual ~iBinDataContainer();
   virtual Cookie getBinID() const = 0;
   // Shows the item as the one selected (a thumbnail clicked elsewhere); nothing here.
   virtual void selectItem(const Cookie& item);
};

// The bins of the open project as the user interface sees them. A bin viewer joins the
// list when made and leaves it when it goes (user-interface thread).
namespace BinUtils {
// The newest open bin viewer; null for none (recorded).
EDITING_API iBinDataContainer* findBinViewer();
// The bin a new content manager shows: every clip of the project.
EDITING_API Cookie getDefaultBin();
EDITING_API void addBinViewer(iBinDataContainer* viewer);
EDITING_API void removeBinViewer(iBinDataContainer* viewer);
// A new bin (a 'B' cookie of its own, in memory) holding the items of another, in its order.
EDITING_API Zb::Ptr<BinData> makeBin(const BinData& items);
// The columns of the project's table views, in order, and those a new view of the project
// starts with (kept in memory; the engine's default set until set).
EDITING_API std::vector<LogAttribute> getColumns();
EDITING_API void setDefaultProjectTableViewColumns(const std::vector<LogAttribute>& columns);
// The subclips (log types 16 and 1024) of the project that are cut from the clip, in cookie
// order.
EDITING_API std::vector<Cookie> findSubClips(const Cookie& clip);
} // namespace BinUtils
