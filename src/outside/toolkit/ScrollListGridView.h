#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"

#include <vector>

// A grid of item widgets, `across` to a row and `gap` pixels apart, in a view of a fixed
// height that shows whole rows and scrolls by rows (the wheel moves one row a notch). An
// item widget is made when its row is first shown or it is first asked for, so a grid of
// many items costs what its shown rows cost. The
// items form one radio set: a click selects an item and clears the others, then sends the
// grid's parent "SLIClickMsg" (sendMsg, the grid as sender); a double click
// on an item sends the grid's parent "SLIDoubleClickMsg" (sendMsg, the grid as sender).
// User-interface thread only.
class TOOLKIT_API ScrollListGridViewBase : public Glob
{
public:
   static const char* const clickMsg;       // "SLIClickMsg"
   static const char* const doubleClickMsg; // "SLIDoubleClickMsg"

   ScrollListGridViewBase(const GlobCreationInfo& info, const XY<int>& itemSize, int across, int gap);
   ~ScrollListGridViewBase() override;

   // The selected item's index, -1 when none is.
   int getSelectedItem() const { return selected_; }
   // Selects the item at index (the others are cleared) and scrolls it into view; an index
   // without item clears the selection.
   void setSelectedItem(int index);
   size_t getNumItems() const { return items_.size(); }
   // The item at index, made now if it was not yet; nullptr past the end.
   ScrollListGridViewItemBase* getItem(size_t index) const;
   const XY<int>& getItemSize() const { return itemSize_; }
   // Resizes every item and lays the grid out again.
   void setItemSize(const XY<int>& size);
   int getNumAcross() const { return across_; }
   int getGap() const { return gap_; }
   // The first row shown.
   int getFirstVisibleRow() const { return firstRow_; }
   // Back to the first row.
   void resetView();
   // Shows rows from `row` on, kept so that the view is as full as the rows allow.
   void setFirstVisibleRow(int row);
   int visibleRows() const;
   int totalRows() const;
   // The index of the item at an own point, -1 for none (gaps, empty places, hidden rows).
   int itemAt(const XY<int>& point) const;
   // Redraws the grid.
   void update() { redraw(); }

   // Message events of the items go on to the grid's parent, sender and payload kept.
   int handleEvent(Event& event) override;

   // From the items.
   void itemClicked(const ScrollListGridViewItemBase* item);
   void itemOpened(const ScrollListGridViewItemBase* item);

protected:
   virtual ScrollListGridViewItemBase* makeItem(size_t index, const XY<int>& size) = 0;
   // The rows hang from the top edge: laid out again.
   void resized() override;
   // Replaces every item by `count` new ones (makeItem, as each is needed); nothing is
   // selected after.
   void rebuild(size_t count);

private:
   int indexOf(const ScrollListGridViewItemBase* item) const;
   void layout();
   // Places one made item for the current first row.
   void place(size_t index) const;

   // Made items, nullptr where not yet made.
   mutable std::vector<ScrollListGridViewItemBase*> items_;
   XY<int> itemSize_;
   int across_ = 1;
   int gap_ = 0;
   int selected_ = -1;
   int firstRow_ = 0;
};

// A grid of Item widgets made from Data values: one item per value, in order, each from
// Item::InitArgs(value, item width, item height).
template <class Item, class Data>
class ScrollListGridView : public ScrollListGridViewBase
{
public:
   class InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const std::vector<Data>& data, const XY<int>& itemSize, int across, int gap, int height)
         : GlobCreationInfo(across * itemSize.x + (across - 1) * gap, height),
           data_(data),
           itemSize_(itemSize),
           across_(across),
           gap_(gap)
      {
      }
      std::vector<Data> data_;
      XY<int> itemSize_;
      int across_;
      int gap_;
   };

   explicit ScrollListGridView(const InitArgs& args)
      : ScrollListGridViewBase(args, args.itemSize_, args.across_, args.gap_), data_(args.data_)
   {
      rebuild(data_.size());
   }

   // New data: new items, nothing selected.
   void setData(const std::vector<Data>& data)
   {
      data_ = data;
      rebuild(data_.size());
   }
   const std::vector<Data>& getData() const { return data_; }
   Item* getItemAt(size_t index) const { return dynamic_cast<Item*>(getItem(index)); }

protected:
   ScrollListGridViewItemBase* makeItem(size_t index, const XY<int>& size) override
   {
      typename Item::InitArgs args(data_[index], (unsigned short)size.x, (unsigned short)size.y);
      return createChild<Item>(args);
   }

private:
   std::vector<Data> data_;
};
