/*
 * Lays out the items of a bin as TileView children, either in a grid that wraps or in a strip of
 * one row. Each constructor finds its bin data and hands it to layOut, which runs once and fills
 * tiles_ and shown_; later changes to the bin do not reach the panel through this code. The
 * selection lives in selected_: selectItem changes it and redraws the tiles, and each tile reads
 * it back while drawing. Only a view made from a bin cookie registers itself as a bin viewer.
 */
#include "outside/editorpanels/TilesView.h"

#include "outside/editing/BinData.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <string>

TilesView::InitArgs::InitArgs(const Zb::Ptr<BinData>& bin, int viewType, const XY<int>& tileSize, bool autoPosition, int w,
                              int h)
   : StandardPanel::InitArgs(w, h), bin(bin), viewType(viewType), tileSize(tileSize), autoPosition(autoPosition)
{
}

TilesView::TilesView(const Cookie& bin, const StandardPanel::InitArgs& args) : StandardPanel(args), bin_(bin)
{
   setIdString("TilesView");
   setMovable(true);
   setResizable(true);
   BinUtils::addBinViewer(this);
   // A filter's bin, else a bin of the project.
   Zb::Ptr<BinData> items = ProjectFilterManager::instance()->getFilterResults(bin);
   if (!items)
      items = BinManager::instance()->getData(bin);
   layOut(items, Zb::ImageSize::getDefaultTileSize(), false);
}

TilesView::TilesView(const InitArgs& args)
   : StandardPanel(args), bin_(args.bin ? args.bin->getID() : Cookie()), data_(args.bin), selected_(args.current),
     setting_(args.setting)
{
   setIdString("TilesView");
   setMovable(!args.autoPosition);
   setResizable(!args.autoPosition);
   // A view of bin data of its own shows a copy: it is none of the project's bin viewers.
   const XY<int> tile = args.tileSize.x > 0 ? args.tileSize : Zb::ImageSize::getDefaultTileSize();
   layOut(args.bin, tile, args.autoPosition);
}

TilesView::~TilesView()
{
   BinUtils::removeBinViewer(this);
}

// An empty or null bin is sized as if it held one tile. With three items, preset 3 and a gap of 4,
// the strip is 4 + 3 * (168 + 4) = 520 wide; without automatic positioning the tiles are stacked
// in one column instead.
XY<int> TilesView::calcSizeFor(const Zb::Ptr<BinData>& bin, bool autoPosition, int tileSizePreset)
{
   const XY<int> tile = ImageSizeUtils::calcTileSize(tileSizePreset, true, !ImageSizeUtils::compactTiles());
   const int gap = UifStd::getWidgetGap();
   const int count = bin ? int(bin->numItems(0)) : 0;
   if (autoPosition)
      return XY<int>(gap + std::max(1, count) * (tile.x + gap), tile.y + 2 * gap);
   return XY<int>(tile.x + 2 * gap, gap + std::max(1, count) * (tile.y + gap));
}

void TilesView::selectItem(const Cookie& item)
{
   Journal::record("TilesView::selectItem", {item.asString().c_str()});
   if (item == selected_)
      return;
   // The new selection is stored before the redraws because the tiles ask getSelectedItem when
   // they draw. All tiles are redrawn, so the one that loses the selection is refreshed too.
   selected_ = item;
   for (TileView* tile : tiles_)
      tile->redraw();
}

bool TilesView::onMouseEvent(TileView*, Event*)
{
   return false;
}

void TilesView::layOut(const Zb::Ptr<BinData>& items, const XY<int>& tile, bool strip)
{
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   int x = area.x0 + gap;
   // y grows upwards, so top is the upper edge of the current row and decreases as rows are added.
   int top = area.y1 - gap;
   const uint32_t count = items ? items->numItems(0) : 0;
   for (uint32_t i = 0; i < count; ++i) {
      const Cookie cookie = items->getItem(i).cookie;
      // Edits; a grid also shows documents.
      const bool document = cookie.kind() == Cookie::eDocument || cookie.kind() == Cookie::eImageDocument;
      // Skipped items do not move x, so they leave no hole in the row.
      if (cookie.kind() != Cookie::eEdit && (strip || !document))
         continue;
      // In an area 500 wide with a gap of 4 and tiles of 160, tiles start at 4, 168 and 332; the
      // next would start at 496 and pass the edge, so a grid wraps there and a strip ends.
      if (x + tile.x > area.x1 - gap) {
         if (strip)
            break;
         x = area.x0 + gap;
         top -= tile.y + gap;
      }
      if (top - tile.y < area.y0 + gap && !strip)
         break;
      TileView* view = nullptr;
      if (strip) {
         // A strip's tiles show views of their own (or the open view of the edit), so a tile
         // can become the play machine.
         Zb::Ptr<Vob> vob = VobManager::getVobWithCookie(cookie);
         if (!vob) {
            EditPtr edit;
            edit.i_open(cookie, eOpenNormal);
            if (edit)
               vob = Zb::Ptr<Vob>(new Vob(edit));
         }
         // An item whose edit does not open gets no tile in a strip.
         if (!vob)
            continue;
         TileView::InitArgs args(vob, tile, 0);
         args.placement = Glob::BottomLeft(x, top - tile.y);
         view = createChild<TileView>(args);
      } else {
         // The view is passed as parent because the tile finds its TilesView through parent(), for
         // mouse events and for the selected look.
         view = new TileView(cookie, tile, this);
         view->setPos(x, top - tile.y);
      }
      // Both lists grow together, so tiles_[i] shows shown_[i].
      tiles_.push_back(view);
      shown_.push_back(cookie);
      x += tile.x + gap;
   }
}

TilesView* makeNewBinView(const Cookie& bin, const XY<int>& position, const XY<int>& size)
{
   Journal::record("makeNewBinView", {bin.asString().c_str(), std::to_string(size.x), std::to_string(size.y)});
   // No size: room for the grid a new gallery shows.
   const XY<int> made = size.x > 0 && size.y > 0
                           ? size
                           : Gallery::calcSizeFor(Gallery::getDefaultNumTiles().x, Gallery::getDefaultNumTiles().y,
                                                  Zb::ImageSize::getDefaultTileSize());
   StandardPanel::InitArgs args(made.x, made.y);
   args.title = L"Content";
   // Both coordinates must be -1234 to centre the panel; with only one of them it is placed at the
   // literal position.
   args.placement = position.x == -1234 && position.y == -1234 ? Glob::Centre(0, 0, 2) : Glob::BottomLeft(position.x, position.y);
   return new TilesView(bin, args);
}
