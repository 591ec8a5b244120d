#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/Menu.h"
#include "uif/shell/automation/WidgetElement.h"

// The element of a menu: its children are the entries it shows.
class MenuWrapper : public GlobWrapper
{
public:
   explicit MenuWrapper(Menu* menu);
   ~MenuWrapper() override = default;

   // One entry element per shown entry, in the menu's order; empty when the menu has gone.
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;
};

// An entry of a menu: no widget of its own. It follows its entry by identifier, and reports
// itself inactive once the entry has left the menu.
class VirtualMenuItem : public WidgetWrapperBase, public iUIAutomation::iInvoke
{
public:
   VirtualMenuItem(const Menu* menu, const MenuItem& item);
   ~VirtualMenuItem() override = default;

   Zb::Ptr<iWidget> getNext() const override;
   Zb::Ptr<iWidget> getPrev() const override;
   Zb::Ptr<iWidget> getParent() const override;
   Zb::Rectangle<int> getBounds() const override;
   unsigned int getState() const override;
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   // A left click at the entry's centre; nothing when the entry is not found.
   void invoke() override;

private:
   // The position of the entry among the shown ones, -1 when not found. User-interface thread.
   int find(const Menu* menu) const;

   GlobHandle<Menu> menu_;
   LightweightString<char> itemId_;
};
