#include "project/layouts/FixedLayoutProjectView.h"

#include "outside/editing/BinUtils.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/utility/Journal.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/rooms/FloatingLayoutProjectView.h"

FixedLayoutProjectView::InitArgs::InitArgs()
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::BottomLeft(0, 0);
}

FixedLayoutProjectView::FixedLayoutProjectView(const InitArgs& args) : ProjectViewBase(args)
{
   setIdString("FixedLayoutProjectView");
   FloatingLayoutProjectView::addProjectWidgets(this);
}

FixedLayoutProjectView::~FixedLayoutProjectView()
{
   handOverThumbnail();
}

void FixedLayoutProjectView::saveState()
{
   Journal::record("FixedLayoutProjectView::saveState");
}

XY<int> FixedLayoutProjectView::calcSize()
{
   return FullscreenProjectBrowser::calcSize();
}

void FixedLayoutProjectView::registerKeybindableCommands()
{
}

EditPtr FixedLayoutProjectView::getInitialSequence()
{
   EditPtr result;
   const Zb::Ptr<BinData> sequences = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(eLogSequence));
   if (sequences && sequences->numItems(0) > 0) {
      const Zb::Ptr<BinData> bin = BinUtils::makeBin(*sequences);
      bin->sortBy(LogAttribute(LogAttribute::eType(3)), true);
      const Cookie clipboard = get_clipboard_cookie(false);
      for (uint32_t n = 0, count = bin->numItems(0); n < count; ++n) {
         const Cookie cookie = bin->getItem(n).cookie;
         EditPtr edit;
         edit.i_open(cookie, eOpenNormal);
         if (!edit || (!clipboard.isNull() && cookie == clipboard) || isKemroll(cookie))
            continue;
         result = edit;
         if (!result->isEmpty(1))
            break;
      }
   }
   if (!result) {
      const EditModifier made = createEmptyEdit(Cookie(), LightweightString<wchar_t>(), 1, 4, 1e99, Zb::FrameRate(0));
      result = made.getEdit();
   }
   return result;
}
