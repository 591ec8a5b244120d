/*
 * Presents a menu and its entries to automation clients as elements. MenuWrapper makes a new
 * VirtualMenuItem for each shown entry, and such an item keeps only a handle on the menu and the
 * entry's identifier. Its queries look the entry up afresh on the user-interface thread and write
 * into a local captured by reference. When the menu or the entry has gone, that local keeps its
 * starting value, which becomes the answer.
 */
#include "uif/shell/automation/MenuElements.h"

#include "outside/utility/StringConversion.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <cstdlib>

MenuWrapper::MenuWrapper(Menu* menu) : GlobWrapper(menu)
{
   role_ = iUIAutomation::eGeneric;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> MenuWrapper::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] {
      const Menu* menu = widget_.getTyped<Menu>();
      if (!menu)
         return;
      // The item field indexes the menu's data, which is a different numbering from the position
      // in the shown list. Mixing the two would describe the wrong entry.
      for (const Menu::ShownEntry& entry : menu->getShownEntries())
         children.push_back(Zb::Ptr<iWidget>(new VirtualMenuItem(menu, menu->getMenuData().getItem(entry.item))));
   });
   return children;
}

// The handle needs a mutable menu because invoke sends it a click. The identifier is stored
// instead of a reference to the item, so the element does not depend on the item's lifetime.
VirtualMenuItem::VirtualMenuItem(const Menu* menu, const MenuItem& item)
   : menu_(const_cast<Menu*>(menu)), itemId_(item.getId())
{
   role_ = iUIAutomation::eGeneric;
   name_ = item.getText().getString();
   description_ = L"MenuItem";
   id_ = item.getId();
   state_ = iUIAutomation::ePickable;
}

int VirtualMenuItem::find(const Menu* menu) const
{
   // Accepting null lets callers pass the handle's result straight in and test once for a negative
   // position.
   if (!menu)
      return -1;
   const std::vector<Menu::ShownEntry>& shown = menu->getShownEntries();
   // The position is searched for on each use because the shown list can change between calls. If
   // two entries share an identifier, the first one is found.
   for (size_t i = 0; i < shown.size(); ++i)
      if (menu->getMenuData().getItem(shown[i].item).getId() == itemId_)
         return static_cast<int>(i);
   return -1;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualMenuItem::getNext() const
{
   Zb::Ptr<iWidget> next;
   runOnUIThread([&] {
      const Menu* menu = menu_.get();
      const int at = find(menu);
      if (at < 0)
         return;
      // The link is a position in the shown list, and a value past its end means there is no
      // neighbour. With 5 entries, a link of 5 or more gives an empty element.
      const unsigned short after = menu->getShownEntries()[at].next;
      if (after < menu->getShownEntries().size())
         next = Zb::Ptr<iWidget>(new VirtualMenuItem(menu, menu->getMenuData().getItem(menu->getShownEntries()[after].item)));
   });
   return next;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualMenuItem::getPrev() const
{
   Zb::Ptr<iWidget> prev;
   runOnUIThread([&] {
      const Menu* menu = menu_.get();
      const int at = find(menu);
      if (at < 0)
         return;
      // The type is unsigned, so a link of -1 would read as 65535 and normally fail the same range
      // test.
      const unsigned short before = menu->getShownEntries()[at].prev;
      if (before < menu->getShownEntries().size())
         prev = Zb::Ptr<iWidget>(new VirtualMenuItem(menu, menu->getMenuData().getItem(menu->getShownEntries()[before].item)));
   });
   return prev;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualMenuItem::getParent() const
{
   Zb::Ptr<iWidget> parent;
   runOnUIThread([&] {
      // The menu is a real widget, so its element comes from the factory, unlike the entries,
      // which are created directly.
      if (Menu* menu = menu_.get())
         parent = WidgetWrapperFactory::instance()->makeWrapper(menu);
   });
   return parent;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> VirtualMenuItem::getChildren() const
{
   return {};
}

Zb::Rectangle<int> VirtualMenuItem::getBounds() const
{
   Zb::Rectangle<int> bounds;
   runOnUIThread([&] {
      const Menu* menu = menu_.get();
      const int at = find(menu);
      if (at < 0)
         return;
      const Zb::Rectangle<int>& r = menu->getShownEntries()[at].rect;
      const int mx = menu->getX();
      const int my = menu->getY();
      // The entry's rectangle is relative to the menu and y grows upwards, so y1 is the top edge.
      // For a menu at (100, 200) and an entry spanning x 0 to 80 and y 20 to 40, the root corners
      // are (100, 240) and (180, 220) before conversion.
      const XY<int> upperLeft = glib_rootXYToScreenXY(XY<int>(mx + r.x0, my + r.y1));
      const XY<int> lowerRight = glib_rootXYToScreenXY(XY<int>(mx + r.x1, my + r.y0));
      bounds = Zb::Rectangle<int>(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
   });
   return bounds;
}

unsigned int VirtualMenuItem::getState() const
{
   // This value stands if the entry is not found, so a vanished entry is neither pickable nor
   // interactive.
   unsigned int state = iUIAutomation::eInactive;
   runOnUIThread([&] {
      const Menu* menu = menu_.get();
      const int at = find(menu);
      if (at < 0)
         return;
      const bool enabled = menu->getMenuData().getItem(menu->getShownEntries()[at].item).isEnabled();
      state = enabled ? iUIAutomation::eInteractive : iUIAutomation::eInactive;
      if (!menu->isVisible())
         state |= iUIAutomation::eInvisible;
      state |= iUIAutomation::ePickable;
   });
   state_ = state;
   return state;
}

void VirtualMenuItem::invoke()
{
   runOnUIThread([&] {
      Menu* menu = menu_.get();
      const int at = find(menu);
      if (at < 0)
         return;
      const Zb::Rectangle<int>& r = menu->getShownEntries()[at].rect;
      // The point stays in the menu's own coordinates, without the menu's position that getBounds
      // adds. An entry spanning x 10 to 50 is clicked at x 30.
      sendClickEvent(menu, XY<int>(r.x0 + std::abs(r.x1 - r.x0) / 2, r.y0 + std::abs(r.y1 - r.y0) / 2));
   });
}
