#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuData.h"

#include <vector>

// The entries of a drop-down menu button and which one is selected.
class TOOLKIT_API DropDownMenuData : public MenuData
{
public:
   ~DropDownMenuData() override;

   // kNoItem when none.
   unsigned short getSelectedItem() const { return selected_; }
   // Selects an entry by its index; an index without entry changes nothing. With `notify`
   // the change counts as made by the user (selectionCount). Returns whether it exists.
   bool setSelectedItemPhysical(unsigned short index, bool notify);
   unsigned selectionCount() const { return selections_; }

private:
   unsigned short selected_ = kNoItem;
   unsigned selections_ = 0;
};

// A button that shows the selected entry of its menu and opens the menu when clicked.
class TOOLKIT_API DropDownMenuButton : public Button
{
public:
   explicit DropDownMenuButton(const GlobCreationInfo& info);
   ~DropDownMenuButton() override;

   DropDownMenuData& getMenuData() { return data_; }
   const DropDownMenuData& getMenuData() const { return data_; }
   // The selected entry's name; empty when none is selected.
   LightweightString<wchar_t> getSelectedItemNameW() const;
   // Replaces the entries by items with these texts; nothing is selected.
   void setStrings(const std::vector<UIString>& texts);
   // The width a drop-down menu button needs to show the widest of the texts.
   static int calcWidth(const std::vector<UIString>& texts);
   // The message the button sends its parent when the user chose an entry.
   static const char* const dropDownMenuButtonMsg; // "DropDownMenuButton::choice"
   // The user's choice of the entry at index: selects it and tells the parent (sendMsg);
   // an index without entry does nothing.
   void chooseItem(unsigned short index);

   // A click opens the entries as a menu under the button (over it near the screen's bottom);
   // choosing one chooses it (chooseItem); a second click closes the menu.
   Glob* openMenu();
   Glob* getOpenMenu() const { return menu_.get(); }
   int handleEvent(Event& event) override;

protected:
   // The selected entry's name.
   LightweightString<wchar_t> shownLabel() const override;

private:
   DropDownMenuData data_;
   GlobHandle<Glob> menu_;
};
