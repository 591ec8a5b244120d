#include "outside/editorpanels/TilesView.h"

#include "outside/editing/BinData.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <string>

TilesView::TilesView(const Cookie& bin, const InitArgs& args) : StandardPanel(args), bin_(bin)
{
   setIdString("TilesView");
   setMovable(true);
   setResizable(true);
   BinUtils::addBinViewer(this);
   const Zb::Ptr<BinData> items = ProjectFilterManager::instance()->getFilterResults(bin);
   const XY<int> tile = Zb::ImageSize::getDefaultTileSize();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   int x = area.x0 + gap;
   int top = area.y1 - gap;
   const uint32_t count = items ? items->numItems(0) : 0;
   for (uint32_t i = 0; i < count; ++i) {
      const Cookie cookie = items->getItem(i).cookie;
      if (cookie.kind() != 'E')
         continue;
      if (x + tile.x > area.x1 - gap) {
         x = area.x0 + gap;
         top -= tile.y + gap;
      }
      if (top - tile.y < area.y0 + gap)
         break;
      auto* view = new TileView(cookie, tile, this);
      view->setPos(x, top - tile.y);
      shown_.push_back(cookie);
      x += tile.x + gap;
   }
}

TilesView::~TilesView()
{
   BinUtils::removeBinViewer(this);
}

TilesView* makeNewBinView(const Cookie& bin, const XY<int>& position, const XY<int>& size)
{
   Journal::record("makeNewBinView", {bin.asString().c_str(), std::to_string(size.x), std::to_string(size.y)});
   StandardPanel::InitArgs args(size.x, size.y);
   args.title = L"Content";
   args.placement = position.x == -1234 && position.y == -1234 ? Glob::Centre(0, 0, 2) : Glob::BottomLeft(position.x, position.y);
   return new TilesView(bin, args);
}
