/*
 * Holds lines of text beside a parallel vector of selection flags and paints the rows from the top
 * row down. Pointer input enters through the event handler, which scrolls, pages, tracks the
 * hovered row or turns a press into a click; the click updates the selection and then notifies.
 * Scrolling goes through a clamped setter, run again when the height or row height changes. The
 * flags must stay as long as the lines, since one index serves both.
 */
#include "outside/toolkit/ScrollList.h"

#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ListPainting.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

ScrollList::ScrollList(const GlobCreationInfo& info) : Glob(info)
{
}

ScrollList::~ScrollList() = default;

const char* ScrollList::clickMsg()
{
   return "ScrollList::click";
}

void ScrollList::multiSelect(bool on, bool, bool)
{
   multi_ = on;
}

void ScrollList::setMessageTarget(Glob* target)
{
   target_.set(target);
}

void ScrollList::setHintText(const UIString& hint)
{
   hint_ = hint;
   if (items_.empty())
      redraw();
}

void ScrollList::setRowHeight(int height)
{
   // At least 1, because the row arithmetic divides by it.
   rowHeight_ = height > 0 ? height : 1;
   // The number of rows that fit may have changed, so the old top row can lie past the last
   // allowed one.
   setTopRow(topRow_);
   redraw();
}

void ScrollList::clear()
{
   items_.clear();
   selected_.clear();
   topRow_ = 0;
   hoverRow_ = -1;
   redraw();
}

void ScrollList::addItem(const LightweightString<wchar_t>& text)
{
   items_.push_back(text);
   selected_.push_back(false);
   redraw();
}

void ScrollList::setItems(const std::vector<LightweightString<wchar_t>>& items)
{
   items_ = items;
   selected_.assign(items_.size(), false);
   topRow_ = 0;
   hoverRow_ = -1;
   redraw();
}

int ScrollList::findItem(const LightweightString<wchar_t>& text, bool ignoreCase) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (ignoreCase ? wstrxcmp(items_[i].c_str(), text.c_str()) == 0 : items_[i] == text)
         return int(i);
   return -1;
}

int ScrollList::getSelectedItem() const
{
   for (size_t i = 0; i < selected_.size(); ++i)
      if (selected_[i])
         return int(i);
   return -1;
}

LightweightString<wchar_t> ScrollList::getSelectedText() const
{
   const int index = getSelectedItem();
   return index >= 0 ? items_[size_t(index)] : LightweightString<wchar_t>();
}

std::vector<unsigned> ScrollList::getSelectedItems() const
{
   std::vector<unsigned> out;
   for (size_t i = 0; i < selected_.size(); ++i)
      if (selected_[i])
         out.push_back(unsigned(i));
   return out;
}

bool ScrollList::isSelected(unsigned index) const
{
   return index < selected_.size() && selected_[index];
}

void ScrollList::select(int index, bool add)
{
   if (index < 0 || size_t(index) >= items_.size()) {
      clearSelection();
      return;
   }
   // An additive click toggles, so a second one on the same row removes it; without multiple
   // selection it replaces like a plain click.
   if (add && multi_) {
      selected_[size_t(index)] = !selected_[size_t(index)];
   } else {
      selected_.assign(items_.size(), false);
      selected_[size_t(index)] = true;
   }
   makeVisible(index);
   redraw();
}

void ScrollList::clearSelection()
{
   if (getSelectedItem() < 0)
      return;
   selected_.assign(items_.size(), false);
   redraw();
}

// An index of -1 clears the selection and still sends the message, so the receiver must expect an
// empty selection.
void ScrollList::click(int index, bool add)
{
   select(index, add);
   redraw();
   // The target may delete this list: nothing of it is read after the message.
   // A target that has gone takes nothing; without a target the parent hears.
   Glob* target = target_.stamp() == IdStamp() ? parent() : target_.get();
   if (target)
      sendMsg(target, this, clickMsg());
}

int ScrollList::rowAt(int y) const
{
   // Rows count from the top edge while y runs up: at height 100 and row height 20, y 99 gives 0,
   // the top row, and y 79 gives 20, the row after it.
   const int fromTop = height() - 1 - y;
   if (y < 0 || fromTop < 0)
      return -1;
   const int row = topRow_ + fromTop / rowHeight_;
   return size_t(row) < items_.size() ? row : -1;
}

int ScrollList::rowAt(const XY<int>& point) const
{
   if (point.x < 0 || point.x >= width() || (hasScrollBar() && point.x >= width() - ListPainting::scrollBarWidth()))
      return -1;
   return rowAt(point.y);
}

int ScrollList::visibleRows() const
{
   return std::max(1, height() / rowHeight_);
}

void ScrollList::setTopRow(int row)
{
   // With 10 lines and 4 rows fitting, the last top row is 6; when all lines fit, it is 0.
   const int next = std::clamp(row, 0, std::max(0, int(items_.size()) - visibleRows()));
   if (next == topRow_)
      return;
   topRow_ = next;
   redraw();
}

void ScrollList::resized()
{
   setTopRow(topRow_);
}

void ScrollList::makeVisible(int index)
{
   if (index < topRow_)
      setTopRow(index);
   else if (index >= topRow_ + visibleRows())
      setTopRow(index - visibleRows() + 1);
}

bool ScrollList::hasScrollBar() const
{
   return int(items_.size()) > visibleRows();
}

void ScrollList::setHoverRow(int row)
{
   if (row == hoverRow_)
      return;
   hoverRow_ = row;
   redraw();
}

int ScrollList::handleEvent(Event& event)
{
   if (event.type_ == eMouseWheel) {
      // A notch towards the user (-1) shows what lies lower.
      setTopRow(topRow_ - event.mouse_.wheel);
      // The rows may have moved under a resting pointer, so the hovered one is worked out anew.
      setHoverRow(rowAt(event.mouse_.local));
      return 1;
   }
   if (event.type_ == eMouseMove) {
      setHoverRow(rowAt(event.mouse_.local));
      return 0;
   }
   if (!mouse_down_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   const XY<int>& at = event.mouse_.local;
   if (hasScrollBar() && at.x >= width() - ListPainting::scrollBarWidth()) {
      // A click on the track pages towards it: above the view's middle up, below it down.
      const int shown = visibleRows();
      const int total = int(items_.size());
      // Maps rows to pixels from the top: height 200 and 40 lines, 10 of them shown from row 10,
      // put the thumb between 150 and 100, and a press inside it does nothing. The total cannot be
      // zero, since the bar needs more lines than fit.
      const int thumbTop = height() - height() * topRow_ / total;
      const int thumbBottom = height() - height() * (topRow_ + shown) / total;
      if (at.y >= thumbTop)
         setTopRow(topRow_ - shown);
      else if (at.y < thumbBottom)
         setTopRow(topRow_ + shown);
      return 1;
   }
   const bool add = (event.keyboard_.modifiers & (KeyEvent::eControl | KeyEvent::eShift | KeyEvent::eCommand)) != 0;
   // The receiver may delete the list during this call, so only a constant is returned after it.
   click(rowAt(at), add);
   return 1;
}

void ScrollList::draw()
{
   const Palette palette = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), palette.listBackground(false));
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   if (items_.empty()) {
      ListPainting::drawTextIn(*this, hint_.getString(), 0, 0, width(), height(), font, palette.text(1), 2,
                               UifStd::getWidgetGap());
      return;
   }
   const bool bar = hasScrollBar();
   const int right = bar ? width() - ListPainting::scrollBarWidth() : width();
   const int hover = getHoverRow();
   for (int i = topRow_; i < int(items_.size()); ++i) {
      const int top = height() - (i - topRow_) * rowHeight_;
      // Stops once a row would start at or below the bottom edge, so a partly fitting last row is
      // painted too, though visibleRows leaves it out.
      if (top <= 0)
         break;
      const int bottom = top - rowHeight_;
      // Selection wins over hover and hover over striping, which goes by line index so that the
      // stripes travel with the text.
      if (selected_[size_t(i)])
         fillRect(0, bottom, right, top, palette.selectionColour(isActive() ? 0 : 1));
      else if (i == hover && isActive())
         fillRect(0, bottom, right, top, palette.listHover());
      else if (i % 2 == 1)
         fillRect(0, bottom, right, top, palette.listBackground(true));
      ListPainting::drawTextIn(*this, items_[size_t(i)], 0, bottom, right, top, font, palette.text(isActive() ? 0 : 1), 0,
                               UifStd::getWidgetGap());
   }
   if (bar)
      ListPainting::drawScrollBar(*this, right, 0, width(), height(), topRow_, visibleRows(), int(items_.size()));
}
