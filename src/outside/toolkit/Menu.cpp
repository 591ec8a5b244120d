#include "outside/toolkit/Menu.h"

#include "outside/utility/Journal.h"

Menu::Menu(const GlobCreationInfo& info) : Glob(info)
{
}

Menu::Menu(const MenuData& data, const GlobCreationInfo& info) : Glob(info), data_(data)
{
   layout();
}

Menu::~Menu() = default;

void Menu::setMenuData(const MenuData& data)
{
   data_ = data;
   layout();
   redraw();
}

void Menu::removeItem(unsigned short index)
{
   data_.remove(index);
   layout();
   redraw();
}

void Menu::setItemEnabled(unsigned short index, bool enabled)
{
   if (index >= data_.size())
      return;
   MenuData data;
   for (unsigned short i = 0; i < data_.size(); ++i) {
      MenuItem item = data_.getItem(i);
      if (i == index)
         item.setEnabled(enabled);
      data.add(item);
   }
   data_ = data;
   redraw();
}

void Menu::layout()
{
   shown_.clear();
   pressed_ = MenuData::kNoItem;
   const unsigned short n = data_.size();
   for (unsigned short i = 0; i < n; ++i) {
      ShownEntry entry;
      const int top = height() - i * kEntryHeight;
      entry.rect = Zb::Rectangle<int>(0, top - kEntryHeight, width(), top);
      entry.item = i;
      entry.prev = i == 0 ? MenuData::kNoItem : static_cast<unsigned short>(i - 1);
      entry.next = i + 1 < n ? static_cast<unsigned short>(i + 1) : MenuData::kNoItem;
      shown_.push_back(entry);
   }
}

unsigned short Menu::entryAt(const XY<int>& local) const
{
   for (size_t i = 0; i < shown_.size(); ++i) {
      const Zb::Rectangle<int>& r = shown_[i].rect;
      if (local.x >= r.x0 && local.x < r.x1 && local.y >= r.y0 && local.y < r.y1)
         return static_cast<unsigned short>(i);
   }
   return MenuData::kNoItem;
}

int Menu::handleEvent(Event& event)
{
   if (!mouse_event(event) || (event.type_ & 0x20) == 0)
      return 0;
   if (!isActive())
      return 1;
   const unsigned short at = entryAt(event.mouse_.local);
   if (mouse_down_event(event)) {
      pressed_ = at;
      return 1;
   }
   if (mouse_up_event(event)) {
      const bool same = at != MenuData::kNoItem && at == pressed_;
      pressed_ = MenuData::kNoItem;
      if (same) {
         const MenuItem item = data_.getItem(shown_[at].item);
         if (item.isEnabled()) {
            chosen_ = item;
            ++chosenCount_;
            // The handler may delete the menu: it runs from a copy, and nothing of the menu
            // is read after it.
            if (handler_) {
               const std::function<void(const MenuItem&)> handler = handler_;
               handler(item);
            }
         }
      }
      return 1;
   }
   return 0;
}

void Menu::registerUIThemeParams()
{
   Journal::record("Menu::registerUIThemeParams");
}
