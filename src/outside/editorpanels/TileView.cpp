#include "outside/editorpanels/TileView.h"

#include "outside/utility/Journal.h"

TileView::TileView(const Cookie& cookie, const XY<int>& tileSize)
   : Glob(GlobCreationInfo(tileSize.x > 0 ? tileSize.x : 160, tileSize.y > 0 ? tileSize.y : 90)), cookie_(cookie)
{
   setIdString("TileView");
   Journal::record("TileView::TileView", {cookie.asString().c_str()});
}

Glob* TileView::create(GlobCreationInfo*)
{
   Journal::record("TileView::create");
   return nullptr;
}

void TileView::tileToViewer()
{
   Journal::record("TileView::tileToViewer");
}
