#include "outside/editorpanels/TileView.h"

#include "outside/editing/Edit.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <functional>
#include <string>

namespace {

GlobCreationInfo tileInfo(const XY<int>& tileSize, Glob* parent)
{
   const XY<int> standard = Zb::ImageSize::getDefaultTileSize();
   GlobCreationInfo info(tileSize.x > 0 ? tileSize.x : standard.x, tileSize.y > 0 ? tileSize.y : standard.y);
   info.parent = parent;
   return info;
}

} // namespace

TileView::TileView(const Cookie& cookie, const XY<int>& tileSize, Glob* parent)
   : Glob(tileInfo(tileSize, parent)), cookie_(cookie)
{
   setIdString("TileView");
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (edit)
      setContextString(edit->getName());
   Journal::record("TileView::TileView", {cookie.asString().c_str()});
}

XY<int> Zb::ImageSize::getDefaultTileSize()
{
   return XY<int>(160, 90);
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

void TileView::draw()
{
   // A colour of the edit's own, as the still of a clip would differ from its neighbours'.
   const uint32_t hash = uint32_t(std::hash<std::string>()(cookie_.asString().c_str()));
   const NormalisedRGB band(0.25f + float(hash & 0xFF) / 512.0f, 0.25f + float((hash >> 8) & 0xFF) / 512.0f,
                            0.25f + float((hash >> 16) & 0xFF) / 512.0f);
   fillRect(0, 0, width(), height(), band);
   drawFrame(0, 0, width(), height(), UifStd::getColourScheme().text(0), 1);
}
