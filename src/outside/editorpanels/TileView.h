#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Cookie.h"

// The editor's tile view: one edit shown as a tile, a real widget that clients find by
// idstring ("TileView"); the component type "tilev" of window dumps and the command
// "TileToViewer" only record their calls.
class EDITORPANELS_API TileView : public Glob
{
public:
   // A tile of the edit; an explicit size of 0 takes the default tile size (160 x 90).
   TileView(const Cookie& cookie, const XY<int>& tileSize);
   const Cookie& getCookie() const { return cookie_; }

   // The creator of component type "tilev" (recorded); it makes no widget.
   static Glob* create(GlobCreationInfo* info);
   // Tiles the current edit into the viewer (recorded).
   static void tileToViewer();

private:
   Cookie cookie_;
};
