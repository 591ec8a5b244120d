/*
 * Keeps menu items in order and turns a choice or a key press into an action. performKeyEquivalent
 * searches items and submenus in order and hands a match to performAction, which runs the handler
 * or sends the selector on. A menu retains its items and an item its submenu; the item's pointer
 * back to its menu is not retained and is cleared when the menu empties.
 */
#include "platform/AppKit/NSMenu.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSWindow.h"

#include <cctype>

NSMenuItem::NSMenuItem(const std::string& title, SEL action, const std::string& keyEquivalent)
   : title_(title), action_(action), keyEquivalent_(keyEquivalent)
{
}

NSMenuItem::~NSMenuItem()
{
   NSRelease(submenu_);
}

void NSMenuItem::setSubmenu(NSMenu* menu)
{
   NSRetain(menu);
   NSRelease(submenu_);
   submenu_ = menu;
}

void NSMenuItem::performAction()
{
   // The action may remove the item from its menu, which could drop the last other reference; this
   // retain keeps the item alive until the call ends.
   retain();
   if (handler_) {
      handler_(this);
   } else if (action_) {
      // Nil-targeted: the key window's responder chain, then the application.
      NSApplication* application = NSApp;
      NSWindow* key = application ? application->keyWindow() : nullptr;
      // The application is asked only when there is no key window or its responders did not take
      // the action.
      if (!(key && key->firstResponder()->tryToPerform(action_, this)) && application)
         application->tryToPerform(action_, this);
   }
   release();
}

NSMenu::~NSMenu()
{
   removeAllItems();
}

void NSMenu::addItem(NSMenuItem* item)
{
   if (!item)
      return;
   items_.push_back(NSRetain(item));
   item->menu_ = this;
}

NSMenuItem* NSMenu::addItemWithTitle(const std::string& title, SEL action, const std::string& keyEquivalent)
{
   auto* item = new NSMenuItem(title, action, keyEquivalent);
   addItem(item);
   // The menu's retain now keeps the item alive, so the returned pointer is good only as long as
   // something holds the item.
   item->release();
   return item;
}

void NSMenu::removeAllItems()
{
   std::vector<NSMenuItem*> items;
   // The list is emptied before the releases, so code they set off finds no half-released items in
   // it.
   items.swap(items_);
   for (NSMenuItem* item : items) {
      item->menu_ = nullptr;
      item->release();
   }
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const
{
   // An index out of range gives null, which performActionForItemAtIndex takes as nothing to do.
   return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)] : nullptr;
}

bool NSMenu::performKeyEquivalent(NSEvent* event)
{
   if (!event || event->type() != NSEventTypeKeyDown || event->charactersIgnoringModifiers().empty())
      return false;
   constexpr NSEventModifierFlags kRelevant = NSEventModifierFlagCommand | NSEventModifierFlagShift |
                                              NSEventModifierFlagOption | NSEventModifierFlagControl;
   const NSEventModifierFlags held = event->modifierFlags() & kRelevant;
   char16_t pressed = event->charactersIgnoringModifiers()[0];
   if (pressed < 0x80)
      pressed = char16_t(std::tolower(int(pressed)));
   const std::vector<NSMenuItem*> items = items_;
   for (NSMenuItem* item : items) {
      const std::string& key = item->keyEquivalent();
      if (key.size() == 1) {
         NSEventModifierFlags wanted = item->keyEquivalentModifierMask() & kRelevant;
         // With the default mask, "q" wants Command alone, while "Q" wants Command and Shift.
         if (std::isupper(static_cast<unsigned char>(key[0])))
            wanted |= NSEventModifierFlagShift;
         if (char16_t(std::tolower(static_cast<unsigned char>(key[0]))) == pressed && wanted == held) {
            item->performAction();
            return true;
         }
      }
      // Submenus are searched in place, so a match inside an earlier item's submenu wins over a
      // later item of this menu.
      if (NSMenu* submenu = item->submenu())
         if (submenu->performKeyEquivalent(event))
            return true;
   }
   return false;
}

void NSMenu::performActionForItemAtIndex(NSInteger index)
{
   if (NSMenuItem* item = itemAtIndex(index))
      item->performAction();
}
