/*
 * Presents a tree view and its visible items to automation clients as elements. The tree's element
 * builds item elements afresh on request; an item element stores no position, only a handle to the
 * tree and the item's key, and its methods look the position up again before using it. Reads of
 * the tree run inside runOnUIThread and fill locals captured by reference, so they rely on it
 * finishing before it returns. Selecting by name is queued instead, so a true result means the
 * item was found, not that it is already selected.
 */
#include "uif/shell/automation/TreeElements.h"

#include "outside/utility/StringConversion.h"
#include "uif/shell/automation/SetValueCommand.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <algorithm>
#include <cstdlib>

// Tree view --------------------------------------------------------------------------------

TreeViewWrapper::TreeViewWrapper(TreeView* tree) : GlobWrapper(tree)
{
   role_ = iUIAutomation::eTreeView;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> TreeViewWrapper::getChildren() const
{
   std::vector<Zb::Ptr<iWidget>> children;
   runOnUIThread([&] {
      const TreeView* tree = widget_.getTyped<TreeView>();
      if (!tree)
         return;
      const std::pair<int, int> visible = tree->getVisibleItems();
      // The end is exclusive and cut to the item count: a visible range of 3 to 12 in a tree of 10
      // items gives elements for 3 to 9.
      const int end = std::min(visible.second, static_cast<int>(tree->getItems().size()));
      for (int i = std::max(visible.first, 0); i < end; ++i)
         children.push_back(Zb::Ptr<iWidget>(new VirtualTreeViewItem(tree, static_cast<unsigned>(i))));
   });
   return children;
}

LightweightString<wchar_t> TreeViewWrapper::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      if (const TreeView* tree = widget_.getTyped<TreeView>())
         value = tree->getSelectedItemText();
   });
   return value;
}

bool TreeViewWrapper::setValue(const LightweightString<wchar_t>& value)
{
   // The handle doubles as the answer: it stays unset unless the tree is there and knows the name.
   GlobHandle<TreeView> tree;
   runOnUIThread([&] {
      TreeView* typed = widget_.getTyped<TreeView>();
      if (typed && !typed->findItemByName(value).empty())
         tree.set(typed);
   });
   // The command checks its handle again when it runs: the tree view may go before that.
   if (tree.stamp().isNull())
      return false;
   // The name is looked up again when the command runs, as the items may have changed while it
   // waited. The selection uses the text that lookup returns, not the name passed in.
   queueSetValue(tree, value, [](TreeView& view, const LightweightString<wchar_t>& name) {
      const LightweightString<wchar_t> text = view.findItemByName(name);
      if (!text.empty())
         view.changeSelectedItem(text);
   });
   return true;
}

// Tree item --------------------------------------------------------------------------------

VirtualTreeViewItem::VirtualTreeViewItem(const TreeView* tree, unsigned int index) : tree_(const_cast<TreeView*>(tree))
{
   role_ = iUIAutomation::eGeneric;
   description_ = L"TreeViewItem";
   // The tree is read directly here, so the element must be made on the user-interface thread,
   // with an index already checked against the item list.
   if (tree) {
      const TreeView::Item item = tree->getItem(index);
      name_ = item.text.getString();
      key_ = item.key;
      id_ = toUTF8(key_);
   }
   state_ = iUIAutomation::ePickable;
}

int VirtualTreeViewItem::find(const TreeView* tree) const
{
   return tree ? tree->findItem(key_) : -1;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTreeViewItem::getNext() const
{
   Zb::Ptr<iWidget> next;
   runOnUIThread([&] {
      const TreeView* tree = tree_.get();
      const int at = find(tree);
      // The test for at >= 0 must come first: it also covers a tree that has gone, and -1 + 1
      // would otherwise pass as index 0.
      if (at >= 0 && static_cast<size_t>(at) + 1 < tree->getItems().size())
         next = Zb::Ptr<iWidget>(new VirtualTreeViewItem(tree, static_cast<unsigned>(at + 1)));
   });
   return next;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTreeViewItem::getPrev() const
{
   Zb::Ptr<iWidget> prev;
   runOnUIThread([&] {
      const TreeView* tree = tree_.get();
      const int at = find(tree);
      if (at > 0)
         prev = Zb::Ptr<iWidget>(new VirtualTreeViewItem(tree, static_cast<unsigned>(at - 1)));
   });
   return prev;
}

Zb::Ptr<iUIAutomation::iWidget> VirtualTreeViewItem::getParent() const
{
   Zb::Ptr<iWidget> parent;
   runOnUIThread([&] {
      if (TreeView* tree = tree_.get())
         parent = WidgetWrapperFactory::instance()->makeWrapper(tree);
   });
   return parent;
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> VirtualTreeViewItem::getChildren() const
{
   return {};
}

Zb::Rectangle<int> VirtualTreeViewItem::getBounds() const
{
   Zb::Rectangle<int> bounds;
   runOnUIThread([&] {
      const TreeView* tree = tree_.get();
      const int at = find(tree);
      if (at < 0)
         return;
      const Zb::Rectangle<int> r = tree->getItemBounds(at, 1);
      const int tx = tree->getX();
      const int ty = tree->getY();
      // Item bounds are relative to the tree, so its origin is added before the conversion. The
      // upper corner takes r.y1: with the tree at y 100 and an item from 20 to 40, the corners are
      // converted from 140 and 120.
      const XY<int> upperLeft = glib_rootXYToScreenXY(XY<int>(tx + r.x0, ty + r.y1));
      const XY<int> lowerRight = glib_rootXYToScreenXY(XY<int>(tx + r.x1, ty + r.y0));
      bounds = Zb::Rectangle<int>(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
   });
   return bounds;
}

unsigned int VirtualTreeViewItem::getState() const
{
   unsigned int state = iUIAutomation::eInactive;
   runOnUIThread([&] {
      const TreeView* tree = tree_.get();
      const int at = find(tree);
      if (at >= 0 && (tree->getItems()[at].flags & TreeView::kItemUnselectable) == 0)
         state |= iUIAutomation::ePickable;
   });
   state_ = state;
   return state;
}

void VirtualTreeViewItem::invoke()
{
   runOnUIThread([&] {
      TreeView* tree = tree_.get();
      const int at = find(tree);
      if (at < 0)
         return;
      const Zb::Rectangle<int> r = tree->getItemBounds(at, 1);
      // The click point stays in the tree's own coordinates, without the origin that getBounds
      // adds: an item spanning 10 to 110 by 20 to 40 is clicked at (60, 30).
      sendClickEvent(tree, XY<int>(r.x0 + std::abs(r.x1 - r.x0) / 2, r.y0 + std::abs(r.y1 - r.y0) / 2));
   });
}
