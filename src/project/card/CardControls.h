#pragma once

#include "misc/UIString.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"

#include <vector>

// What the project card's pages do alike with their menus and boxes.
namespace CardControls {

// Whether the sender is the control or its inner drop-down button (for a combo box, its
// inner menu or text box).
inline bool sentBy(const TitleMenuButton* menu, const Glob* sender)
{
   return menu && sender && (sender == menu || sender == menu->getBtn());
}

inline bool sentBy(const TitledComboBox* box, const Glob* sender)
{
   return box && sender && (sender == box || sender == box->getMenu() || sender == box->getTextBox());
}

// A menu with its title beside it, `width` wide and one row high, made in the parent at the
// placement; its drop-down button (labelled with the title too) is returned. The choices
// reach the parent from the titled widget (`sentBy` of the button's parent).
inline DropDownMenuButton* addTitledMenu(Glob* parent, const char* id, const UIString& title,
                                         const std::vector<MenuItem>& entries, int width, const Glob::Placement& placement)
{
   auto* titled = parent->createChild<TitleMenuButton>(
      TitleMenuButton::InitArgs(title, entries, 0, (unsigned short)width, (unsigned short)UifStd::getRowHeight()), placement);
   titled->setIdString(id);
   DropDownMenuButton* button = titled->getBtn();
   button->setIdString(id);
   button->setLabel(title);
   return button;
}

// Whether the sender is the drop-down button of a titled menu or the titled widget.
inline bool sentBy(const DropDownMenuButton* button, const Glob* sender)
{
   return button && sender && (sender == button || sender == button->parent());
}

inline std::vector<MenuItem> menuItems(const std::vector<UIString>& texts)
{
   return std::vector<MenuItem>(texts.begin(), texts.end());
}

inline unsigned short selectedPosition(const TitleMenuButton* menu)
{
   return menu ? menu->getSelectedItem() : MenuData::kNoItem;
}

// Selects an entry by position; a position past the entries selects none.
inline void selectPosition(TitleMenuButton* menu, long position)
{
   if (!menu)
      return;
   const unsigned short count = menu->getBtn()->getMenuData().size();
   if (position >= 0 && position < long(count))
      menu->setSelectedItem((unsigned short)position);
   else
      menu->getBtn()->getMenuData().setSelectedItemPhysical(MenuData::kNoItem, false);
}

} // namespace CardControls
