/*
 * Draws an edit as a tile and holds the size presets that tiles, bins and galleries share. A tile
 * is made either from a cookie alone or from a view; getEdit asks the view first and opens the
 * cookie's edit otherwise. Mouse events on an active tile go to the enclosing TilesView before the
 * tile handles them, and draw asks that same view whether the tile is selected. The default preset
 * and gallery view are file-level variables, so a change applies to the whole process and is not
 * stored here.
 */
#include "outside/editorpanels/TileView.h"

#include "OS/iFont.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <functional>
#include <string>

namespace {

// Width and height fall back to the default separately: a requested 200 x 0 becomes 200 x 90.
GlobCreationInfo tileInfo(const XY<int>& tileSize, Glob* parent)
{
   const XY<int> standard = Zb::ImageSize::getDefaultTileSize();
   GlobCreationInfo info(tileSize.x > 0 ? tileSize.x : standard.x, tileSize.y > 0 ? tileSize.y : standard.y);
   info.parent = parent;
   return info;
}

GlobCreationInfo tileInfo(const TileView::InitArgs& args)
{
   GlobCreationInfo info = args;
   const XY<int> standard = Zb::ImageSize::getDefaultTileSize();
   info.width = info.width > 0 ? info.width : standard.x;
   info.height = info.height > 0 ? info.height : standard.y;
   return info;
}

bool isMouseEvent(uint32_t type)
{
   // The double-click bit is cleared first, so a double press counts like a single one. What
   // remains must have 1 in bits 8 to 11: 0x102 passes, 0x202 does not.
   return (type & ~uint32_t(eDoubleClickBit) & 0xF00) == 0x100;
}

// The name a tile shows: its edit's, or its document's; empty for anything else.
LightweightString<wchar_t> itemName(const Cookie& cookie)
{
   // Documents are tried first; a cookie that is neither a document nor an edit that opens gives
   // an empty name, and draw then leaves the name line blank.
   if (const Zb::Ptr<Document> document = DocumentManager::getDocument(cookie))
      return document->getName();
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   return edit ? edit->getName() : LightweightString<wchar_t>();
}

} // namespace

XY<int> Zb::ImageSize::getDefaultTileSize()
{
   return XY<int>(160, 90);
}

XY<int> ImageSizeUtils::calcImageSize(int preset)
{
   switch (preset) {
   case 1:
      return XY<int>(96, 54);
   case 2:
      return XY<int>(128, 72);
   case 4:
      return XY<int>(240, 135);
   default:
      return Zb::ImageSize::getDefaultTileSize();
   }
}

int ImageSizeUtils::calcTileBorderSize()
{
   return 4;
}

XY<int> ImageSizeUtils::calcTileSize(int preset, bool withBorder, bool withName)
{
   // Preset 3 gives 160 x 90; the border adds 4 on each side, making 168 x 98, and the name adds
   // one row to the height only.
   XY<int> size = calcImageSize(preset);
   if (withBorder) {
      size.x += 2 * calcTileBorderSize();
      size.y += 2 * calcTileBorderSize();
   }
   if (withName)
      size.y += UifStd::getRowHeight();
   return size;
}

bool ImageSizeUtils::compactTiles()
{
   // The editor's tiles carry their names.
   return false;
}

TileView::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob, const XY<int>& tileSize, int option)
   : GlobCreationInfo(tileSize.x, tileSize.y), vob(vob), option(option)
{
}

TileView::TileView(const Cookie& cookie, const XY<int>& tileSize, Glob* parent)
   : DragDropItem(tileInfo(tileSize, parent)), cookie_(cookie)
{
   setIdString("TileView");
   setPickable(true);
   setContextString(itemName(cookie));
   Journal::record("TileView::TileView", {cookie.asString().c_str()});
}

TileView::TileView(const InitArgs& args)
   : DragDropItem(tileInfo(args)), cookie_(args.vob ? args.vob->getCookie() : Cookie())
{
   setIdString("TileView");
   setPickable(true);
   // The view must be set before getEdit is called below, or getEdit would take the cookie path
   // instead of the view's edit.
   setVob(args.vob);
   if (const EditPtr edit = getEdit())
      setContextString(edit->getName());
   Journal::record("TileView::TileView", {cookie_.asString().c_str()});
}

EditPtr TileView::getEdit() const
{
   if (getVob())
      return VobClient::getEdit();
   EditPtr edit;
   edit.i_open(cookie_, eOpenNormal);
   return edit;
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

TilesView* TileView::tilesView() const
{
   return dynamic_cast<TilesView*>(parent());
}

int TileView::handleEvent(Event& event)
{
   // When the view returns true the event ends here; otherwise it goes on to the tile's own
   // handling. A tile whose parent is not a TilesView skips this step.
   if (isMouseEvent(event.type_) && isActive())
      if (TilesView* view = tilesView(); view && view->onMouseEvent(this, &event))
         return 1;
   // A floating tile told that it has been taken goes.
   if (event.type_ == eMessageEvent && event.message_ == "pootjustme" && !parent()) {
      requestDeletion(this);
      return 1;
   }
   return Glob::handleEvent(event);
}

void TileView::draw()
{
   const Palette palette = UifStd::getColourScheme();
   // With room for it, the name goes on a line under the picture.
   const int row = UifStd::getRowHeight();
   // The name needs two rows plus 24 units of height: with a row of 20 that is 64, so a tile 90
   // high shows its name and one 54 high is all picture.
   const bool named = height() >= 2 * row + 24;
   const int pictureBottom = named ? row : 0;
   // A colour of the edit's own, as the still of a clip would differ from its neighbours'.
   const uint32_t hash = uint32_t(std::hash<std::string>()(cookie_.asString().c_str()));
   // Each channel takes one byte of the hash and lies between 0.25 and just under 0.75, since 255
   // / 512 is about 0.498. The same cookie gives the same colour at each redraw, and no band comes
   // out near black or white.
   const NormalisedRGB band(0.25f + float(hash & 0xFF) / 512.0f, 0.25f + float((hash >> 8) & 0xFF) / 512.0f,
                            0.25f + float((hash >> 16) & 0xFF) / 512.0f);
   const TilesView* view = tilesView();
   // The null test keeps a tile without a cookie from matching a view that has nothing selected,
   // whose selected cookie is empty too.
   const bool selected = view && !cookie_.isNull() && view->getSelectedItem() == cookie_;
   if (named)
      fillRect(0, 0, width(), pictureBottom, selected ? palette.selectionColour(0) : palette.window(1));
   fillRect(0, pictureBottom, width(), height(), band);
   if (named) {
      const LightweightString<wchar_t> name = itemName(cookie_);
      if (!name.empty()) {
         const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
         const int gap = UifStd::getWidgetGap();
         drawText(ControlLook::elide(name, font, width() - 2 * gap), gap, ControlLook::lineTop(0, pictureBottom, font), font,
                  palette.text(isActive() ? 0 : 1), 0, 1, 0);
      }
   }
   drawFrame(0, 0, width(), height(), selected ? palette.focusBorder() : palette.text(0), selected ? 2 : 1);
}

namespace {
int defaultTilePreset = 3;
int defaultGalleryView = 0;
const char* const kPresetNames[] = {"small", "medium", "standard", "large"};
} // namespace

int Zb::ImageSize::getDefaultTileSizePreset()
{
   return defaultTilePreset;
}

void Zb::ImageSize::setDefaultTileSize(int preset)
{
   // A preset outside 1 to 4 resets the default to 3 and does not keep the earlier value.
   defaultTilePreset = preset >= 1 && preset <= 4 ? preset : 3;
}

LightweightString<char> Zb::ImageSize::getPersistableString(int preset)
{
   // Presets count from 1 and the table from 0, hence the final minus one; the range test before
   // it keeps the index inside the table, so preset 9 reads entry 2, "standard".
   return LightweightString<char>(kPresetNames[(preset >= 1 && preset <= 4 ? preset : 3) - 1]);
}

int Zb::ImageSize::getPresetFromPersistableString(const LightweightString<char>& text)
{
   for (int preset = 1; preset <= 4; ++preset)
      if (text == kPresetNames[preset - 1])
         return preset;
   return 3;
}

int Zb::ImageSize::getDefaultGalleryView()
{
   return defaultGalleryView;
}

void Zb::ImageSize::setDefaultGalleryView(int view)
{
   defaultGalleryView = view;
}
