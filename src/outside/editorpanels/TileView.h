#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/EditContainer.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Cookie.h"

namespace Zb::ImageSize {
// The size of a tile in galleries and bins (160 x 90).
EDITORPANELS_API XY<int> getDefaultTileSize();
// The tile size preset new galleries and bins start with (ImageSizeUtils; 3 until set), and
// its text form in state files ("small", "medium", "standard", "large"). A text that names
// no preset gives the standard one.
EDITORPANELS_API int getDefaultTileSizePreset();
EDITORPANELS_API void setDefaultTileSize(int preset);
EDITORPANELS_API LightweightString<char> getPersistableString(int preset);
EDITORPANELS_API int getPresetFromPersistableString(const LightweightString<char>& text);
// The view new galleries start with (0 tiles, 1 list; 0 until set).
EDITORPANELS_API int getDefaultGalleryView();
EDITORPANELS_API void setDefaultGalleryView(int view);
} // namespace Zb::ImageSize

// The picture sizes of tiles and thumbnails, by preset: 1 small (96 x 54), 2 medium
// (128 x 72), 3 standard (160 x 90), 4 large (240 x 135); any other preset is the standard.
namespace ImageSizeUtils {
EDITORPANELS_API XY<int> calcImageSize(int preset);
// The border round a tile's picture on every side.
EDITORPANELS_API int calcTileBorderSize();
// A tile of a preset: its picture, with the border on every side when `withBorder`, and a
// name line (one row) under it when `withName`.
EDITORPANELS_API XY<int> calcTileSize(int preset, bool withBorder, bool withName);
// Whether tiles are shown compact (without their name line): the editor preference
// "Project : compact tiles", false by default.
EDITORPANELS_API bool compactTiles();
} // namespace ImageSizeUtils

class TilesView;

// The editor's tile view: one edit shown as a tile, a real widget that clients find by
// idstring ("TileView") and a client of the view it shows when it is given one; the
// component type "tilev" of window dumps and the command "TileToViewer" only record their
// calls. A tile inside a TilesView hands its mouse events to it first (onMouseEvent).
// A tile is also what a drag of a clip carries (drag type 1): a dragged tile is made
// unpickable by its maker, like every dragged item.
class EDITORPANELS_API TileView : public DragDropItem, public VobClient, public iEditContainer
{
public:
   // A tile of a view's edit, of a tile size (0: the default) with the option word of the
   // editor's tiles (0 plain).
   class EDITORPANELS_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const Zb::Ptr<Vob>& vob, const XY<int>& tileSize, int option);
      Zb::Ptr<Vob> vob;
      int option = 0;
   };

   // A tile of the edit, in parent (the root canvas when null); an explicit size of 0 takes
   // the default tile size.
   TileView(const Cookie& cookie, const XY<int>& tileSize, Glob* parent = nullptr);
   explicit TileView(const InitArgs& args);
   // A band of a colour of the edit's own, framed, with the edit's name under it when the
   // tile is high enough; lighter while its tiles view has it selected.
   void draw() override;
   const Cookie& getCookie() const { return cookie_; }
   DragDropItemType dragDropType() const override { return 1; }
   // The view's edit; without a view, the edit of the tile's cookie.
   EditPtr getEdit() const override;
   Cookie getAssetID() const override { return cookie_; }
   int handleEvent(Event& event) override;

   // The creator of component type "tilev" (recorded); it makes no widget.
   static Glob* create(GlobCreationInfo* info);
   // Tiles the current edit into the viewer (recorded).
   static void tileToViewer();

private:
   TilesView* tilesView() const;

   Cookie cookie_;
};
