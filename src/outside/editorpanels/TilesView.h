#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/BinUtils.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

// A content manager: a movable panel showing a bin's edits as a grid of tiles (TileView
// children, left to right from the top, as many as fit), one of the open bin viewers that
// BinUtils finds. "poot" closes it.
class EDITORPANELS_API TilesView : public StandardPanel, public iBinDataContainer
{
public:
   TilesView(const Cookie& bin, const InitArgs& args);
   ~TilesView() override;

   Cookie getBinID() const override { return bin_; }
   // The edits shown, in the bin's order.
   const std::vector<Cookie>& getShownItems() const { return shown_; }

private:
   Cookie bin_;
   std::vector<Cookie> shown_;
};

// Opens a content manager of the bin: at position (root coordinates of its bottom-left
// corner; (-1234, -1234) centres it) with the size.
EDITORPANELS_API TilesView* makeNewBinView(const Cookie& bin, const XY<int>& position, const XY<int>& size);
