/*
 * Lets a check box act as a tile in a grid: a finished click is reported to the enclosing grid and
 * a double click goes to open(). Events pass through the double-click test first, then Checkbox,
 * then the grid. The grid is found by casting the parent at each use, so the same item also works
 * under another kind of parent, where it toggles itself.
 */
#include "outside/toolkit/ScrollListGridViewItemBase.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/ListPainting.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "outside/toolkit/UifStd.h"

ScrollListGridViewItemBase::~ScrollListGridViewItemBase() = default;

int ScrollListGridViewItemBase::handleEvent(Event& event)
{
   // Both the press and the release of the second click are consumed here, even on an inactive
   // item, so Checkbox sees neither; only the release on an active item opens.
   if (mouse_event(event) && (event.type_ & eDoubleClickBit) && (event.type_ & 0x20)) {
      // The second click of a double click opens instead of ticking again.
      if (isActive() && mouse_up_event(event))
         open();
      return 1;
   }
   const int answer = Checkbox::handleEvent(event);
   // In a grid, a click selects this item alone.
   if (answer && isActive() && mouse_up_event(event))
      if (auto* grid = dynamic_cast<ScrollListGridViewBase*>(parent()))
         grid->itemClicked(this);
   return answer;
}

void ScrollListGridViewItemBase::requestToggleState()
{
   if (auto* grid = dynamic_cast<ScrollListGridViewBase*>(parent()))
      grid->itemClicked(this);
   else
      setState(!getState());
}

void ScrollListGridViewItemBase::open()
{
   ++opens_;
   if (auto* grid = dynamic_cast<ScrollListGridViewBase*>(parent()))
      grid->itemOpened(this);
}

void ScrollListGridViewItemBase::draw()
{
   const Palette palette = UifStd::getColourScheme();
   const bool hot = isHovered() && isActive();
   fillRect(0, 0, width(), height(), hot ? palette.listHover() : palette.childWindow(0));
   const int row = UifStd::getRowHeight();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // The label keeps to the bottom row; a tile 12 high with rows of 20 gives it 12.
   ListPainting::drawTextIn(*this, getLabel().getString(), 0, 0, width(), std::min(row, height()), font,
                            palette.text(isActive() ? 0 : 1), 2, UifStd::getWidgetGap());
   if (getState())
      drawFrame(0, 0, width(), height(), palette.selectionColour(isActive() ? 0 : 1), 3);
   else
      drawFrame(0, 0, width(), height(), palette.listSeparator());
}
