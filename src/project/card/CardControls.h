#pragma once

#include "misc/UIString.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitledComboBox.h"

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
