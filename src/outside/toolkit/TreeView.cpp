#include "outside/toolkit/TreeView.h"

#include <algorithm>

TreeView::TreeView(const GlobCreationInfo& info) : Glob(info)
{
}

TreeView::~TreeView() = default;

void TreeView::addItem(const LightweightString<wchar_t>& key, const UIString& text, unsigned flags)
{
   items_.push_back(Item{key, text, flags});
   redraw();
}

void TreeView::removeItem(const LightweightString<wchar_t>& key)
{
   const int at = findItem(key);
   if (at < 0)
      return;
   items_.erase(items_.begin() + at);
   redraw();
}

TreeView::Item TreeView::getItem(unsigned position) const
{
   return position < items_.size() ? items_[position] : Item();
}

int TreeView::findItem(const LightweightString<wchar_t>& key) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].key == key)
         return static_cast<int>(i);
   return -1;
}

LightweightString<wchar_t> TreeView::findItemByName(const LightweightString<wchar_t>& name) const
{
   for (const Item& item : items_)
      if (item.text.getString() == name)
         return item.text.getString();
   return LightweightString<wchar_t>();
}

bool TreeView::changeSelectedItem(const LightweightString<wchar_t>& text)
{
   for (const Item& item : items_) {
      if ((item.flags & kItemUnselectable) == 0 && item.text.getString() == text) {
         selected_ = item.text.getString();
         redraw();
         return true;
      }
   }
   return false;
}

Zb::Rectangle<int> TreeView::getItemBounds(int position, int count) const
{
   const int top = height() - (position - static_cast<int>(top_)) * kItemHeight;
   return Zb::Rectangle<int>(0, top - std::max(count, 0) * kItemHeight, width(), top);
}

std::pair<int, int> TreeView::getVisibleItems() const
{
   const int size = static_cast<int>(items_.size());
   const int first = std::min(static_cast<int>(top_), size);
   // A partly shown item counts as visible.
   const int room = (std::max(height(), 0) + kItemHeight - 1) / kItemHeight;
   return {first, std::min(size, first + room)};
}

void TreeView::setTopItem(unsigned position)
{
   top_ = position;
   redraw();
}

int TreeView::itemAt(const XY<int>& local) const
{
   if (local.x < 0 || local.x >= width() || local.y < 0 || local.y >= height())
      return -1;
   const int position = static_cast<int>(top_) + (height() - 1 - local.y) / kItemHeight;
   return position < static_cast<int>(items_.size()) ? position : -1;
}

int TreeView::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   const int at = itemAt(event.mouse_.local);
   if (mouse_down_event(event)) {
      pressed_ = at;
      return 1;
   }
   if (mouse_up_event(event)) {
      if (at >= 0 && at == pressed_ && (items_[at].flags & kItemUnselectable) == 0) {
         selected_ = items_[at].text.getString();
         redraw();
      }
      pressed_ = -1;
      return 1;
   }
   return 0;
}
