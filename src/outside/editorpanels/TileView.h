#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Cookie.h"

namespace Zb::ImageSize {
// The size of a tile in galleries and bins (160 x 90).
EDITORPANELS_API XY<int> getDefaultTileSize();
} // namespace Zb::ImageSize

// The editor's tile view: one edit shown as a tile, a real widget that clients find by
// idstring ("TileView") and a client of the view it shows when it is given one; the
// component type "tilev" of window dumps and the command "TileToViewer" only record their
// calls.
class EDITORPANELS_API TileView : public Glob, public VobClient
{
public:
   // A tile of the edit, in parent (the root canvas when null); an explicit size of 0 takes
   // the default tile size.
   TileView(const Cookie& cookie, const XY<int>& tileSize, Glob* parent = nullptr);
   // A band of a colour of the edit's own, framed.
   void draw() override;
   const Cookie& getCookie() const { return cookie_; }

   // The creator of component type "tilev" (recorded); it makes no widget.
   static Glob* create(GlobCreationInfo* info);
   // Tiles the current edit into the viewer (recorded).
   static void tileToViewer();

private:
   Cookie cookie_;
};
