#pragma once

#include "OS/LightweightString.h"
#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

#include <utility>
#include <vector>

// A list of items shown one under another from the top, kItemHeight pixels each, starting
// at the top item (the scroll position). Each item has a key that names it to code, a text
// and flags. A left click on an item selects it; the selection is kept as the item's text.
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
   };

   explicit TreeView(const GlobCreationInfo& info);
   ~TreeView() override;

   void addItem(const LightweightString<wchar_t>& key, const UIString& text, unsigned flags = 0);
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

   // The rectangle of `count` items from a position, in own coordinates, y up: (x0, y0)
   // bottom-left, (x1, y1) top-right.
   Zb::Rectangle<int> getItemBounds(int position, int count) const;
   // Positions with room in the view: first included, end excluded.
   std::pair<int, int> getVisibleItems() const;
   unsigned getTopItem() const { return top_; }
   void setTopItem(unsigned position);

   int handleEvent(Event& event) override;

private:
   // The item position under an own point, -1 for none.
   int itemAt(const XY<int>& local) const;

   std::vector<Item> items_;
   LightweightString<wchar_t> selected_;
   unsigned top_ = 0;
   int pressed_ = -1;
};
