#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

// A menu built by its owner each time it opens: group headers, commands, entries with a
// list of options (one shown as chosen) and entries with sub-entries. The rows it shows,
// one under another, are a group header, a command, or an entry's header followed by one
// row per option or sub-entry ("entry : option", identifier "<entry>.<option>"). A row that
// is chosen runs its entry's callback (a sub-entry's own callback when it has one) with a
// MenuData::Change payload, and the menu closes at the loop's next turn.
// User-interface thread only.
class TOOLKIT_API MenuGlob : public Menu
{
public:
   explicit MenuGlob(const GlobCreationInfo& info);
   // A menu of these entries, shown at once (a drop-down's menu).
   explicit MenuGlob(const Menu::InitArgs& args);
   ~MenuGlob() override;

   // Empties the menu (title and entries).
   void clearMenu();
   void setTitle(const UIString& title) { title_ = title; }
   const UIString& getTitle() const { return title_; }
   // Starts a group of entries under a header.
   void startMenuGroup(const UIString& text, int state);
   // Adds an entry, active as its own flag says, or as `active` says.
   void addMenuItem(const MenuItem& item);
   void addMenuItem(const MenuItem& item, bool active);
   // The entries and group headers, in order.
   const std::vector<MenuItem>& getItems() const { return items_; }
   // The first entry (not group header) whose text equals text; null when none.
   const MenuItem* findEntry(const LightweightString<wchar_t>& text) const;

   // What builds the entries: called with the menu's NotifyMsg on every review.
   void setReviewCallback(const WidgetCallback& callback) { review_ = callback; }
   // Has the owner build the entries again and shows them.
   void review();
   unsigned reviewCount() const { return reviews_; }
   // Brings every open menu up to date (review).
   static void updateMenuIfNecessary();

   // The user's pick of an entry's option or sub-entry (-1: the entry itself).
   void choose(unsigned short entry, int option);

private:
   void showRows();
   void handleRowChosen(const MenuItem& row);

   UIString title_;
   std::vector<MenuItem> items_;
   WidgetCallback review_;
   unsigned reviews_ = 0;
};
