#pragma once

#include "platform/AppKit/NSEvent.h"
#include "platform/Foundation/NSObject.h"

#include <functional>
#include <string>
#include <vector>

class NSMenu;

// A menu item. Choosing it (a click, or its key equivalent) performs its action with the item
// as sender: the handler when one is set, otherwise the action selector along the key
// window's responder chain and then the application (tryToPerform).
class NSMenuItem : public NSObject
{
public:
   using Handler = std::function<void(NSObject* sender)>;

   // The key equivalent is one character ("q"); an upper-case letter implies Shift.
   NSMenuItem(const std::string& title, SEL action, const std::string& keyEquivalent);
   ~NSMenuItem() override;

   const std::string& title() const { return title_; }
   void setTitle(const std::string& title) { title_ = title; }
   SEL action() const { return action_; }
   void setAction(SEL action) { action_ = action; }
   void setHandler(Handler handler) { handler_ = std::move(handler); }
   const std::string& keyEquivalent() const { return keyEquivalent_; }
   void setKeyEquivalent(const std::string& key) { keyEquivalent_ = key; }
   // Command by default.
   NSEventModifierFlags keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
   void setKeyEquivalentModifierMask(NSEventModifierFlags mask) { keyEquivalentModifierMask_ = mask; }

   NSMenu* submenu() const { return submenu_; }
   bool hasSubmenu() const { return submenu_ != nullptr; }
   // Retains the menu.
   void setSubmenu(NSMenu* menu);
   NSMenu* menu() const { return menu_; }

   // Performs the action as choosing the item does.
   void performAction();

private:
   friend class NSMenu;

   std::string title_;
   SEL action_;
   Handler handler_;
   std::string keyEquivalent_;
   NSEventModifierFlags keyEquivalentModifierMask_ = NSEventModifierFlagCommand;
   NSMenu* submenu_ = nullptr; // retained
   NSMenu* menu_ = nullptr;    // the menu holding the item
};

// A menu: items in order, each retained.
class NSMenu : public NSObject
{
public:
   explicit NSMenu(const std::string& title = std::string()) : title_(title) {}
   ~NSMenu() override;

   const std::string& title() const { return title_; }
   void addItem(NSMenuItem* item);
   // A new item, owned by the menu.
   NSMenuItem* addItemWithTitle(const std::string& title, SEL action, const std::string& keyEquivalent);
   void removeAllItems();
   const std::vector<NSMenuItem*>& itemArray() const { return items_; }
   NSInteger numberOfItems() const { return NSInteger(items_.size()); }
   NSMenuItem* itemAtIndex(NSInteger index) const;
   // Makes the menu the submenu of the item.
   void setSubmenu(NSMenu* menu, NSMenuItem* item) { item->setSubmenu(menu); }

   // A key-down matching an item's key equivalent (in this menu or its submenus) performs
   // that item and answers true. Matching ignores letter case and Caps Lock: the item's mask,
   // plus Shift for an upper-case equivalent, must equal the event's Command, Shift, Option
   // and Control flags.
   bool performKeyEquivalent(NSEvent* event);
   void performActionForItemAtIndex(NSInteger index);

private:
   std::string title_;
   std::vector<NSMenuItem*> items_;
};
