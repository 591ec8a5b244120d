/*
 * Keeps a list of entries with one selected, shows the selected text on the button's face and
 * opens the list as a menu on a click. A choice in the menu comes back through a handler to
 * chooseItem, which stores the selection, redraws and tells the parent. The open menu is held in a
 * handle, through which a second click or the button's destructor takes it down.
 */
#include "outside/toolkit/DropDownMenuButton.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

#include "outside/toolkit/GlobMessages.h"

DropDownMenuData::~DropDownMenuData() = default;

bool DropDownMenuData::setSelectedItemPhysical(unsigned short index, bool notify)
{
   if (index >= size())
      return false;
   // Choosing the selected entry again succeeds but is no change: with entry 2 selected, another 2
   // leaves selections_ as it was.
   if (index != selected_) {
      selected_ = index;
      if (notify)
         ++selections_;
   }
   return true;
}

DropDownMenuButton::DropDownMenuButton(const GlobCreationInfo& info) : Button(info)
{
   setDropDownLook(true);
}

LightweightString<wchar_t> DropDownMenuButton::shownLabel() const
{
   // The button's own label appears only while the selected name is empty, as it is with no
   // selection.
   const LightweightString<wchar_t> selected = getSelectedItemNameW();
   return selected.empty() ? getLabel().getString() : selected;
}

DropDownMenuButton::~DropDownMenuButton()
{
   // The menu is not made as a child of the button, so it has to be taken down here.
   menu_.deleteGlob();
}

int DropDownMenuButton::handleEvent(Event& event)
{
   // The count of activations before and after the base class has handled the event tells whether
   // this event completed a click.
   const unsigned before = activationCount();
   const int answer = Button::handleEvent(event);
   if (activationCount() != before) {
      if (menu_.valid())
         menu_.deleteGlob();
      else
         openMenu();
   }
   return answer;
}

Glob* DropDownMenuButton::openMenu()
{
   menu_.deleteGlob();
   if (data_.size() == 0)
      return nullptr;
   int widest = width();
   for (unsigned short i = 0; i < data_.size(); ++i)
      widest = std::max(widest, UifStd::calcTextWidth(data_.getItem(i).getText().getString()) + 4 * UifStd::getWidgetGap());
   auto* menu = new Menu(data_, GlobCreationInfo(widest, data_.size() * Menu::kEntryHeight));
   menu->setIdString("DropDownMenu");
   // On the root canvas, under the button; over it when there is no room below.
   const int below = getY() - menu->height();
   // Y runs upwards. A button at y 100 with a menu 60 high gives 40, which fits below; at y 30 it
   // gives -30, so a button 20 high gets its menu at 50, or lower if the root window's top demands
   // it.
   const int y = below >= 0 ? below : std::min(getY() + height(), std::max(0, glib_getRootWindowHeight() - menu->height()));
   // Pulled left when it would pass the right edge; the outer max keeps x at 0 for a menu wider
   // than the root window.
   menu->setPos(std::max(0, std::min(getX(), glib_getRootWindowWidth() - menu->width())), y);
   GlobHandle<DropDownMenuButton> self(this);
   // The handler reaches the button through a handle, so a choice made after the button has gone
   // only removes the menu. The entry is found by its text, the first match counting.
   menu->setChoiceHandler([self, menu](const MenuItem& item) {
      if (DropDownMenuButton* button = self.get()) {
         const DropDownMenuData& data = button->getMenuData();
         for (unsigned short i = 0; i < data.size(); ++i)
            if (data.getItem(i).getText().getString() == item.getText().getString()) {
               button->chooseItem(i);
               break;
            }
      }
      requestDeletion(menu);
   });
   menu_.set(menu);
   return menu;
}

LightweightString<wchar_t> DropDownMenuButton::getSelectedItemNameW() const
{
   const unsigned short selected = data_.getSelectedItem();
   // kNoItem is a marker and not an index, so it must be caught before getItem.
   if (selected == MenuData::kNoItem)
      return LightweightString<wchar_t>();
   return data_.getItem(selected).getText().getString();
}

const char* const DropDownMenuButton::dropDownMenuButtonMsg = "DropDownMenuButton::choice";

void DropDownMenuButton::chooseItem(unsigned short index)
{
   // True for any existing entry, so the parent also hears of a choice that repeats the current
   // one.
   if (data_.setSelectedItemPhysical(index, true)) {
      redraw();
      sendMsg(parent(), this, dropDownMenuButtonMsg);
   }
}

void DropDownMenuButton::setStrings(const std::vector<UIString>& texts)
{
   // Starting from new data resets the selection and its count, so an old index cannot point into
   // the new list.
   DropDownMenuData fresh;
   for (const UIString& text : texts)
      fresh.add(MenuItem(text));
   data_ = fresh;
   redraw();
}

int DropDownMenuButton::calcWidth(const std::vector<UIString>& texts)
{
   // Texts 80 and 50 wide, with a gap of 4 and a row height of 20, need 80 + 8 + 20 = 108; no
   // texts at all need 28.
   int widest = 0;
   for (const UIString& text : texts)
      widest = std::max(widest, UifStd::calcTextWidth(text.getString()));
   // Room for the margins and the drop-down arrow.
   return widest + 2 * UifStd::getWidgetGap() + UifStd::getRowHeight();
}
