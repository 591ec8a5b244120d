/*
 * Lays out item widgets in rows and makes each one only when its row is shown or it is asked for.
 * A null slot marks an item not yet made, so the selection is kept as an index and applied when
 * the widget appears. Changes of row, size or data lead to a layout pass, which makes the shown
 * items and hides the others that exist. Clicks come back from the items as pointers, are matched
 * to an index and are reported to the parent.
 */
#include "outside/toolkit/ScrollListGridView.h"

#include "outside/toolkit/GlobMessages.h"

#include <algorithm>

const char* const ScrollListGridViewBase::clickMsg = "SLIClickMsg";
const char* const ScrollListGridViewBase::doubleClickMsg = "SLIDoubleClickMsg";

// Makes no items, since makeItem is pure virtual here; the derived constructor calls rebuild once
// its data is in place.
ScrollListGridViewBase::ScrollListGridViewBase(const GlobCreationInfo& info, const XY<int>& itemSize, int across, int gap)
   : Glob(info), itemSize_(itemSize), across_(std::max(1, across)), gap_(gap)
{
}

ScrollListGridViewBase::~ScrollListGridViewBase() = default;

void ScrollListGridViewBase::rebuild(size_t count)
{
   for (ScrollListGridViewItemBase* item : items_)
      delete item;
   items_.assign(count, nullptr);
   // Selection and first row are reset before the layout, which reads both while making the first
   // items.
   selected_ = -1;
   firstRow_ = 0;
   layout();
}

ScrollListGridViewItemBase* ScrollListGridViewBase::getItem(size_t index) const
{
   if (index >= items_.size())
      return nullptr;
   if (!items_[index]) {
      auto* self = const_cast<ScrollListGridViewBase*>(this);
      ScrollListGridViewItemBase* item = self->makeItem(index, itemSize_);
      // Stored before placing, because place reads the slot.
      items_[index] = item;
      if (int(index) == selected_)
         item->setState(true);
      place(index);
   }
   return items_[index];
}

void ScrollListGridViewBase::setSelectedItem(int index)
{
   if (index < 0 || size_t(index) >= items_.size())
      index = -1;
   // Set before scrolling, since the scroll may make items that take their state from it.
   selected_ = index;
   // Each item whose state changes draws itself again.
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i])
         items_[i]->setState(int(i) == index);
   if (index >= 0) {
      const int row = index / across_;
      if (row < firstRow_)
         setFirstVisibleRow(row);
      else if (row >= firstRow_ + visibleRows())
         setFirstVisibleRow(row - visibleRows() + 1);
   }
}

void ScrollListGridViewBase::setFirstVisibleRow(int row)
{
   const int next = std::clamp(row, 0, std::max(0, totalRows() - visibleRows()));
   if (next == firstRow_)
      return;
   firstRow_ = next;
   layout();
   redraw();
}

void ScrollListGridViewBase::resized()
{
   firstRow_ = std::clamp(firstRow_, 0, std::max(0, totalRows() - visibleRows()));
   // Needed even when the first row is unchanged, because item positions are measured from the
   // height.
   layout();
}

int ScrollListGridViewBase::totalRows() const
{
   // Rounds up: 7 items at 3 across make 3 rows.
   return (int(items_.size()) + across_ - 1) / across_;
}

int ScrollListGridViewBase::itemAt(const XY<int>& point) const
{
   for (size_t i = 0; i < items_.size(); ++i) {
      const ScrollListGridViewItemBase* item = items_[i];
      if (item && item->isVisible() && point.x >= item->xpos() && point.x < item->xpos() + item->width() &&
          point.y >= item->ypos() && point.y < item->ypos() + item->height())
         return int(i);
   }
   return -1;
}

void ScrollListGridViewBase::setItemSize(const XY<int>& size)
{
   itemSize_ = size;
   // Items not yet made need nothing here; they get the new size when they are made.
   for (ScrollListGridViewItemBase* item : items_)
      if (item)
         item->resize(size.x, size.y);
   layout();
}

void ScrollListGridViewBase::resetView()
{
   firstRow_ = 0;
   layout();
   redraw();
}

int ScrollListGridViewBase::handleEvent(Event& event)
{
   if (event.type_ == eMouseWheel && event.mouse_.wheel != 0) {
      // A notch towards the user (-1) shows the rows below.
      setFirstVisibleRow(firstRow_ - event.mouse_.wheel);
      return 1;
   }
   if (event.type_ != eMessageEvent)
      return Glob::handleEvent(event);
   return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
}

void ScrollListGridViewBase::itemClicked(const ScrollListGridViewItemBase* item)
{
   const int index = indexOf(item);
   if (index < 0)
      return;
   setSelectedItem(index);
   sendMsg(parent(), this, clickMsg);
}

void ScrollListGridViewBase::itemOpened(const ScrollListGridViewItemBase* item)
{
   if (indexOf(item) >= 0)
      sendMsg(parent(), this, doubleClickMsg);
}

int ScrollListGridViewBase::indexOf(const ScrollListGridViewItemBase* item) const
{
   // Unmade slots are null, so a null pointer could otherwise match one of them.
   if (!item)
      return -1;
   const auto found = std::find(items_.begin(), items_.end(), item);
   return found == items_.end() ? -1 : int(found - items_.begin());
}

int ScrollListGridViewBase::visibleRows() const
{
   const int pitch = itemSize_.y + gap_;
   // The last row needs no gap below it: height 110, items 30 high and gap 10 give 120 / 40 = 3
   // rows, where 110 / 40 would give 2.
   return pitch > 0 ? std::max(1, (height() + gap_) / pitch) : 1;
}

void ScrollListGridViewBase::layout()
{
   // The shown rows' items are made; the others that exist are hidden.
   const size_t first = size_t(firstRow_) * size_t(across_);
   const size_t end = std::min(items_.size(), first + size_t(visibleRows()) * size_t(across_));
   for (size_t i = 0; i < items_.size(); ++i) {
      if (i >= first && i < end)
         getItem(i);
      if (items_[i])
         place(i);
   }
}

void ScrollListGridViewBase::place(size_t index) const
{
   // The row is relative to the first one shown: with 3 across and first row 1, item 7 gets row 1,
   // column 1, which for 50 by 30 items, gap 10 and height 110 is x 60, y 40.
   const int row = int(index) / across_ - firstRow_;
   const int column = int(index) % across_;
   ScrollListGridViewItemBase* item = items_[index];
   item->setVisible(row >= 0 && row < visibleRows());
   // Rows run down from the top edge (y up).
   item->setPos(column * (itemSize_.x + gap_), height() - (row + 1) * itemSize_.y - row * gap_);
}
