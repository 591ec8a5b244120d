/*
 * Builds the tip window of a subclip: a thumbnail tile over a card of its editable attributes,
 * with a title that renames it. The size is worked out in InitArgs, before any widget exists; the
 * constructor then places the tile at the top and gives the card the height that remains. The
 * height estimate and the card use the same attribute filter, so the rows counted are the rows
 * listed. Tile, card and window share one view of the subclip.
 */
#include "project/rooms/SubclipPreviewWindow.h"

#include "misc/UIString.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

namespace {

// The log attribute of the tape name: never offered for typing here.
constexpr LogAttribute::eType kTapeAttribute = LogAttribute::eType(23);
// The card shows at most this many rows; more scroll.
constexpr unsigned kMaxCardRows = 10;
// The title line's text (resource string).
constexpr ResId kTitleText = 14087;

// The subclip's open view, or a new one of its own.
Zb::Ptr<Vob> viewOf(const EditPtr& edit)
{
   // A null subclip gives a null view, which CustomFileCard::InitArgs accepts by passing an empty
   // Cookie.
   if (!edit)
      return {};
   if (Zb::Ptr<Vob> open = VobManager::getVobWithCookie(edit->getCookie()))
      return open;
   return Zb::Ptr<Vob>(new Vob(edit));
}

} // namespace

// CustomFileCard ---------------------------------------------------------------------------------

bool CustomFileCard::EditableAttributeFilter::isEligible(const EditPtr& edit, const LogAttribute& attribute) const
{
   // The base filter's refusals stand; the tests below can only narrow its choice.
   if (!FileCard::DefaultAttributeFilter::isEligible(edit, attribute))
      return false;
   if (attribute.getType() == kTapeAttribute)
      return false;
   return (attribute.getFlags() & LogAttribute::eEditable) != 0;
}

CustomFileCard::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob, int w, int h)
   : FileCard::InitArgs(vob ? vob->getCookie() : Cookie(), XY<int>(w, h), vob, 1,
                        Zb::Ptr<FileCard::iAttributeFilter>(new EditableAttributeFilter))
{
}

CustomFileCard::CustomFileCard(const InitArgs& args) : FileCard(args)
{
   setIdString("CustomFileCard");
   if (TableWidget* table = getTable()) {
      // Rows stand out only at the cell being typed in; the first value is ready for typing.
      table->setHighlightFlags(1);
      table->setUseRowsForTags(false);
      table->setCurPos(XY<int>(1, 0), 8);
   }
}

CustomFileCard::~CustomFileCard() = default;

unsigned short CustomFileCard::calcMaxHeight(const EditPtr& edit)
{
   // This must be the kind of filter that InitArgs hands to the card. With another one the window
   // would be sized for rows the card does not list.
   const size_t rows = FileCard::getVisibleLogAttributes(edit, Zb::Ptr<FileCard::iAttributeFilter>(new EditableAttributeFilter)).size();
   // Multiplied as size_t and capped before narrowing: 3000 rows of 24 make 72000, which would
   // wrap to 6464 in 16 bits and is returned as 65535 instead.
   return static_cast<unsigned short>(std::min<size_t>(rows * size_t(UifStd::getRowHeight()), 0xFFFF));
}

// SubclipPreviewWindow ---------------------------------------------------------------------------

SubclipPreviewWindow::InitArgs::InitArgs(const EditPtr& edit) : TipWindowBase::InitArgs(3, 0, 0), edit(edit)
{
   // The base was given a size of 0 by 0; the real one is filled in here, before the window is
   // constructed from these arguments.
   const XY<int> size = calcSize(edit);
   width = size.x;
   height = size.y;
}

XY<int> SubclipPreviewWindow::calcThumbSize()
{
   const XY<int> image = ImageSizeUtils::calcImageSize(3);
   const int border = ImageSizeUtils::calcTileBorderSize();
   // The border counts on both sides: a 160x90 picture with a border of 2 gives 164x94.
   return XY<int>(image.x + 2 * border, image.y + 2 * border);
}

XY<int> SubclipPreviewWindow::calcSize(const EditPtr& edit)
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const XY<int> tile = calcThumbSize();
   // With rows of 24, four attributes need 96, while fifteen would need 360 and are held to 240.
   const unsigned short card = std::min<unsigned short>(CustomFileCard::calcMaxHeight(edit),
                                                        static_cast<unsigned short>(kMaxCardRows * unsigned(row)));
   // One gap parts the tile from the card; the extra row and the other gap make room for the title
   // line. A tile of 94, a card of 96, a gap of 5 and a row of 24 add up to 224. The 3 matches the
   // one given to the base InitArgs.
   return TipWindowBase::calcSizeFor(XY<int>(tile.x, tile.y + card + gap + row + gap), 3);
}

SubclipPreviewWindow::SubclipPreviewWindow(const InitArgs& args) : TipWindowBase(args)
{
   setIdString("SubclipPreviewWindow");
   // Set before the children are made, because the view is read back below and handed to both.
   setVob(viewOf(args.edit));
   setMovable(false);
   addStandardWidgets(33);
   setTitle(UIString(kTitleText), FontDescription(LightweightString<wchar_t>(), 0), true);

   // Inside the constructor this call reaches this class's own getUserArea(), so the title line is
   // already taken off.
   const Zb::Rectangle<int> area = getUserArea();
   const int gap = UifStd::getWidgetGap();
   const Zb::Ptr<Vob> vob(getVob());

   TileView::InitArgs tile(vob, calcThumbSize(), 0);
   tile.placement = Glob::UserTopLeft(0, 0);
   tile.setWidgetSurround(0, 0, 0, 0, 0.2, 0);
   tile_ = createChild<TileView>(tile);

   // The tile is created first because its real height is needed here. The card gets at least 1,
   // even when tile and gap use up the whole area.
   const int cardHeight = std::max(1, (area.y1 - area.y0) - tile_->height() - gap);
   CustomFileCard::InitArgs card(vob, area.x1 - area.x0, cardHeight);
   card.placement = Glob::UserBottomLeft(0, 0);
   card.setWidgetSurround(0, 0, 0, 0, 0.2, 0);
   card_ = createChild<CustomFileCard>(card);

   // The tile shows the subclip but does not react.
   tile_->setActive(false);
}

SubclipPreviewWindow::~SubclipPreviewWindow() = default;

Zb::Rectangle<int> SubclipPreviewWindow::getUserArea() const
{
   Zb::Rectangle<int> area = TipWindowBase::getUserArea();
   // Never drops below y0, so a window shorter than its title has an empty area and not a negative
   // one.
   area.y1 = std::max(area.y0, area.y1 - TipWindowBase::titleHeight());
   return area;
}

void SubclipPreviewWindow::drawBorder()
{
   drawTitleSeparator();
}

void SubclipPreviewWindow::handleTitleChange()
{
   const EditPtr edit = getEdit();
   if (!edit)
      return;
   const LightweightString<wchar_t> title = getTitleText();
   // An unchanged title is not written back, so the subclip is renamed only when the text differs.
   if (edit->getName() != title)
      edit->setName(title, true);
}
