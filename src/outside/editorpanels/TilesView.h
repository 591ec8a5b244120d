#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinData.h"
#include "outside/editing/BinUtils.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

class Event;
class TileView;

// A content manager: a panel showing a bin's edits as tiles (TileView children), one of
// the open bin viewers that BinUtils finds. "poot" closes it.
// - Made from a bin cookie (makeNewBinView): a movable, framed grid, left to right from the
//   top, as many as fit.
// - Made from InitArgs over bin data of its own (not a bin viewer of the project): with
//   automatic positioning a strip of tiles in one row from the left, as many as fit, each
//   tile a client of a view of its edit.
class EDITORPANELS_API TilesView : public StandardPanel, public iBinDataContainer
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      // The items of bin (a bin not stored in the project: its id is its cookie), shown as
      // tiles of tileSize in the view type (1 tiles) with or without automatic positioning.
      InitArgs(const Zb::Ptr<BinData>& bin, int viewType, const XY<int>& tileSize, bool autoPosition, int w, int h);
      Zb::Ptr<BinData> bin;
      int viewType = 1;
      XY<int> tileSize;
      bool autoPosition = true;
      // The edit the owner shows now (an empty cookie for none): its tile shows selected.
      Cookie current;
      // A setting of the view's own, kept for the owner (0 until set).
      int setting = 0;
   };

   TilesView(const Cookie& bin, const StandardPanel::InitArgs& args);
   explicit TilesView(const InitArgs& args);
   ~TilesView() override;

   // The size of a view of the bin's items with automatic positioning and tiles of a size
   // preset (ImageSizeUtils): one row of all its tiles with a gap round each.
   static XY<int> calcSizeFor(const Zb::Ptr<BinData>& bin, bool autoPosition, int tileSizePreset);

   Cookie getBinID() const override { return bin_; }
   // The item the view shows selected; the tile of that edit is drawn lighter.
   void selectItem(const Cookie& item) override;
   const Cookie& getSelectedItem() const { return selected_; }
   // The edits shown, in the bin's order.
   const std::vector<Cookie>& getShownItems() const { return shown_; }
   const std::vector<TileView*>& getTiles() const { return tiles_; }
   // The setting of the creation record.
   int getSetting() const { return setting_; }

   // A mouse event on one of the view's tiles, before the tile's own handling: true when
   // the view took it. Nothing here.
   virtual bool onMouseEvent(TileView* tile, Event* event);

private:
   void layOut(const Zb::Ptr<BinData>& items, const XY<int>& tileSize, bool strip);

   Cookie bin_;
   Zb::Ptr<BinData> data_;
   Cookie selected_;
   std::vector<Cookie> shown_;
   std::vector<TileView*> tiles_;
   int setting_ = 0;
};

// Opens a content manager of the bin: at position (root coordinates of its bottom-left
// corner; (-1234, -1234) centres it) with the size.
EDITORPANELS_API TilesView* makeNewBinView(const Cookie& bin, const XY<int>& position, const XY<int>& size);
