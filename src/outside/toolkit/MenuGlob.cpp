/*
 * Flattens a list of entries, with their options and sub-entries, into the plain rows that Menu
 * shows, and maps a chosen row back to its entry. Each row's identifier carries the entry and
 * option numbers, written by rowId and read by handleRowChosen. Changes to the entries show only
 * after showRows(), which review() calls once the owner's callback has rebuilt them. Living menus
 * are listed in openMenus() so that all of them can be reviewed together.
 */
#include "outside/toolkit/MenuGlob.h"

#include "outside/toolkit/GlobMessages.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The menus alive now, oldest first.
std::vector<MenuGlob*>& openMenus()
{
   static std::vector<MenuGlob*> menus;
   return menus;
}

// Entry 2 itself becomes "2" and its option 1 becomes "2.1"; a negative option means the entry's
// own row.
LightweightString<char> rowId(size_t entry, int option)
{
   std::string id = std::to_string(entry);
   if (option >= 0)
      id += "." + std::to_string(option);
   return LightweightString<char>(id.c_str());
}

} // namespace

MenuGlob::MenuGlob(const GlobCreationInfo& info) : Menu(info)
{
   setIdString("MenuGlob");
   openMenus().push_back(this);
   setChoiceHandler([this](const MenuItem& row) { handleRowChosen(row); });
}

// The cast selects the plain constructor; without it this constructor would delegate to itself.
MenuGlob::MenuGlob(const Menu::InitArgs& args) : MenuGlob(static_cast<const GlobCreationInfo&>(args))
{
   for (const MenuItem& item : args.items)
      addMenuItem(item);
   showRows();
}

MenuGlob::~MenuGlob()
{
   std::vector<MenuGlob*>& menus = openMenus();
   menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

// The rows on screen stay as they are until showRows() runs.
void MenuGlob::clearMenu()
{
   title_ = UIString();
   items_.clear();
}

// The state must not be 0, as a nonzero state is what makes an entry a group header.
void MenuGlob::startMenuGroup(const UIString& text, int state)
{
   MenuItem header(text, LightweightString<char>(), false);
   header.setGroupState(state);
   items_.push_back(header);
}

void MenuGlob::addMenuItem(const MenuItem& item)
{
   items_.push_back(item);
}

void MenuGlob::addMenuItem(const MenuItem& item, bool active)
{
   MenuItem entry = item;
   entry.setEnabled(active);
   items_.push_back(entry);
}

// The pointer leads into items_, so it holds only until entries are added or cleared.
const MenuItem* MenuGlob::findEntry(const LightweightString<wchar_t>& text) const
{
   for (const MenuItem& item : items_)
      if (!item.isGroupHeader() && item.getText().getString() == text)
         return &item;
   return nullptr;
}

void MenuGlob::review()
{
   ++reviews_;
   // Runs from a copy, so the owner may set another review callback during the call.
   const WidgetCallback review = review_;
   review.execute();
   showRows();
}

void MenuGlob::updateMenuIfNecessary()
{
   // A review may open or close menus: work on a copy, skipping those gone meanwhile.
   const std::vector<MenuGlob*> menus = openMenus();
   for (MenuGlob* menu : menus)
      if (std::find(openMenus().begin(), openMenus().end(), menu) != openMenus().end())
         menu->review();
}

void MenuGlob::showRows()
{
   MenuData rows;
   for (size_t i = 0; i < items_.size(); ++i) {
      const MenuItem& item = items_[i];
      const bool active = item.isEnabled() && !item.isGroupHeader();
      const bool list = !item.getOptions().empty() || !item.getSubItems().empty();
      // An entry with a list is shown disabled: only its option or sub-entry rows can be picked.
      MenuItem row(item.getText(), rowId(i, -1), active && !list);
      row.setFlags(item.isGroupHeader() ? kHeaderFlag : list ? kSubMenuFlag : 0);
      rows.add(row);
      const LightweightString<wchar_t> prefix = item.getText().getString() + L" : ";
      for (size_t k = 0; k < item.getOptions().size(); ++k) {
         MenuItem option(UIString(prefix + item.getOptions()[k].getString()), rowId(i, int(k)), active);
         if (int(k) == item.getChosenIndex())
            option.setFlags(kCheckedFlag);
         rows.add(option);
      }
      for (size_t k = 0; k < item.getSubItems().size(); ++k) {
         const MenuItem& sub = item.getSubItems()[k];
         // A sub-entry without a callback of its own falls back on its entry's; with neither, its
         // row is disabled.
         const bool runs = !sub.getCallback().empty() || !item.getCallback().empty();
         rows.add(MenuItem(UIString(prefix + sub.getText().getString()), rowId(i, int(k)), active && sub.isEnabled() && runs));
      }
   }
   // Tall enough for every row; the top edge stays where it was.
   const int top = ypos() + height();
   // The rows are set twice. calcNaturalWidth() measures the stored rows, so they must be in place
   // before the resize; layout() counts from the height, so it has to run again after it.
   setMenuData(rows);
   resize(std::max(width(), calcNaturalWidth()), std::max(1, int(rows.size())) * kEntryHeight);
   setMenuData(rows);
   // From the second review on, the menu grows or shrinks downwards: at y 300 and 60 high its top
   // is 360, so with five rows, 100 high, it moves to y 260.
   if (reviews_ > 1)
      setPos(xpos(), top - height());
}

void MenuGlob::handleRowChosen(const MenuItem& row)
{
   const std::string id = row.getId().c_str();
   // Undoes rowId: "2.1" gives entry 2 and option 1, while "2" has no dot and gives option -1.
   const size_t dot = id.find('.');
   const unsigned long entry = std::strtoul(id.substr(0, dot).c_str(), nullptr, 10);
   const int option = dot == std::string::npos ? -1 : std::atoi(id.substr(dot + 1).c_str());
   choose(static_cast<unsigned short>(entry), option);
}

void MenuGlob::choose(unsigned short entry, int option)
{
   if (entry >= items_.size())
      return;
   const MenuItem& item = items_[entry];
   if (item.isGroupHeader() || !item.isEnabled())
      return;
   // The callback and its payload are gathered into locals first, because item refers into this
   // menu, which the callback may delete.
   WidgetCallback callback = item.getCallback();
   Zb::Ptr<iObject> change;
   if (option < 0) {
      // An entry with a list has no choice of its own; one of its options or sub-entries must be
      // named.
      if (!item.getOptions().empty() || !item.getSubItems().empty())
         return;
      change = Zb::Ptr<iObject>(new MenuData::Change(item.getText().getString(), 0, item.getPayload()));
   } else if (size_t(option) < item.getOptions().size()) {
      change = Zb::Ptr<iObject>(new MenuData::Change(item.getOptions()[option].getString(), option, {}));
   } else if (size_t(option) < item.getSubItems().size()) {
      const MenuItem& sub = item.getSubItems()[option];
      if (!sub.isEnabled())
         return;
      if (!sub.getCallback().empty())
         callback = sub.getCallback();
      change = Zb::Ptr<iObject>(new MenuData::Change(sub.getText().getString(), option, sub.getPayload()));
   } else {
      return;
   }
   // The menu goes at the next turn; the callback may do anything, even delete it now, so
   // nothing of the menu is read after it.
   requestDeletion(this);
   callback.execute(change);
}
