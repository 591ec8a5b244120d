#pragma once

#include "OS/LightweightString.h"
#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/iTreeViewAdaptor.h"

#include <set>
#include <utility>
#include <vector>

// A tree of items shown one under another from the top, kItemHeight pixels each, starting
// at the top row (the scroll position). Each item has a key that names it to code, a text,
// flags and a depth: the items that follow an item and lie deeper are its descendants. An
// item with descendants shows a mark that opens (expands) or closes (collapses) it; the
// descendants of a closed item take no row. A left click on an item selects it (the
// selection is kept as the item's text), a click on its mark or a double click on it opens
// or closes it; the wheel scrolls by rows. Positions count every item, shown or not; rows
// count the shown ones.
//
// With an adaptor (iTreeViewAdaptor) the items come from it: refresh() asks for the top-level
// rows and for the rows under every opened row; an openable row (kOpenable) shows its mark
// before its children were asked for, and opening it asks for them. A row marked up
// (kMarkedUp) draws its text's colour and paragraph tags. The callback, when set, hears every
// selection, opening or closing and scroll of the user's.
class TOOLKIT_API TreeView : public Glob
{
public:
   static constexpr int kItemHeight = 18;

   enum eItemFlags : unsigned
   {
      kItemUnselectable = 4 // a caption or separator: shown, never selected or picked
   };

   struct Item
   {
      LightweightString<wchar_t> key;
      UIString text;
      unsigned flags = 0;
      int depth = 0;
      bool expanded = true;
      NormalisedRGB colour;
   };
   // The indent of each level.
   static constexpr int kIndent = 14;

   explicit TreeView(const GlobCreationInfo& info);
   ~TreeView() override;

   // Appends an item at a depth (0 the top level); new items are expanded.
   void addItem(const LightweightString<wchar_t>& key, const UIString& text, unsigned flags = 0, int depth = 0);
   // Removes the item with that key; nothing when there is none.
   void removeItem(const LightweightString<wchar_t>& key);
   const std::vector<Item>& getItems() const { return items_; }
   // The item at a position; an empty item past the end.
   Item getItem(unsigned position) const;

   // The position of the item with that key, -1 when there is none.
   int findItem(const LightweightString<wchar_t>& key) const;
   // The text of the first item whose text equals `name`, empty when there is none.
   LightweightString<wchar_t> findItemByName(const LightweightString<wchar_t>& name) const;
   // Selects the first selectable item with that text; false (and no change) when none.
   bool changeSelectedItem(const LightweightString<wchar_t>& text);
   const LightweightString<wchar_t>& getSelectedItemText() const { return selected_; }
   // The key of the item last selected.
   const LightweightString<wchar_t>& getSelectedItemKey() const { return selectedKey_; }

   // Whether the item at a position has descendants.
   bool hasChildren(unsigned position) const;
   // Opens or closes the item with that key; false when there is none or it has no
   // descendants.
   bool setExpanded(const LightweightString<wchar_t>& key, bool expanded);
   // Whether the item at a position shows: no ancestor of it is closed.
   bool isShown(unsigned position) const;

   // The rectangle of `count` rows from the row of a position, in own coordinates, y up:
   // (x0, y0) bottom-left, (x1, y1) top-right.
   Zb::Rectangle<int> getItemBounds(int position, int count) const;
   // Positions of the rows with room in the view: first included, end excluded (closed
   // items' descendants in between are counted in).
   std::pair<int, int> getVisibleItems() const;
   // The top row.
   unsigned getTopItem() const { return top_; }
   void setTopItem(unsigned row);
   // The item position under an own point, -1 for none.
   int itemAt(const XY<int>& local) const;

   // The source of the items; not owned, outlives the tree. refresh() reads it.
   void setAdaptor(const iTreeViewAdaptor* adaptor) { adaptor_ = adaptor; }
   const iTreeViewAdaptor* getAdaptor() const { return adaptor_; }
   // Builds the items again from the adaptor, keeping the opened rows open and the top row.
   void refresh();
   // Shows the last row at the bottom of the view.
   void revealLastItem();
   void setCallback(const WidgetCallback& callback) { callback_ = callback; }

   int handleEvent(Event& event) override;
   void draw() override;

private:
   void addAdaptorItems(const LightweightString<wchar_t>& id, int depth);
   void tellOwner() const;
   // Positions of the shown items, in order: row r shows item rows()[r].
   std::vector<int> rows() const;
   int rowOf(int position) const;
   // The top row that fills the view with the last rows.
   int maxTop() const;
   // The x where an item's mark begins, and where its text begins.
   static int markX(const Item& item);
   static int textX(const Item& item);
   void setHoverRow(int row);

   std::vector<Item> items_;
   LightweightString<wchar_t> selected_;
   LightweightString<wchar_t> selectedKey_;
   unsigned top_ = 0;
   int pressed_ = -1;
   int hoverRow_ = -1;
   const iTreeViewAdaptor* adaptor_ = nullptr;
   std::set<LightweightString<wchar_t>> opened_;
   WidgetCallback callback_;
};
