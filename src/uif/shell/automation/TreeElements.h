#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/WidgetElement.h"

// The element of a tree view: its children are its visible items; its value is the
// selection.
class TreeViewWrapper : public GlobWrapper, public iUIAutomation::iValue
{
public:
   explicit TreeViewWrapper(TreeView* tree);
   ~TreeViewWrapper() override = default;

   // One item element per visible item; empty when the tree view has gone.
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   // The selected item's text; empty when the tree view has gone.
   LightweightString<wchar_t> getValue() const override;
   // Queues the selection of the item so named. False, and nothing queued, when the tree
   // view has gone or has no item of that name.
   bool setValue(const LightweightString<wchar_t>& value) override;
};

// An item of a tree view: no widget of its own. It follows its item by key, and reports
// itself inactive only once the item has left the tree.
class VirtualTreeViewItem : public WidgetWrapperBase, public iUIAutomation::iInvoke
{
public:
   VirtualTreeViewItem(const TreeView* tree, unsigned int index);
   ~VirtualTreeViewItem() override = default;

   Zb::Ptr<iWidget> getNext() const override;
   Zb::Ptr<iWidget> getPrev() const override;
   Zb::Ptr<iWidget> getParent() const override;
   Zb::Rectangle<int> getBounds() const override;
   unsigned int getState() const override;
   std::vector<Zb::Ptr<iWidget>> getChildren() const override;

   // A left click at the item's centre; nothing when the item is not found.
   void invoke() override;

private:
   // The item's position, -1 when it is not found. User-interface thread.
   int find(const TreeView* tree) const;

   GlobHandle<TreeView> tree_;
   LightweightString<wchar_t> key_;
};
